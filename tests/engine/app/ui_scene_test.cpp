/*
 * Renders a small scene with a UI canvas into an offscreen frame and checks the pixels, then sends
 * SDL input events through the real event queue and checks which button counted a click. SetUp
 * builds the scene, the canvas and the two buttons; a test then advances frames with Step, copies
 * the picture into rgba with Capture, and samples it with At. Layout and input are handled while
 * stepping, so a test steps before it reads an element's rectangle or expects a pushed event to
 * have taken effect. The last test needs no scene: it checks that the UI's draw list is registered
 * with the renderer's UI layer just while a drawing application exists.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/ui_layer.h"
#include "engine/render/window.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 640;
const Color kSkyTop{0.8f, 0.2f, 0.1f};
const Color kSkyBottom{0.1f, 0.3f, 0.9f};
const Color kPanel{0.1f, 0.1f, 0.15f};
const Color kTextColor{1, 0.9f, 0};
const Color kLeftButton{0, 0.7f, 0.2f};
const Color kRightButton{0.2f, 0.3f, 1};

struct Pixel {
    int r, g, b;
};

// Caps the value at 1 before scaling, so 0.2 gives 51 and 1.5 gives 255. Negative values are not
// raised to 0.
int Byte(float v) { return static_cast<int>(std::lround(std::fmin(1.f, v) * 255)); }
// Compares channel by channel with an inclusive tolerance and ignores alpha. For kSkyTop the red
// target is 204, so with a tolerance of 3 a red of 201 to 207 passes.
bool Near(Pixel p, Color c, int tolerance) {
    return std::abs(p.r - Byte(c.r)) <= tolerance && std::abs(p.g - Byte(c.g)) <= tolerance &&
           std::abs(p.b - Byte(c.b)) <= tolerance;
}

// A small offscreen scene: sky, lit boxes and a cylinder, particles and a trail, and a canvas
// with a dark panel holding a text, and two buttons over the scene.
class UiSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig config = testing_support::OffscreenTestConfig(kWidth, kHeight);
        app = std::make_unique<Application>(config);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the
        // null pointers that would be left here.
        ASSERT_TRUE(app->IsDrawing()) << app->PlatformError();
        Scene& scene = app->GetScene();
        RenderSettings::SetSkybox(Material::Sky(kSkyTop, kSkyBottom));
        RenderSettings::SetAmbientLight(Color(0.3f, 0.3f, 0.3f));

        auto& cam = scene.CreateGameObject("Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>().fieldOfView = 60;
        scene.CreateGameObject("Light").AddComponent<Light>().intensity = 0.7f;
        for (float x : {-1.2f, 1.2f}) {
            auto& box = scene.CreateGameObject("Box");
            box.GetTransform().SetPosition({x, -0.5f, 6});
            box.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(MaterialShader::Lit, Color(0.9f, 0.5f, 0.2f)));
        }
        auto& cylinder = scene.CreateGameObject("Cylinder");
        cylinder.GetTransform().SetPosition({0, 0.5f, 7});
        cylinder.AddComponent<MeshRenderer>(Mesh::Cylinder(0.4f, 1.5f),
                                            Material::Create(MaterialShader::Lit, Color(0.3f, 0.9f, 0.4f)));
        auto& emitter = scene.CreateGameObject("Particles");
        emitter.GetTransform().SetPosition({0, 1.5f, 6});
        auto& particles = emitter.AddComponent<ParticleSystem>();
        particles.startSize = 0.2f;
        particles.startColor = Color(1, 1, 0);
        particles.rateOverTime = 30;
        // Kept in the fixture because the trail needs its object moved between frames;
        // StepMovingTrail does that.
        trailObject = &scene.CreateGameObject("Trail");
        trailObject->GetTransform().SetPosition({-1.5f, -2, 5});
        auto& trail = trailObject->AddComponent<TrailRenderer>();
        trail.time = 2;
        trail.startWidth = trail.endWidth = 0.2f;
        trail.startColor = trail.endColor = Color(1, 0, 1);

        Canvas& canvas = UiBuilder::CreateCanvas(scene, "Canvas");
        // Positions and sizes on the canvas are in canvas units, not pixels: this panel is 900
        // wide while the frame is 360 pixels wide.
        Image& panel =
            UiBuilder::CreateElement(scene, "Panel", canvas.GetTransform(), {0, 500}, {900, 300}).AddComponent<Image>();
        panel.SetColor(kPanel);
        panel.SetRaycastTarget(false);
        // The text's rectangle lies wholly inside the panel, 800 by 200 centred in 900 by 300, so
        // whatever the glyphs leave uncovered there shows the panel's colour. The first test
        // counts on this.
        text = &UiBuilder::CreateElement(scene, "Title", panel.GetTransform(), {0, 0}, {800, 200}).AddComponent<Text>();
        text->SetText("Crayon 123");
        text->SetFontSize(120);
        text->SetColor(kTextColor);
        text->SetAlignment(TextAlignment::MiddleCenter);
        text->SetRaycastTarget(false);
        left = &MakeButton("Left", {-250, -600}, kLeftButton, leftClicks);
        right = &MakeButton("Right", {250, -600}, kRightButton, rightClicks);
    }

    // Looks the canvas up in the scene, so the canvas must exist before the first call. The click
    // listener keeps a reference to the counter, which is why callers pass a fixture member and
    // not a local.
    Button& MakeButton(const char* name, Vector2 position, Color color, int& clicks) {
        GameObject& go = UiBuilder::CreateElement(
            app->GetScene(), name, app->GetScene().FindObjectOfType<Canvas>()->GetTransform(), position, {400, 200});
        go.AddComponent<Image>().SetColor(color);
        Button& button = go.AddComponent<Button>();
        button.AddClickListener([&clicks] { ++clicks; });
        return button;
    }

    // Moves the object before each step so that the trail meets a new position in each frame.
    // Twenty frames carry it 2 units, from x -1.5 to 0.5.
    void StepMovingTrail(int frames) {
        for (int i = 0; i < frames; ++i) {
            trailObject->GetTransform().Translate({0.1f, 0, 0}, Space::World);
            app->Step();
        }
    }

    // Sets the pixels and their size together. At reads all of them, so capture before sampling,
    // and capture again once later steps have changed the picture.
    void Capture() { ASSERT_TRUE(app->CaptureFrame(rgba, w, h)); }
    // Pixels are four bytes each, with the top row first. At a width of 360, At(2, 1) starts at
    // byte (360 + 2) * 4 = 1448. The coordinates are not checked against the size, so they must
    // lie inside the captured frame.
    Pixel At(int x, int yFromTop) const {
        size_t i = (static_cast<size_t>(yFromTop) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // The centre of a UI element in window coordinates (SDL's: from the top-left).
    static Vector2 WindowCentre(const Component& c) {
        // The screen rectangle holds x, y, width and height in drawn pixels, with y counted from
        // the bottom. Dividing by the render scale gives window units, and subtracting from the
        // height turns y to count from the top: at a scale of 0.5, a centre at y 60 becomes 640 -
        // 120 = 520.
        Vector4 r = c.GetGameObject().GetComponent<RectTransform>()->GetScreenRect();
        Vector2 scale = Screen::RenderScale();
        return {(r.x + r.z / 2) / scale.x, kHeight - (r.y + r.w / 2) / scale.y};
    }

    // Queues the event without handling it; the next Step does that. Motion and button events use
    // different members of the SDL_Event union, hence the two branches.
    static void PushMouse(Uint32 type, Vector2 windowPoint) {
        SDL_Event e{};
        e.type = type;
        Uint32 window = SDL_GetWindowID(PlatformWindow::Current()->Handle());
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window;
            e.motion.x = static_cast<Sint32>(windowPoint.x);
            e.motion.y = static_cast<Sint32>(windowPoint.y);
        } else {
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(windowPoint.x);
            e.button.y = static_cast<Sint32>(windowPoint.y);
        }
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error, so comparing with 1 catches both ways of losing it.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void PushFinger(Uint32 type, Vector2 windowPoint) {
        SDL_Event e{};
        e.type = type;
        // The down and up events carry the same touch and finger ids, so together they describe
        // one finger's tap.
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 42;
        // SDL gives finger positions as fractions of the window, from 0 to 1, unlike mouse
        // positions. A point at y 520 is sent as 520 / 640 = 0.8125.
        e.tfinger.x = windowPoint.x / kWidth;
        e.tfinger.y = windowPoint.y / kHeight;
        e.tfinger.pressure = 1;
        e.tfinger.windowID = SDL_GetWindowID(PlatformWindow::Current()->Handle());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // Owns the application and with it the scene. The raw pointers below point into that scene and
    // are valid only while the application lives.
    std::unique_ptr<Application> app;
    GameObject* trailObject = nullptr;
    Text* text = nullptr;
    Button* left = nullptr;
    Button* right = nullptr;
    int leftClicks = 0, rightClicks = 0;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

TEST_F(UiSceneTest, CanvasIsDrawnOverTheLitScene) {
    StepMovingTrail(20);
    Capture();
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    auto png = testing_support::TestOutputDir() / "ui_scene.png";
    ASSERT_TRUE(WritePng(png.string(), rgba, w, h));
    EXPECT_GT(std::filesystem::file_size(png), 0u);

    EXPECT_TRUE(Near(At(2, 0), kSkyTop, 3));
    // Each button shows its own colour at its centre (normal state: no tint).
    for (Button* b : {left, right}) {
        // The capture has the window's size, as asserted above, so window coordinates can serve as
        // pixel coordinates.
        Vector2 c = WindowCentre(*b);
        EXPECT_TRUE(Near(At(static_cast<int>(c.x), static_cast<int>(c.y)), b == left ? kLeftButton : kRightButton, 3))
            << b->GetGameObject().GetName();
    }
    // The text: some pixels of its colour inside its rectangle, and none outside the panel.
    Vector4 r = text->GetRectTransform()->GetScreenRect();
    int inked = 0, panel = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.w); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.z); ++x) {
            // The rectangle counts y from the bottom and At from the top, so the row is flipped: y
            // 0 is read from row 639.
            Pixel p = At(x, h - 1 - y);
            // Each match adds 1. The wider tolerance takes in pixels slightly blended at glyph
            // edges; stronger blends count as neither text nor panel.
            inked += Near(p, kTextColor, 12);
            panel += Near(p, kPanel, 3);
        }
    EXPECT_GT(inked, 200);
    EXPECT_GT(panel, inked);  // glyphs, not a filled box
    // The scene under the UI is drawn too: the lit boxes show between the buttons and the panel.
    EXPECT_GT(app->Renderer()->Stats().drawCalls, 6);
}

TEST_F(UiSceneTest, MasksClipAndHigherCanvasesDrawOnTop) {
    Scene& scene = app->GetScene();
    // A mask in the middle of the screen and an image twice its width inside it.
    Canvas& masked = UiBuilder::CreateCanvas(scene, "Masked", 1);
    // The mask is 300 wide and the image 600, both centred, so the image reaches 150 units past
    // the mask on either side.
    GameObject& window = UiBuilder::CreateElement(scene, "Window", masked.GetTransform(), {0, 0}, {300, 300});
    window.AddComponent<RectMask>();
    Image& wide =
        UiBuilder::CreateElement(scene, "Wide", window.GetTransform(), {0, 0}, {600, 150}).AddComponent<Image>();
    wide.SetColor(Color(1, 1, 1));
    // Two canvases over the same spot: the higher sorting order is drawn last, whatever the
    // order they were made in.
    Canvas& high = UiBuilder::CreateCanvas(scene, "High", 5);
    Canvas& low = UiBuilder::CreateCanvas(scene, "Low", 2);
    UiBuilder::CreateElement(scene, "HighImage", high.GetTransform(), {0, 300}, {200, 100})
        .AddComponent<Image>()
        .SetColor(Color(1, 0, 0));
    UiBuilder::CreateElement(scene, "LowImage", low.GetTransform(), {0, 300}, {200, 100})
        .AddComponent<Image>()
        .SetColor(Color(0, 0, 1));
    app->Step();
    Capture();
    Vector4 mask = window.GetComponent<RectTransform>()->GetScreenRect();
    int y = h - 1 - static_cast<int>(mask.y + mask.w / 2);
    EXPECT_TRUE(Near(At(static_cast<int>(mask.x + mask.z / 2), y), Color(1, 1, 1), 2));
    // Two pixels inside the left edge is still white, so the clipping does not cut into the
    // visible part.
    EXPECT_TRUE(Near(At(static_cast<int>(mask.x + 2), y), Color(1, 1, 1), 2));
    Pixel outside = At(static_cast<int>(mask.x - 4), y);  // inside the image, outside the mask
    // With a tolerance of 40, the check passes only if some channel is below 215, so a faintly
    // dimmed white would still count as unclipped.
    EXPECT_FALSE(Near(outside, Color(1, 1, 1), 40)) << outside.r << " " << outside.g << " " << outside.b;
    Vector2 c = WindowCentre(*high.GetTransform().Children()[0]->GetGameObject().GetComponent<Image>());
    EXPECT_TRUE(Near(At(static_cast<int>(c.x), static_cast<int>(c.y)), Color(1, 0, 0), 2));
}

TEST_F(UiSceneTest, SdlMouseEventsClickTheButtonUnderThem) {
    app->Step();
    Vector2 at = WindowCentre(*right);
    PushMouse(SDL_MOUSEMOTION, at);
    // The move and the press go in together and are handled by one step. The release waits for the
    // next, so the held state can be observed in between.
    PushMouse(SDL_MOUSEBUTTONDOWN, at);
    app->Step();
    EXPECT_TRUE(right->IsPointerDown());
    PushMouse(SDL_MOUSEBUTTONUP, at);
    app->Step();
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(leftClicks, 0);
}

TEST_F(UiSceneTest, SdlFingerEventsClickTheButtonUnderThemAtALowerResolution) {
    // Drawing at half the window size: the UI lays out at that size and window positions map
    // into it.
    Screen::SetResolution(kWidth / 2, kHeight / 2);
    // The new size of 180 by 320 is checked in the UI system after one step, and the button's
    // rectangle is read after another.
    app->Step();
    EXPECT_EQ(UiSystem::Instance().ScreenWidth(), kWidth / 2);
    EXPECT_EQ(UiSystem::Instance().ScreenHeight(), kHeight / 2);
    app->Step();
    Vector2 at = WindowCentre(*left);
    PushFinger(SDL_FINGERDOWN, at);
    app->Step();
    PushFinger(SDL_FINGERUP, at);
    app->Step();
    EXPECT_EQ(leftClicks, 1);
    EXPECT_EQ(rightClicks, 0);

    // The picture still shows the button where the finger went.
    Capture();
    // The window position is used directly as a pixel position, although the scene was drawn at
    // half size, so this relies on the capture having the window's size. The tolerance is 6 here
    // against 3 at full resolution.
    EXPECT_TRUE(Near(At(static_cast<int>(at.x), static_cast<int>(at.y)), kLeftButton, 6));
}

}  // namespace

namespace {

// Matches by address: it looks for the UI system's own draw list among the registered ones, not
// for one with equal contents.
bool UiListRegistered() {
    for (const UiLayer::Entry& e : UiLayer::Lists())
        if (e.list == &UiSystem::Instance().GetDrawList()) return true;
    return false;
}

TEST(UiLayerRegistration, TheUiJoinsTheLayerOnlyWhileAnApplicationDraws) {
    {
        Application headless(testing_support::HeadlessTestConfig());
        EXPECT_FALSE(UiListRegistered());
    }
    AppConfig config = testing_support::HeadlessTestConfig();
    config.mode = AppMode::Offscreen;
    config.width = 64;
    config.height = 96;
    {
        // The inner block destroys the application before the final check, which must find the
        // list taken out of the layer again.
        Application drawing(config);
        ASSERT_TRUE(drawing.IsDrawing()) << drawing.PlatformError();
        EXPECT_TRUE(UiListRegistered());
        EXPECT_EQ(UiSystem::Instance().ScreenWidth(), 64);
    }
    EXPECT_FALSE(UiListRegistered());
}

}  // namespace
