/*
 * Checks how an application deals with the platform around it: SDL events turned into notices to
 * the scene, screenshots written during a timed run, and a headless start without a window. The
 * event test queues SDL events and steps by hand, then reads what a recording component received.
 * The screenshot tests go through a complete run and judge it by its exit status, the list of
 * files it reports and the files on disk.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/window.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

// Starts from the headless test settings and changes only the mode and the size, to a small
// picture that is cheap to draw.
AppConfig OffscreenConfig() {
    AppConfig c = testing_support::HeadlessTestConfig();
    c.mode = AppMode::Offscreen;
    c.width = 64;
    c.height = 96;
    return c;
}

// Keeps every notice in order of arrival, so that a repeated or missing one shows up in the
// comparison.
class Notices : public Behaviour {
public:
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationFocus(bool focused) override { focuses.push_back(focused); }
    std::vector<bool> pauses, focuses;
};

// A window event needs the id of the open window, so an application that draws must exist first.
// For other types windowEvent is ignored.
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
    // Discards pause notices from before the pushed events, so that only theirs are compared.
    notices.pauses.clear();
    int raw = 0;
    // The comparison adds 1 or 0, so raw counts only the move to the background among the five
    // events pushed before it is checked.
    PlatformWindow::Current()->EventReceived.Add(
        [&](const SDL_Event& e) { raw += e.type == SDL_APP_WILLENTERBACKGROUND; });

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
    // Quitting is only a request: the step still returns normally, and the flag tells the caller
    // to stop.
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
    // A time of -1 asks for the last frame of the run, and 0.5 for the frame at half a second.
    for (Case c : {Case{"platform_last_frame.png", -1}, Case{"platform_at_half_second.png", 0.5}}) {
        SCOPED_TRACE(c.file);
        auto path = dir / c.file;
        // A picture left by an earlier run would otherwise satisfy the existence check.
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

// A series of pictures, and every way a picture that was asked for can go missing, which makes
// the run fail instead of passing for one that took it.
TEST(PlatformTest, RunWritesScreenshotSeriesAndFailsWhenAPictureIsMissing) {
    // Clears old pictures and creates only this folder. Its subfolder "missing" is never made,
    // which is what the last two cases need.
    const auto dir = testing_support::TestOutputDir() / "platform_series";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::string path;
        double at, every;
        int status;
        std::vector<std::string> written;
    };
    const std::string series = (dir / "series.png").string();
    const std::string late = (dir / "late.png").string();
    // Each run lasts 1 s. Every 0.3 s gives pictures at 0.3, 0.6 and 0.9; starting at 0.2 with a
    // step of 0.5 gives 0.2 and 0.7. With a start of -1 a series begins after its first interval,
    // so a step of 5 never yields one, and the run returns 1.
    const Case cases[] = {
        {"every 0.3 s",
         series,
         -1,
         0.3,
         0,
         {ScreenshotSeriesPath(series, 1), ScreenshotSeriesPath(series, 2), ScreenshotSeriesPath(series, 3)}},
        {"from 0.2 s every 0.5 s", late, 0.2, 0.5, 0, {ScreenshotSeriesPath(late, 1), ScreenshotSeriesPath(late, 2)}},
        {"at a time after the end", (dir / "never.png").string(), 2, 0, 1, {}},
        {"a series whose first time never comes", (dir / "never.png").string(), -1, 5, 1, {}},
        {"into a folder that does not exist", (dir / "missing" / "last.png").string(), -1, 0, 1, {}},
        {"at a time, into a folder that does not exist", (dir / "missing" / "at.png").string(), 0.5, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig config = OffscreenConfig();
        config.seconds = 1;
        config.screenshotPath = c.path;
        config.screenshotAt = c.at;
        config.screenshotEvery = c.every;
        Application app(config);
        ASSERT_TRUE(app.IsDrawing()) << app.PlatformError();
        EXPECT_EQ(app.Run(), c.status);
        EXPECT_EQ(app.ScreenshotsWritten(), c.written);
        for (const std::string& file : c.written) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
    // A fourth picture would fall at 1.2 s, after the run has ended.
    EXPECT_FALSE(std::filesystem::exists(ScreenshotSeriesPath(series, 4)));
}

// The number is padded to three digits. A dot in a folder name does not start an extension, and
// neither does a dot that begins the file name, so in both cases the number goes at the very end.
TEST(PlatformTest, SeriesFilesAreNumberedBeforeTheExtension) {
    EXPECT_EQ(ScreenshotSeriesPath("shots/play.png", 1), "shots/play-001.png");
    EXPECT_EQ(ScreenshotSeriesPath("play", 12), "play-012");
    EXPECT_EQ(ScreenshotSeriesPath("a.dir/shot", 3), "a.dir/shot-003");
    EXPECT_EQ(ScreenshotSeriesPath("dir/.png", 2), "dir/.png-002");
}

// Having no window is the normal state here, so the platform error stays empty, and a reader can
// tell it from a window that failed to open.
TEST(PlatformTest, HeadlessOpensNoWindow) {
    Application app(testing_support::HeadlessTestConfig());
    app.StepFrames(2);
    EXPECT_EQ(app.Window(), nullptr);
    EXPECT_FALSE(app.IsDrawing());
    EXPECT_TRUE(app.PlatformError().empty());
}

}  // namespace
