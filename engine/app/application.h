#pragma once

#include <array>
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
};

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
    // Returns the process exit status.
    int Run();

    void RequestQuit() { _quitRequested = true; }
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
    // Frame pacing target for the windowed and paced headless loops; -1 is the platform default.
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    int TargetFrameRate() const { return _targetFrameRate; }

private:
    void RunHooks(FrameStage stage);

    AppConfig _config;
    std::unique_ptr<TestClock> _testClock;
    Scene _scene;
    std::array<std::vector<std::function<void()>>, static_cast<size_t>(FrameStage::Count)> _hooks;
    double _fixedAccumulator = 0;
    bool _quitRequested = false;
    bool _shutDown = false;
    int _framesRun = 0;
    int _targetFrameRate = -1;
};

}  // namespace engine
