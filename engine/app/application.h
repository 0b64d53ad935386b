#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

enum class AppMode { Window, Offscreen, Headless };

struct AppConfig {
    AppMode mode = AppMode::Headless;
    // Headless only: frames use a test clock advanced by fixedStep per frame, as fast as possible.
    bool fast = false;
    // The test clock is used (tests): frames advance by exactly fixedStep.
    bool testClock = false;
    double fixedStep = 0.02;
    // Stop after this many seconds of the engine's real time; 0 runs until quit.
    double seconds = 0;
    int width = 720;
    int height = 1280;
    std::string title = "Crayon";
    // Dots per inch reported by Screen; 0 asks the display, else a phone-like default.
    float dpi = 0;
    bool vsync = true;
    // Run: a PNG of the first frame drawn at or after screenshotAt seconds of real time, or,
    // when screenshotAt is negative, of the last frame before quitting. With screenshotEvery > 0
    // a numbered series instead (ScreenshotSeriesPath): the first at screenshotAt (or at
    // screenshotEvery when none is given), then one every screenshotEvery seconds.
    std::string screenshotPath;
    double screenshotAt = -1;
    double screenshotEvery = 0;
};

// The file of picture `index` (from 1) of a series: "shots/play.png" gives "shots/play-001.png".
std::string ScreenshotSeriesPath(const std::string& path, int index);

// The points of the frame where kits and the game hook in, in frame order.
enum class FrameStage {
    PlatformEvents,   // input, window, pause/focus/quit notices
    FixedStep,        // once per fixed step: trigger contacts and their callbacks
    PointerEvents,    // pointer events to the UI event system
    Tweens,           // tweens and delayed calls
    AfterLateUpdate,  // follow camera
    Draw,             // scene, UI, debug console
    Count
};

// The frame driver. One frame, in order: platform events; time; pending Start calls; zero or
// more fixed steps (fixed updates, contacts, then fixed-step routines); pointer events; Update;
// frame, time and condition routines; tweens; LateUpdate and the follow camera; Start of what
// was created during the frame; drawing; end-of-frame routines; deferred destruction.
class PlatformWindow;
class GlRenderer;

class Application {
public:
    explicit Application(AppConfig config = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Current();

    const AppConfig& Config() const { return _config; }
    Scene& GetScene() { return _scene; }
    TestClock* GetTestClock() { return _testClock.get(); }

    void AddHook(FrameStage stage, std::function<void()> hook);

    // One frame. With the test clock, real time first advances by the fixed step.
    void Step();
    void StepFrames(int count);
    // Steps until `seconds` of engine real time have passed.
    void StepSeconds(double seconds);
    // Runs frames until quit is asked for or the configured seconds have passed; then quits.
    // Returns the process exit status: 1 when a screenshot that was asked for was not written
    // (not drawing, its time never came, or the file could not be written), else 0; a higher
    // status given to RequestQuit wins.
    int Run();
    // The screenshots Run has written so far.
    const std::vector<std::string>& ScreenshotsWritten() const { return _screenshotsWritten; }

    void RequestQuit() { _quitRequested = true; }
    // Quits with an exit status for Run to return (the highest one asked for wins over 0).
    void RequestQuit(int exitStatus) {
        _quitRequested = true;
        _exitStatus = std::max(_exitStatus, exitStatus);
    }
    int RequestedExitStatus() const { return _exitStatus; }
    bool QuitRequested() const { return _quitRequested; }
    // Pause/quit notice to all, OnDisable, then OnDestroy. Runs once.
    void Shutdown();

    // Platform notices; delivered to every behaviour and to these events.
    void SendPause(bool paused);
    void SendFocus(bool focused);
    Event<bool> PauseChanged;
    Event<bool> FocusChanged;
    Event<> Quitting;

    int FramesRun() const { return _framesRun; }
    // Frame pacing target (Screen::TargetFrameRate); -1 is the platform default.
    void SetTargetFrameRate(int fps);
    int TargetFrameRate() const;

    // Drawing. In window and offscreen mode a window with a GL context is opened at
    // construction; when that fails the application runs without drawing and PlatformError()
    // says why. Headless never touches GL.
    bool IsDrawing() const { return _renderer != nullptr; }
    const std::string& PlatformError() const { return _platformError; }
    PlatformWindow* Window() const { return _window.get(); }
    GlRenderer* Renderer() const { return _renderer.get(); }
    // Draws the current state again and reads it back (RGBA rows from the top); false when not
    // drawing.
    bool CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // The same, written as a PNG file.
    bool SaveScreenshot(const std::string& path);

private:
    void RunHooks(FrameStage stage);
    void OpenPlatform();
    void OnPlatformEvent(const void* sdlEvent);
    void DrawAndPresent();
    void SyncUiScreen();

    AppConfig _config;
    std::unique_ptr<TestClock> _testClock;
    Scene _scene;
    std::array<std::vector<std::function<void()>>, static_cast<size_t>(FrameStage::Count)> _hooks;
    double _fixedAccumulator = 0;
    bool _quitRequested = false;
    int _exitStatus = 0;
    bool _shutDown = false;
    int _framesRun = 0;
    std::unique_ptr<PlatformWindow> _window;
    std::unique_ptr<GlRenderer> _renderer;
    std::string _platformError;
    bool _focused = true;
    bool _backgrounded = false;
    // Writes the frame just drawn; false (and logged) when it cannot.
    bool WriteScreenshot(const std::string& path);
    bool _screenshotTaken = false;
    bool _firstFrameDrawn = false;
    bool _screenshotFailed = false;
    int _seriesTaken = 0;
    std::vector<std::string> _screenshotsWritten;
    int _uiScreenWidth = 0, _uiScreenHeight = 0;
    float _uiScreenDpi = 0;
    bool _uiRegistered = false;
    EventToken _uiBuildToken{};
};

}  // namespace engine
