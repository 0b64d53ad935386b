// Input through the real event system (scripted pointer events on a full-screen catcher), the
// track movement it drives, and the hints that the first touches end.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/input/scripted_input.h"
#include "engine/render/screen.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/controllers/fake_cursor.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/controllers/movement_controller.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// The dots per inch have to be in the config before the application is built from it, so the
// fixture calls this from its member initializer list instead of changing the value later.
engine::AppConfig ConfigWithDpi(float dpi) {
    engine::AppConfig config = testing_support::HeadlessTestConfig();
    config.dpi = dpi;
    return config;
}

// A scene with the input catcher, as the main scene has it.
class InputTest : public ::testing::Test {
protected:
    // Builds the path each scripted touch takes: a canvas, a holder with the InputController, and
    // inside it an image that receives the pointer. The controller's static events are then
    // recorded in `events` and `scaled`, which the tests compare. A derived fixture can pass
    // another dpi; at the default 320 the drag threshold is 1.6 pixels.
    explicit InputTest(float dpi = 320) : app(ConfigWithDpi(dpi)) {
        engine::ResetProcessState();
        auto& canvas = engine::UiBuilder::CreateCanvas(scene, "InputCanvas");
        auto& holder = engine::UiBuilder::CreateElement(scene, "Input", canvas.GetTransform(), {0, 0}, {0, 0});
        // Holder and catcher are both created with size zero, so both are stretched: the catcher
        // can only fill the canvas if its parent already does.
        holder.GetComponent<engine::RectTransform>()->Stretch();
        input = &holder.AddComponent<InputController>();
        auto& catcher = engine::UiBuilder::CreateElement(scene, "TouchCatcher", holder.GetTransform(), {0, 0}, {0, 0});
        catcher.GetComponent<engine::RectTransform>()->Stretch();
        auto& image = catcher.AddComponent<engine::Image>();
        // Fully transparent, yet still an image that the pointer can hit: the catcher is felt, not
        // seen.
        image.SetColor(engine::Color(1, 1, 1, 0));
        // This is the object that Toggle shows and hides, so the controller needs it before a test
        // toggles the input.
        input->_raycastCatcher.Reset(&image);
        // The events are static and outlive the fixture while the handlers capture `this`, so each
        // token is kept for the destructor to remove.
        downToken = InputController::PointerDown.Add([this](engine::Vector2) { events.push_back("down"); });
        upToken = InputController::PointerUp.Add([this] { events.push_back("up"); });
        dragToken = InputController::DragBegin.Add([this](engine::Vector3 p) {
            events.push_back("dragbegin");
            dragBeginAt = p;
        });
        scaledToken = InputController::ScaledDragging.Add([this](engine::Vector3 p, engine::Vector3 d) {
            scaled.push_back({p, d});
        });
        // One frame passes before the test's body, so the new components have been through a step
        // before the first scripted touch.
        app.Step();
    }
    // The handlers go first, while `events` and `scaled` still exist. IsPressed is static too: a
    // test that ends with the finger down would otherwise hand a pressed state to the next one.
    ~InputTest() override {
        InputController::PointerDown.Remove(downToken);
        InputController::PointerUp.Remove(upToken);
        InputController::DragBegin.Remove(dragToken);
        InputController::ScaledDragging.Remove(scaledToken);
        InputController::IsPressed = false;
        engine::ResetProcessState();
    }
    void Run(double seconds) { app.StepSeconds(seconds); }

    // Declared before `scene`, whose initializer calls app.GetScene(); members are built in the
    // order of declaration. It is also destroyed after the script and the recorded lists below it.
    engine::Application app;
    engine::Scene& scene = app.GetScene();
    InputController* input = nullptr;
    engine::ScriptedInput touch;
    std::vector<std::string> events;
    engine::Vector3 dragBeginAt{0};
    // One ScaledDragging report. Both values are in fractions of the screen, not pixels: x = 432
    // on the 720 pixel wide screen is 0.6.
    struct Scaled {
        engine::Vector3 position, delta;
    };
    std::vector<Scaled> scaled;
    engine::EventToken downToken, upToken, dragToken, scaledToken;
};

TEST_F(InputTest, ATouchThatNeverMovesIsOnlyDownAndUp) {
    touch.Tap(0.02, {360, 640}, 0, 0.2);
    Run(0.5);
    // Comparing the whole list also proves that no "dragbegin" came in between.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    EXPECT_FALSE(InputController::IsPressed);
}

TEST_F(InputTest, TheDragStartNeedsMoreThanTheThresholdIn320Dpi) {
    // 320 dpi × 0.005 inch = 1.6 pixels: 1.5 is not enough, 2 is.
    touch.Press(0.02, {360, 640}).MoveTo(0.06, {361.5f, 640}).MoveTo(0.1, {360, 640});
    // Script times are absolute while Run adds to the time already passed. This run takes in the
    // moves at 0.06 and 0.1, and the next move at 0.32 still lies ahead. The finger stays down
    // throughout, so the same press can still become a drag.
    Run(0.3);
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));
    touch.MoveTo(0.32, {362, 640});
    Run(0.2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "dragbegin");
    // The start is reported where the finger went down (360), not where it was when the threshold
    // was passed (362).
    EXPECT_EQ(dragBeginAt, engine::Vector3(360, 640, 0)) << "the press position";
    touch.Release(0.6);
    Run(0.2);
}

TEST_F(InputTest, LiftingBeforeTheThresholdGivesNoDragStart) {
    touch.Press(0.02, {360, 640}).MoveTo(0.06, {361, 640}).Release(0.1);
    Run(0.4);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    // The press leaves a coroutine waiting for the drag to start; lifting the finger has to end
    // it, or it would go on waiting with no finger down.
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning(InputController::WaitJoystickCoroutineKey));
}

TEST_F(InputTest, ScaledDragReportsTheMoveSinceTheDragStart) {
    touch.Press(0.02, {360, 640}).MoveTo(0.06, {432, 640}).MoveTo(0.1, {504, 640});
    Run(0.3);
    // An ASSERT, because the lines below index the first two entries.
    ASSERT_GE(scaled.size(), 2u);
    // The drag starts at the first move (432): its first step reports nothing yet moved since.
    EXPECT_NEAR(scaled[0].position.x, 0.6f, 1e-5f);
    EXPECT_NEAR(scaled[0].delta.x, 0.f, 1e-5f);
    // The second move is at 504 / 720 = 0.7 of the width. Its delta is measured from the drag
    // start at 432: 72 / 720 = 0.1.
    EXPECT_NEAR(scaled[1].position.x, 0.7f, 1e-5f);
    EXPECT_NEAR(scaled[1].delta.x, 0.1f, 1e-5f);
    touch.Release(0.4);
    Run(0.2);
}

// Calls the conversion directly with a hand-made event, so neither the threshold nor the catcher
// plays a part.
TEST_F(InputTest, InputModesTurnAPositionIntoADirection) {
    engine::PointerEventData e;
    e.position = {540, 960};
    e.pressPosition = {500, 900};
    struct Case {
        InputType type;
        engine::Vector2 expected;
    };
    // On the 720 × 1280 screen the position (540, 960) gives: LocalJoystick, the offset from the
    // press, 540 - 500 = 40 and 960 - 900 = 60; ScreenSpace, the offset from the centre (360,
    // 640); ScaledScreenSpace, the fraction of each side, 540 / 720 = 960 / 1280 = 0.75. A value
    // outside the enum falls through to the raw position.
    const Case cases[] = {{InputType::LocalJoystick, {40, 60}},
                          {InputType::ScreenSpace, {540 - 360, 960 - 640}},
                          {InputType::ScaledScreenSpace, {0.75f, 0.75f}},
                          {static_cast<InputType>(7), {540, 960}}};
    for (const Case& c : cases) {
        input->_inputType = c.type;
        engine::Vector2 d = input->CalculateInputDirection(e);
        EXPECT_NEAR(d.x, c.expected.x, 1e-4f) << static_cast<int>(c.type);
        EXPECT_NEAR(d.y, c.expected.y, 1e-4f) << static_cast<int>(c.type);
    }
}

TEST_F(InputTest, ToggledOffTheCatcherHidesAndNoEventsAreRaised) {
    input->Toggle(false);
    EXPECT_FALSE(input->_raycastCatcher->GetGameObject().ActiveSelf());
    // Switched on again first, so that the inactive state checked below comes from Reset and not
    // from the earlier Toggle(false).
    input->Toggle(true);
    EXPECT_TRUE(input->_raycastCatcher->GetGameObject().ActiveSelf());
    input->Reset();
    EXPECT_FALSE(input->IsActive());
    touch.Tap(0.02, {360, 640});
    Run(0.3);
    EXPECT_TRUE(events.empty());
}

// The crayon on a straight track, moved by the finger through the input layer.
class MovementTest : public InputTest {
protected:
    // Splits the motion in two: the follower carries the player along the 100 unit track, and the
    // MovementController shifts the crayon, a child of the player, sideways in local x. Speed and
    // distance are therefore read from `follower` and the sideways position from `lateral`. The
    // base constructor has already stepped once, so another step takes in the objects added here.
    MovementTest() {
        auto& track = scene.CreateGameObject("Track");
        auto& spline = track.AddComponent<engine::Spline>();
        spline.SetPoints({{0, 0, 0}, {0, 0, 100}});
        auto& player = scene.CreateGameObject("Player");
        follower = &player.AddComponent<engine::SplineFollower>();
        follower->SetSpline(&spline);
        auto& crayon = scene.CreateGameObject("Crayon", &player.GetTransform());
        movement = &player.AddComponent<MovementController>();
        movement->_transform.Reset(&crayon.GetTransform());
        lateral = &crayon.GetTransform();
        app.Step();
    }
    engine::SplineFollower* follower = nullptr;
    MovementController* movement = nullptr;
    engine::Transform* lateral = nullptr;
};

TEST_F(MovementTest, HoldingMovesAtTheNormalSpeedAndLiftingStops) {
    touch.Press(0.02, {360, 640});
    // Reaching full speed takes 0.5 s from the press at 0.02, so 0.7 s leaves some margin.
    Run(0.7);
    EXPECT_NEAR(follower->GetSpeed(), 4.f, 1e-4f);
    EXPECT_TRUE(movement->IsMoving());
    touch.Release(0.8);
    Run(0.8);
    EXPECT_NEAR(follower->GetSpeed(), 0.f, 1e-4f);
    // The distance counts the ramps as well: cruising at 4 from about 0.52 to 0.8 s gives only
    // some 1.1 units, and speeding up and slowing down supply the rest.
    EXPECT_GT(follower->GetDistance(), 2.f);
}

TEST_F(MovementTest, ADragPastTheRangeStopsAtExactly2Point2) {
    // A whole screen width to the right is 0.02 s × 200 × 1 = 4 units: far past the edge.
    touch.Drag(0.02, {10, 640}, {710, 640}, 0.1, 5, 0, false);
    Run(0.4);
    // The drag covers 700 of 720 pixels, about 3.89 units, so from the middle it would end well
    // past 2.2. The clamp sets the limit itself, hence the comparison without a tolerance of its
    // own.
    EXPECT_FLOAT_EQ(lateral->GetLocalPosition().x, 2.2f);
    // Back across the whole screen: 4 units left of the edge is 1.8 past the other edge... not
    // quite: 700 px is 3.89 units, so a second sweep is needed to reach the left edge.
    touch.Release(0.45);
    // From 2.2 the first sweep ends near -1.69, the second would reach -5.58 and is held at -2.2,
    // and the third shows that pushing on at the edge changes nothing. Each sweep lasts 0.1 s and
    // lifts the finger, so it is over before its 0.3 s run ends.
    for (int sweep = 0; sweep < 3; ++sweep) {
        touch.Drag(0.5 + sweep * 0.3, {710, 640}, {10, 640}, 0.1, 5, 0, true);
        Run(0.3);
    }
    EXPECT_FLOAT_EQ(lateral->GetLocalPosition().x, -2.2f);
    EXPECT_EQ(lateral->GetLocalPosition().y, 0.f);
    Run(0.2);
}

TEST_F(MovementTest, BoostChangesOnlyTheTargetSpeedWhileTheFingerIsUp) {
    movement->SetBoostMode(true);
    Run(0.6);
    // Exactly zero: with the finger up, boost mode must not start a speed change at all, only
    // change what the next press aims for.
    EXPECT_EQ(follower->GetSpeed(), 0.f) << "no speed change until the next touch";
    touch.Press(0.7, {360, 640});
    Run(1.3);
    EXPECT_NEAR(follower->GetSpeed(), 6.f, 1e-4f) << "the touch resumes at the boost speed";
    touch.Release(1.4);
    Run(0.8);
    EXPECT_NEAR(follower->GetSpeed(), 0.f, 1e-4f) << "a finger lifted during boost stops the crayon";
}

TEST_F(MovementTest, ASpeedChangeReplacesARunningOneFromTheCurrentSpeed) {
    touch.Press(0.02, {360, 640});
    Run(0.3);  // accelerating toward 4 over 0.5 s
    const float midway = follower->GetSpeed();
    // Both bounds make sure the sample was taken during the acceleration; at 0 or at 4 the rest of
    // the test would prove nothing.
    ASSERT_GT(midway, 0.5f);
    ASSERT_LT(midway, 4.f);
    movement->SetBoostMode(true);  // a new tween from `midway` to 6
    app.Step();
    // A new tween that started from zero would show here as a drop in speed.
    EXPECT_GE(follower->GetSpeed(), midway);
    Run(0.6);
    // 0.6 s is longer than either tween needs, so an old one still running would by now have
    // pulled the speed back to 4.
    EXPECT_NEAR(follower->GetSpeed(), 6.f, 1e-4f);
    touch.Release(1.2);
    Run(0.2);
}

TEST_F(MovementTest, AfterTheLevelEndsInputNoLongerMovesTheCrayon) {
    movement->OnFail();
    touch.Press(0.02, {360, 640});
    // As long as the holding test needs to reach full speed, so a zero here is not just a slow
    // start.
    Run(0.7);
    EXPECT_EQ(follower->GetSpeed(), 0.f);
    touch.Release(0.8);
    Run(0.1);
}

// The hints, each ended by its own input.
class HintTest : public InputTest {
protected:
    // Builds one hint on a canvas of its own with the hand and label it needs, and hides it only
    // once these references are set. Play is what shows it again. The label starts as "authored"
    // so that a test can tell whether Play replaced the text.
    template <class T>
    T& AddHint(const char* name) {
        auto& canvas = engine::UiBuilder::CreateCanvas(scene, std::string(name) + "Canvas");
        auto& object = engine::UiBuilder::CreateElement(scene, name, canvas.GetTransform(), {0, 0}, {100, 100});
        auto& hint = object.AddComponent<T>();
        // The hint's own rectangle and label take no touches, as in the main scene.
        auto& hand = engine::UiBuilder::CreateElement(scene, "Hand", object.GetTransform(), {0, 0}, {50, 50});
        hint.HandImage.Reset(hand.GetComponent<engine::RectTransform>());
        auto& label = engine::UiBuilder::CreateElement(scene, "Text", object.GetTransform(), {0, 0}, {300, 50});
        auto& text = label.AddComponent<engine::Text>();
        text.SetText("authored");
        text.SetRaycastTarget(false);
        hint.Text.Reset(&text);
        object.SetActive(false);
        return hint;
    }
    // Each test calls this first, since Play finds its hint in the dictionary filled here. A
    // hint's index in `hints` is also its key there and the number of its TutorialType: 0 Tap, 1
    // Drag, 2 Hold. The three places must agree.
    void SetUpController() {
        controller = &scene.CreateGameObject("Tutorials").AddComponent<TutorialController>();
        auto& drag = AddHint<DragTutorial>("Drag");
        auto& a = engine::UiBuilder::CreateElement(scene, "A", drag.GetTransform(), {-100, 0}, {1, 1});
        auto& b = engine::UiBuilder::CreateElement(scene, "B", drag.GetTransform(), {100, 0}, {1, 1});
        // The drag hint is the one with a path: two points, 100 to either side of its centre.
        drag._pathTransforms = {&a, &b};
        hints[1] = &drag;
        hints[2] = &AddHint<HoldTutorial>("Hold");
        hints[0] = &AddHint<TapTutorial>("Tap");
        for (int i = 0; i < 3; ++i) controller->_tutorialDictionary.Add(i, hints[i]);
        app.Step();
    }
    TutorialController* controller = nullptr;
    TutorialBase* hints[3] = {};
    engine::LogCapture log;
};

TEST_F(HintTest, EachHintShowsItsTextAndEndsOnItsOwnInput) {
    SetUpController();
    struct Case {
        TutorialType type;
        bool dragEnds;  // false: a finger down ends it
    };
    const Case cases[] = {{TutorialType::Drag, true}, {TutorialType::Hold, false}, {TutorialType::Tap, false}};
    for (const Case& c : cases) {
        // Restarts the script's clock, so that `t` can count from zero for each hint. From here
        // `t` stays 0.1 s ahead of the time run, which keeps the next event in the future: for the
        // drag hint the move is due at 0.4 when 0.3 s have passed.
        touch.Restart();
        double t = 0;
        TutorialBase* hint = hints[static_cast<int>(c.type)];
        int completions = 0;
        controller->Play(
            c.type, [&] { ++completions; }, "Do It", 1.f);
        EXPECT_TRUE(hint->GetGameObject().ActiveSelf()) << TutorialTypeName(c.type);
        EXPECT_EQ(hint->Text->GetText(), "Do It");
        t += 0.1;
        touch.Press(t, {360, 640});
        if (c.dragEnds) {
            Run(0.3);
            t += 0.3;
            EXPECT_EQ(completions, 0) << "a drag hint is not ended by a plain press";
            // 40 pixels, far over the 1.6 pixel threshold, so this is a drag beyond doubt.
            touch.MoveTo(t, {400, 640});
        }
        Run(0.4);
        t += 0.4;
        // Exactly one completion, although the finger is still down and frames keep passing.
        EXPECT_EQ(completions, 1) << TutorialTypeName(c.type);
        EXPECT_FALSE(hint->GetGameObject().ActiveSelf());
        // The next pass depends on this: Play refuses a hint while another is active.
        EXPECT_EQ(controller->ActiveTutorial(), nullptr);
        touch.Release(t);
        // The finger is up before the next pass, so each hint meets a fresh press.
        Run(0.2);
    }
}

TEST_F(HintTest, OneHintAtATimeAndStoppingWithoutOneWarns) {
    SetUpController();
    controller->StopActiveTutorial();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "There is not an active tutorial!"));
    // Played without a completion callback, so stopping it later also covers an empty one.
    controller->Play(TutorialType::Tap, {}, "", 1.f);
    EXPECT_EQ(hints[0]->Text->GetText(), "authored") << "an empty text keeps the label's text";
    controller->Play(TutorialType::Hold, {}, "x", 1.f);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "There is a tutorial which is currently running!"));
    // The refused Play leaves the running hint as it was: Tap stays active and Hold is never
    // shown.
    EXPECT_EQ(controller->ActiveTutorial(), hints[0]);
    EXPECT_FALSE(hints[2]->GetGameObject().ActiveSelf());
    controller->StopActiveTutorial();
    // The end is checked after two frames, not straight after the call.
    app.StepFrames(2);
    EXPECT_EQ(controller->ActiveTutorial(), nullptr);

    // With no hint active any more, the missing entry is the only reason left for Play to refuse.
    // The message gives the type's name, not its number.
    controller->_tutorialDictionary.Remove(static_cast<int>(TutorialType::Hold));
    controller->Play(TutorialType::Hold, {}, "", 1.f);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "There is not a tutorial with type: Hold"));
}

// In the test above a plain press leaves the drag hint running. Here a MovementController is in
// the scene as well, and it ends the hint as soon as the finger goes down.
TEST_F(HintTest, TheFirstTouchEndsTheDragToStartHintThroughTheMovement) {
    SetUpController();
    auto& track = scene.CreateGameObject("Track");
    auto& spline = track.AddComponent<engine::Spline>();
    spline.SetPoints({{0, 0, 0}, {0, 0, 100}});
    auto& player = scene.CreateGameObject("Player");
    player.AddComponent<engine::SplineFollower>().SetSpline(&spline);
    player.AddComponent<MovementController>()._transform.Reset(&player.GetTransform());
    // The movement controller gets a frame before the hint is played and the finger comes down.
    app.Step();
    int done = 0;
    controller->Play(
        TutorialType::Drag, [&] { ++done; }, "Drag To Start", 1.f);
    touch.Restart();
    touch.Press(0.05, {360, 640});
    Run(0.2);
    EXPECT_EQ(done, 1) << "ended at the finger down, before any drag";
}

}  // namespace
}  // namespace crayon

namespace crayon {
namespace {

TEST(FakeCursorTest, KAndLWrapThroughTheCursorsAndSpaceSwitchesToTheSystemCursor) {
    engine::Application app(testing_support::HeadlessTestConfig());
    engine::Scene& scene = app.GetScene();
    auto& object = scene.CreateGameObject("Cursor");
    // Kept inactive while the component is added and its list filled, so that switching it on
    // finds all three cursors.
    object.SetActive(false);
    auto& cursor = object.AddComponent<FakeCursor>();
    for (int i = 0; i < 3; ++i)
        cursor._cursors.push_back(&scene.CreateGameObject("C" + std::to_string(i), &object.GetTransform()));
    object.SetActive(true);
    EXPECT_FALSE(engine::Input::CursorVisible());
    // Returns the indices of all active cursors, so comparing with {0} checks both that the first
    // one shows and that the others do not.
    auto shown = [&] {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (cursor._cursors[i]->ActiveSelf()) out.push_back(i);
        return out;
    };
    EXPECT_EQ(shown(), std::vector<int>{0});
    engine::ScriptedInput keys;
    // The runs below stop at 0.06, 0.14 and 0.24 s, so each takes in one key: K goes from 0 to 2,
    // L from 2 back to 0, and Space hides them all.
    keys.Key(0.02, engine::KeyCode::K).Key(0.1, engine::KeyCode::L).Key(0.2, engine::KeyCode::Space);
    app.StepSeconds(0.06);
    EXPECT_EQ(cursor.currentCursor, 2) << "K from the first wraps to the last";
    app.StepSeconds(0.08);
    EXPECT_EQ(cursor.currentCursor, 0) << "L from the last wraps to the first";
    EXPECT_EQ(shown(), std::vector<int>{0});
    app.StepSeconds(0.1);
    EXPECT_TRUE(engine::Input::CursorVisible());
    EXPECT_TRUE(shown().empty());
    // Switched off while a cursor shows, it leaves none on the screen.
    object.SetActive(false);
    // Switching the object on again brings the cursor back, even though Space had put the system
    // cursor in its place.
    object.SetActive(true);
    EXPECT_EQ(shown(), std::vector<int>{0});
    // Disabling the component alone leaves its object and the children active, so the component
    // has to hide the cursors and give the system cursor back itself.
    cursor.SetEnabled(false);
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(engine::Input::CursorVisible());
}

TEST(FakeCursorTest, KAndLInOneFrameBothAct) {
    engine::Application app(testing_support::HeadlessTestConfig());
    engine::Scene& scene = app.GetScene();
    auto& object = scene.CreateGameObject("Cursor");
    object.SetActive(false);
    auto& cursor = object.AddComponent<FakeCursor>();
    for (int i = 0; i < 3; ++i)
        cursor._cursors.push_back(&scene.CreateGameObject("C" + std::to_string(i), &object.GetTransform()));
    // Starts in the middle and before the object is switched on, so neither key wraps: 1 to 0 with
    // K, then 0 to 1 with L. If only one key acted, the index would end at 0 or 2.
    cursor.currentCursor = 1;
    object.SetActive(true);
    engine::ScriptedInput keys;
    // Both keys carry the same time, so they arrive in the same frame.
    keys.Key(0.02, engine::KeyCode::K).Key(0.02, engine::KeyCode::L);
    app.StepSeconds(0.06);
    // K selects the previous cursor, then L the next: back where it was, and that one shows.
    EXPECT_EQ(cursor.currentCursor, 1);
    EXPECT_TRUE(cursor._cursors[1]->ActiveSelf());
    // Cursor 0 was selected for a moment between the two keys and must not be left showing.
    EXPECT_FALSE(cursor._cursors[0]->ActiveSelf());
}

}  // namespace
}  // namespace crayon
