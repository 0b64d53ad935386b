/*
 * Exercises the in-game debug console twice over: first as a plain registry of named options, then
 * as a window drawn over a running game. Registry checks call an option's functions directly,
 * without a frame. Drawn checks push synthetic SDL events into the queue, and nothing happens
 * until the application's next step reads them. Each event then goes either to the console or to
 * the game's input and buttons, and the tests tell which from click counters, option values and
 * captured pictures. The console is one shared instance, so both fixtures reset the process state
 * before and after a test.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/debug_console.h"
#include "engine/core/process_state.h"
#include "engine/input/input.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

// Flattens a category to its option names in stored order, so one comparison checks both
// membership and sorting.
std::vector<std::string> Names(const DebugCategory& c) {
    std::vector<std::string> names;
    for (const DebugOption* o : c.options) names.push_back(o->name);
    return names;
}

class DebugConsoleRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { engine::ResetProcessState(); }
    void TearDown() override { engine::ResetProcessState(); }
};

// Categories come out in the order they were first added (B, A, C), not alphabetically. Within A
// the options with a priority come first, lowest number first: four and fourAgain (both 4, in the
// order added), then seven (7). Those without a priority, late and plain, follow in the order
// added.
TEST_F(DebugConsoleRegistryTest, GroupsByCategoryAndSortsPrioritisedOptionsFirst) {
    auto first = std::make_shared<DebugOptionContainer>("first");
    first->AddText("B", "b1", [] { return std::string("x"); });
    first->AddInt(
        "A", "late", [] { return 0; }, nullptr);
    first->AddInt(
        "A", "seven", [] { return 0; }, nullptr, 7);
    first->AddInt(
        "A", "four", [] { return 0; }, nullptr, 4);
    first->AddInt(
        "A", "plain", [] { return 0; }, nullptr);
    first->AddInt(
        "A", "fourAgain", [] { return 0; }, nullptr, 4);
    auto second = std::make_shared<DebugOptionContainer>("second");
    second->AddButton("C", "c1", [] {});
    second->AddButton("B", "b2", [] {});
    DebugConsole& console = DebugConsole::Instance();
    console.AddContainer(first);
    console.AddContainer(second);
    console.AddContainer(first);  // twice is once

    auto categories = console.Categories();
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0].name, "B");
    EXPECT_EQ(categories[1].name, "A");
    EXPECT_EQ(categories[2].name, "C");
    EXPECT_EQ(Names(categories[0]), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(Names(categories[1]), (std::vector<std::string>{"four", "fourAgain", "seven", "late", "plain"}));

    // Removal goes by the container's address. It takes b2 out of B, which keeps b1, and empties
    // C, so C disappears and two categories remain.
    console.RemoveContainer(second.get());
    EXPECT_EQ(console.Categories().size(), 2u);
    EXPECT_EQ(console.Find("C", "c1"), nullptr);
}

TEST_F(DebugConsoleRegistryTest, FieldsReadAndWriteThroughTheirFunctionsAndButtonsInvoke) {
    // The option functions below capture these locals by reference, so they may be called only
    // while this test body runs.
    int i = 3;
    float f = 1.5f;
    bool b = false;
    std::string s = "abc";
    int pressed = 0;
    auto c = std::make_shared<DebugOptionContainer>();
    c->AddInt(
        "K", "int", [&] { return i; }, [&](int v) { i = v; });
    c->AddFloat(
        "K", "float", [&] { return f; }, [&](float v) { f = v; });
    c->AddBool(
        "K", "bool", [&] { return b; }, [&](bool v) { b = v; });
    c->AddString(
        "K", "string", [&] { return s; }, [&](const std::string& v) { s = v; });
    // A null setter is what makes a field read-only. The getter doubles i, so it shows 6 while i
    // is 3 and 20 once i is 10.
    c->AddInt(
        "K", "intRO", [&] { return i * 2; }, nullptr);
    c->AddText("K", "text", [&] { return "i=" + std::to_string(i); });
    c->AddButton("K", "button", [&] { ++pressed; });
    DebugConsole::Instance().AddContainer(c);

    struct Case {
        const char* name;
        DebugOptionKind kind;
        bool readOnly;
        const char* value;
    };
    // Each row names an option and what it must report before anything is written. A button has no
    // value, so its text is empty, yet it does not count as read-only.
    for (const Case& k :
         {Case{"int", DebugOptionKind::Int, false, "3"}, Case{"float", DebugOptionKind::Float, false, "1.5"},
          Case{"bool", DebugOptionKind::Bool, false, "false"}, Case{"string", DebugOptionKind::String, false, "abc"},
          Case{"intRO", DebugOptionKind::Int, true, "6"}, Case{"text", DebugOptionKind::ReadOnlyText, true, "i=3"},
          Case{"button", DebugOptionKind::Button, false, ""}}) {
        const DebugOption* o = DebugConsole::Instance().Find("K", k.name);
        ASSERT_NE(o, nullptr) << k.name;
        EXPECT_EQ(o->kind, k.kind) << k.name;
        EXPECT_EQ(o->IsReadOnly(), k.readOnly) << k.name;
        EXPECT_EQ(o->ValueText(), k.value) << k.name;
    }
    const DebugConsole& console = DebugConsole::Instance();
    // Every option found here was shown to exist by the loop above, which stops the test on a null
    // result, so the pointers are used without another check. The float -2.25 is exact in binary,
    // so it can be compared for equality afterwards.
    console.Find("K", "int")->setInt(10);
    console.Find("K", "float")->setFloat(-2.25f);
    console.Find("K", "bool")->setBool(true);
    console.Find("K", "string")->setText("new");
    console.Find("K", "button")->invoke();
    EXPECT_EQ(i, 10);
    EXPECT_EQ(f, -2.25f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "new");
    EXPECT_EQ(pressed, 1);
    // Read-outs are computed when read, so they follow the value.
    EXPECT_EQ(console.Find("K", "text")->ValueText(), "i=10");
    EXPECT_EQ(console.Find("K", "intRO")->ValueText(), "20");
}

// Opening the console only sets its state. Without a window it is never attached to one, and its
// rectangle keeps zero width even after three frames.
TEST_F(DebugConsoleRegistryTest, HeadlessFramesNeverDrawTheConsole) {
    testing_support::TempDir dir;
    Application app(testing_support::HeadlessTestConfig());
    DebugConsole::Instance().SetOpen(true);
    app.StepFrames(3);
    EXPECT_FALSE(DebugConsole::Instance().IsAttached());
    EXPECT_EQ(DebugConsole::Instance().WindowRect().w, 0);
    DebugConsole::Instance().SetOpen(false);
}

// ---- drawn ----

constexpr int kWidth = 360;
constexpr int kHeight = 640;

// Runs the console over an offscreen game with two large buttons, one beneath the console's window
// and one clear of it. The helpers turn a button's place into window coordinates and queue SDL
// events there, and the counters show which side received them.
class DebugConsoleDrawnTest : public ::testing::Test {
protected:
    // The state is reset before the application is built, because the application attaches the
    // console to its window. A failed assertion here makes the test framework skip the test body,
    // so the button pointers are never used while null.
    void SetUp() override {
        engine::ResetProcessState();
        DebugConsole::Instance().SetOpen(false);
        AppConfig config = testing_support::OffscreenTestConfig(kWidth, kHeight);
        app = std::make_unique<Application>(config);
        ASSERT_TRUE(app->IsDrawing()) << app->PlatformError();
        ASSERT_TRUE(DebugConsole::Instance().IsAttached());
        auto options = std::make_shared<DebugOptionContainer>("test");
        options->AddText("GamePlay", "PlayerId", [] { return std::string("1234"); });
        options->AddInt(
            "GamePlay", "Level", [this] { return level; }, [this](int v) { level = v; });
        options->AddBool(
            "Project Settings", "Flag", [] { return true; }, nullptr);
        options->AddButton("Device Options", "Press", [this] { ++pressed; });
        DebugConsole::Instance().AddContainer(options);

        Canvas& canvas = UiBuilder::CreateCanvas(app->GetScene(), "Canvas");
        upper = &MakeButton(canvas, "Upper", {0, 500}, upperClicks);   // under the console
        lower = &MakeButton(canvas, "Lower", {0, -750}, lowerClicks);  // below it
    }
    // The application is destroyed before the process state is reset, so it never runs on state
    // that has already been cleared.
    void TearDown() override {
        app.reset();
        DebugConsole::Instance().SetOpen(false);
        engine::ResetProcessState();
    }

    // The counter is captured by reference and must outlive the button. Callers pass fixture
    // fields, which last until after TearDown has destroyed the application.
    Button& MakeButton(Canvas& canvas, const char* name, Vector2 position, int& clicks) {
        GameObject& go = UiBuilder::CreateElement(app->GetScene(), name, canvas.GetTransform(), position, {600, 250});
        go.AddComponent<Image>().SetColor(Color(0, 0.7f, 0.2f));
        Button& button = go.AddComponent<Button>();
        button.AddClickListener([&clicks] { ++clicks; });
        return button;
    }
    // Converts a rectangle in render pixels, with y growing upwards, to a point in window units,
    // with y growing downwards as SDL events have it. At a render scale of 1, a rectangle at (30,
    // 500) sized 300 by 100 has its centre at (180, 550), which becomes (180, 90).
    static Vector2 WindowCentre(const Component& c) {
        Vector4 r = c.GetGameObject().GetComponent<RectTransform>()->GetScreenRect();
        Vector2 scale = Screen::RenderScale();
        return {(r.x + r.z / 2) / scale.x, kHeight - (r.y + r.w / 2) / scale.y};
    }
    static Uint32 WindowId() { return SDL_GetWindowID(PlatformWindow::Current()->Handle()); }
    // Only queues the event; the next step reads it. Type and state have to agree, and both key
    // code and scancode are filled in so that a reader of either sees the same key. SDL returns 1
    // when the event was queued, 0 when a filter dropped it and a negative number on error.
    static void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = WindowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Queues press and release together, so both wait for the same step. Use PushKey twice with a
    // step between them where the key has to be seen held.
    static void PressKey(SDL_Keycode key) {
        PushKey(SDL_KEYDOWN, key);
        PushKey(SDL_KEYUP, key);
    }
    // Motion and button events are different members of SDL's event union, so each type must fill
    // its own. The casts drop the fraction, which can move the point by almost one unit.
    static void PushMouse(Uint32 type, Vector2 at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = WindowId();
            e.motion.x = static_cast<Sint32>(at.x);
            e.motion.y = static_cast<Sint32>(at.y);
        } else {
            e.button.windowID = WindowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(at.x);
            e.button.y = static_cast<Sint32>(at.y);
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // SDL gives touch positions as fractions of the window, so (180, 600) in a 360 by 640 window
    // is sent as (0.5, 0.9375). All fingers share one touch device and are told apart by the
    // finger id, which must stay the same from down to up.
    static void PushFinger(Uint32 type, SDL_FingerID finger, Vector2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = at.x / kWidth;
        e.tfinger.y = at.y / kHeight;
        e.tfinger.pressure = 1;
        e.tfinger.windowID = WindowId();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Moves the pointer there first, then presses and releases in separate frames, so that one
    // frame sees the button held. Each call advances the game by two frames.
    void Click(Vector2 at) {
        PushMouse(SDL_MOUSEMOTION, at);
        PushMouse(SDL_MOUSEBUTTONDOWN, at);
        app->Step();
        PushMouse(SDL_MOUSEBUTTONUP, at);
        app->Step();
    }
    // Returns four bytes per pixel. A failed capture is recorded as a failure but does not stop
    // the test, so callers that index into two pictures compare their sizes first.
    std::vector<uint8_t> Capture() {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(app->CaptureFrame(rgba, w, h));
        return rgba;
    }

    std::unique_ptr<Application> app;
    Button* upper = nullptr;
    Button* lower = nullptr;
    int upperClicks = 0, lowerClicks = 0;
    int level = 7;
    int pressed = 0;
};

// Opens with one toggle key and closes with the other, comparing pictures taken before, during and
// after.
TEST_F(DebugConsoleDrawnTest, ToggleKeysOpenAndCloseTheConsoleOverTheGame) {
    app->StepFrames(2);
    std::vector<uint8_t> without = Capture();

    PressKey(SDLK_F1);
    app->Step();
    EXPECT_TRUE(DebugConsole::Instance().IsOpen());
    // The toggle key is the console's alone.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::F1));
    app->Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::F1));
    std::vector<uint8_t> with = Capture();
    ASSERT_EQ(with.size(), without.size());
    // Counts pixels rather than bytes and leaves alpha out. A 360 by 640 picture has 230400
    // pixels, so the limit below, a quarter of them, is 57600.
    size_t differing = 0;
    for (size_t i = 0; i < with.size(); i += 4)
        if (with[i] != without[i] || with[i + 1] != without[i + 1] || with[i + 2] != without[i + 2]) ++differing;
    // The console covers most of the upper screen.
    EXPECT_GT(differing, with.size() / 4 / 4);
    EXPECT_TRUE(WritePng((testing_support::TestOutputDir() / "debug_console.png").string(), with, kWidth, kHeight));
    DebugConsole::Rect r = DebugConsole::Instance().WindowRect();
    EXPECT_GT(r.w, kWidth * 0.9f);
    EXPECT_GT(r.h, kHeight * 0.5f);

    PressKey(SDLK_BACKQUOTE);
    app->Step();
    EXPECT_FALSE(DebugConsole::Instance().IsOpen());
    app->Step();
    std::vector<uint8_t> closed = Capture();
    // An exact match, byte for byte: once closed, the console may leave nothing behind on the
    // game's picture.
    EXPECT_EQ(closed, without);
}

TEST_F(DebugConsoleDrawnTest, ClicksOnTheConsoleDoNotReachTheGameButClicksBesideItDo) {
    app->Step();
    Vector2 upperAt = WindowCentre(*upper), lowerAt = WindowCentre(*lower);
    // Closed: both buttons answer.
    Click(upperAt);
    EXPECT_EQ(upperClicks, 1);

    PressKey(SDLK_F1);
    app->StepFrames(2);
    // Guards the clicks that follow: if a change of layout moved a button or the console, those
    // clicks would no longer test what they are meant to.
    ASSERT_TRUE(DebugConsole::Instance().WindowRect().Contains(upperAt.x, upperAt.y));
    ASSERT_FALSE(DebugConsole::Instance().WindowRect().Contains(lowerAt.x, lowerAt.y));
    Click(upperAt);
    EXPECT_EQ(upperClicks, 1);
    // The same spot by touch, which arrives as a different kind of event and has to be held back
    // as well. The count stays at the 1 left from the click made while the console was closed.
    PushFinger(SDL_FINGERDOWN, 5, upperAt);
    app->Step();
    PushFinger(SDL_FINGERUP, 5, upperAt);
    app->Step();
    EXPECT_EQ(upperClicks, 1);
    Click(lowerAt);
    EXPECT_EQ(lowerClicks, 1);
}

TEST_F(DebugConsoleDrawnTest, AGameDragThatCrossesTheConsoleStaysWithTheGame) {
    PressKey(SDLK_F1);
    app->StepFrames(2);
    Vector2 lowerAt = WindowCentre(*lower), upperAt = WindowCentre(*upper);
    // The press lands beside the console, so the game owns this drag until release, even while the
    // pointer is over the console.
    PushMouse(SDL_MOUSEMOTION, lowerAt);
    PushMouse(SDL_MOUSEBUTTONDOWN, lowerAt);
    app->Step();
    PushMouse(SDL_MOUSEMOTION, upperAt);
    app->Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Input measures y from the bottom, hence the subtraction. The tolerance covers the fraction
    // lost when the event's position was cut to whole units.
    EXPECT_NEAR(Input::MousePosition().y, kHeight - upperAt.y, 1.5f);
    PushMouse(SDL_MOUSEBUTTONUP, upperAt);
    app->Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // A finger that went down on the console keeps its moves and release there.
    PushFinger(SDL_FINGERDOWN, 8, upperAt);
    app->Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    PushFinger(SDL_FINGERMOTION, 8, lowerAt);
    PushFinger(SDL_FINGERUP, 8, lowerAt);
    app->StepFrames(2);
    EXPECT_EQ(Input::TouchCount(), 0);
    // Neither gesture counts as a click on the lower button: the mouse pressed it but let go
    // elsewhere, and the finger let go over it but had gone down on the console.
    EXPECT_EQ(lowerClicks, 0);
}

TEST_F(DebugConsoleDrawnTest, ThreeFingerTapToggles) {
    app->Step();
    Vector2 a{60, 600}, b{180, 600}, c{300, 600};
    PushFinger(SDL_FINGERDOWN, 1, a);
    PushFinger(SDL_FINGERDOWN, 2, b);
    PushFinger(SDL_FINGERDOWN, 3, c);
    app->Step();
    // Three fingers down are not enough; the console toggles when they lift, since only then is it
    // known to have been a tap.
    EXPECT_FALSE(DebugConsole::Instance().IsOpen());
    PushFinger(SDL_FINGERUP, 1, a);
    PushFinger(SDL_FINGERUP, 2, b);
    PushFinger(SDL_FINGERUP, 3, c);
    app->Step();
    EXPECT_TRUE(DebugConsole::Instance().IsOpen());

    // Two fingers are not the gesture, and neither is a long press of three.
    PushFinger(SDL_FINGERDOWN, 1, a);
    PushFinger(SDL_FINGERDOWN, 2, b);
    app->Step();
    PushFinger(SDL_FINGERUP, 1, a);
    PushFinger(SDL_FINGERUP, 2, b);
    app->Step();
    EXPECT_TRUE(DebugConsole::Instance().IsOpen());
    PushFinger(SDL_FINGERDOWN, 1, a);
    PushFinger(SDL_FINGERDOWN, 2, b);
    PushFinger(SDL_FINGERDOWN, 3, c);
    // Holding for a full second makes it a long press, so lifting the fingers must leave the
    // console open.
    app->StepSeconds(1.0);
    PushFinger(SDL_FINGERUP, 1, a);
    PushFinger(SDL_FINGERUP, 2, b);
    PushFinger(SDL_FINGERUP, 3, c);
    app->Step();
    EXPECT_TRUE(DebugConsole::Instance().IsOpen());
}

TEST_F(DebugConsoleDrawnTest, ClickingAConsoleButtonInvokesItsOption) {
    // Drops the fixture's options so that the button added here is the only row, which the scan
    // below relies on.
    DebugConsole::Instance().ClearContainers();
    auto only = std::make_shared<DebugOptionContainer>();
    only->AddButton("Device Options", "Press", [this] { ++pressed; });
    DebugConsole::Instance().AddContainer(only);
    PressKey(SDLK_F1);
    app->StepFrames(2);
    // The layout is ImGui's: scan up the console's centre line from its bottom with clicks
    // until one lands on the button, the last row (above it is only the category header).
    DebugConsole::Rect r = DebugConsole::Instance().WindowRect();
    // Starts 3 units above the bottom edge and climbs 6 at a time. It stops at the first hit, so
    // the count is exactly 1; if no click hits, it ends at the top edge and the check fails. The
    // clicks also pass over the game's upper button, which must not count any.
    for (float y = r.y + r.h - 3; y > r.y && pressed == 0; y -= 6) Click({r.x + r.w / 2, y});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(upperClicks, 0);
}

TEST_F(DebugConsoleDrawnTest, AWholeNumberFieldAppliesOnEnterNotAtEveryKey) {
    DebugConsole::Instance().ClearContainers();
    auto only = std::make_shared<DebugOptionContainer>();
    only->AddInt(
        "GamePlay", "Currency", [this] { return level; }, [this](int v) { level = v; });
    DebugConsole::Instance().AddContainer(only);
    PressKey(SDLK_F1);
    app->StepFrames(2);
    // The field is the last row; its text box is on the left, its step buttons on the right.
    DebugConsole::Rect r = DebugConsole::Instance().WindowRect();
    for (float y = r.y + r.h - 3; y > r.y && !DebugConsole::Instance().IsEditing(); y -= 6)
        Click({r.x + r.w * 0.15f, y});
    // The scan must have ended in the text box, and its clicks must not have changed the value on
    // the way, or the typing below would start from something other than 7.
    ASSERT_TRUE(DebugConsole::Instance().IsEditing());
    ASSERT_EQ(level, 7);
    for (const char* key : {"2", "5", "0"}) {
        // Typed characters reach a text field as SDL text events, not as key presses. One is sent
        // at a time, with frames in between, so that a value applied too early would show.
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = WindowId();
        std::snprintf(e.text.text, sizeof e.text.text, "%s", key);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        app->StepFrames(2);
        EXPECT_EQ(level, 7) << "after typing " << key;
    }
    // Down and up in frames of their own, as a finger gives them (the console's toolkit reads
    // the key's state once a frame).
    PushKey(SDL_KEYDOWN, SDLK_RETURN);
    app->StepFrames(2);
    PushKey(SDL_KEYUP, SDLK_RETURN);
    app->StepFrames(2);
    // The typed text replaces the old value instead of being appended to it: 250, not 7250.
    EXPECT_EQ(level, 250);
}

}  // namespace
