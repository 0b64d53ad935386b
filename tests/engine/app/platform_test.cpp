#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/window.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

AppConfig OffscreenConfig() {
    AppConfig c = testing_support::HeadlessTestConfig();
    c.mode = AppMode::Offscreen;
    c.width = 64;
    c.height = 96;
    return c;
}

class Notices : public Behaviour {
public:
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationFocus(bool focused) override { focuses.push_back(focused); }
    std::vector<bool> pauses, focuses;
};

void Push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_WINDOWEVENT) {
        e.window.event = windowEvent;
        e.window.windowID = SDL_GetWindowID(PlatformWindow::Current()->Handle());
    }
    SDL_PushEvent(&e);
}

TEST(PlatformTest, SdlEventsBecomeQuitFocusAndPauseNotices) {
    Application app(OffscreenConfig());
    ASSERT_TRUE(app.IsDrawing()) << app.PlatformError();
    ASSERT_NE(PlatformWindow::Current(), nullptr);
    auto& notices = app.GetScene().CreateGameObject("N").AddComponent<Notices>();
    notices.pauses.clear();
    int raw = 0;
    PlatformWindow::Current()->EventReceived.Add([&](const SDL_Event& e) { raw += e.type == SDL_APP_WILLENTERBACKGROUND; });

    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);  // repeated: one notice
    Push(SDL_APP_WILLENTERBACKGROUND);
    app.Step();
    Push(SDL_APP_DIDENTERFOREGROUND);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    app.Step();
    EXPECT_EQ(notices.focuses, (std::vector<bool>{false, true}));
    EXPECT_EQ(notices.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(raw, 1);  // other kits see the raw events too

    EXPECT_FALSE(app.QuitRequested());
    Push(SDL_QUIT);
    app.Step();
    EXPECT_TRUE(app.QuitRequested());
}

TEST(PlatformTest, RunWritesTheScreenshotOfTheRequestedFrame) {
    auto dir = testing_support::TestOutputDir();
    struct Case {
        const char* file;
        double at;
    };
    for (Case c : {Case{"platform_last_frame.png", -1}, Case{"platform_at_half_second.png", 0.5}}) {
        SCOPED_TRACE(c.file);
        auto path = dir / c.file;
        std::filesystem::remove(path);
        AppConfig config = OffscreenConfig();
        config.seconds = 1;
        config.screenshotPath = path.string();
        config.screenshotAt = c.at;
        Application app(config);
        auto& cam = app.GetScene().CreateGameObject("Cam");
        cam.AddComponent<Camera>().clearFlags = CameraClearFlags::SolidColor;
        EXPECT_EQ(app.Run(), 0);
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_GT(std::filesystem::file_size(path), 50u);
    }
}

TEST(PlatformTest, HeadlessOpensNoWindow) {
    Application app(testing_support::HeadlessTestConfig());
    app.StepFrames(2);
    EXPECT_EQ(app.Window(), nullptr);
    EXPECT_FALSE(app.IsDrawing());
    EXPECT_TRUE(app.PlatformError().empty());
}

}  // namespace
