/*
 * Drives one application through its frames: the constructor resets the process-wide services
 * (time, tweens, input, physics, UI, screen) and hooks them into frame stages, and Step then moves
 * input, simulation, drawing and destruction forward in a fixed order. Those services are
 * singletons, so one application at a time may use them, and the destructor resets or releases
 * several of them for the next. Window, renderer and debug console exist only when the platform
 * opened. Without them Step still simulates and runs the Draw hooks. Shutdown tells subscribers
 * first and the scene second, and turns later Steps into no-ops.
 */
#include "engine/app/application.h"

#include <cassert>
#include <cstdio>

#include <SDL2/SDL.h>
#include "engine/platform/http_client.h"

#include "engine/app/debug_console.h"
#include "engine/core/log.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen.h"
#include "engine/render/ui_layer.h"
#include "engine/render/virtual_camera.h"
#include "engine/render/window.h"
#include "engine/routines/routine_scheduler.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Not owning: the constructor stores its own address here and the destructor clears it as its last
// statement, so Current() still answers while the scene quits.
Application* g_current = nullptr;
// Slack in seconds for rounding when times are compared. An accumulator of 0.0199999 against a
// step of 0.02 still counts as due, since 0.0199999 + 0.000001 exceeds it. Without it a fixed step
// could slip to the next frame.
constexpr double kStepEpsilon = 1e-6;

}  // namespace

Application* Application::Current() { return g_current; }

// The clock is chosen before the services are reset, and the platform is opened last, so a window
// that fails to open leaves a complete application that simply does not draw.
Application::Application(AppConfig config) : _config(std::move(config)) {
    assert(!g_current && "Only one Application at a time");
    g_current = this;
    Time::Reset();
    Time::SetFixedDeltaTime(static_cast<float>(_config.fixedStep));
    // The fast option takes effect only when headless; in the other modes it is ignored and the
    // clock is left as configured.
    if (_config.fast && _config.mode == AppMode::Headless) _config.testClock = true;
    if (_config.testClock) {
        _testClock = std::make_unique<TestClock>();
        // Time gets a plain pointer while _testClock keeps ownership, so the clock must be taken
        // out of Time before this object's members are destroyed. The destructor does that.
        Time::SetClock(_testClock.get());
    } else {
        Time::SetClock(nullptr);
    }
    TweenManager::Instance().Reset();
    // Hooks run in the order they were added, so the ones added in this constructor come before
    // those the game adds to the same stage.
    AddHook(FrameStage::Tweens, [] { TweenManager::Instance().Step(); });
    // Input starts fresh with each application; the UI lays out to the configured screen until
    // the window reports its real size.
    Input::Reset();
    EventSystem::Instance().Reset();
    AddHook(FrameStage::PointerEvents, [] { EventSystem::Instance().Step(); });
    // Trigger contacts of the fixed step, after the fixed updates.
    PhysicsWorld::Instance().Reset();
    AddHook(FrameStage::FixedStep, [] { PhysicsWorld::Instance().Step(); });
    RenderSettings::Reset();
    // These configured values are all a headless run has. OpenPlatform replaces them with the
    // window's real size and density once drawing works.
    Screen::Initialize(_config.width, _config.height, _config.dpi);
    Screen::SetVSyncCount(_config.vsync ? 1 : 0);
    SyncUiScreen();
    if (_config.mode != AppMode::Headless) OpenPlatform();
}

// Window and renderer stay in local pointers until everything has succeeded. An early return
// therefore leaves both members null, which is what IsDrawing() and Step test, and destroys the
// renderer before the window whose context it used.
void Application::OpenPlatform() {
    auto window = std::make_unique<PlatformWindow>();
    if (!window->Open(_config.title, _config.width, _config.height, _config.mode == AppMode::Offscreen)) {
        _platformError = window->Error();
        Debug::LogError("[Application] " + _platformError);
        return;
    }
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->Initialize()) {
        _platformError = "OpenGL ES 3.0 drawing is not available: " + renderer->Error();
        Debug::LogError("[Application] " + _platformError);
        return;
    }
    // A density given in the configuration wins over the one the window reports. The size comes
    // from the drawable, which can have more pixels than the window has units.
    Screen::Initialize(window->DrawableWidth(), window->DrawableHeight(),
                       _config.dpi > 0 ? _config.dpi : window->Dpi());
    Screen::SetVSyncCount(_config.vsync ? 1 : 0);
    SyncUiScreen();
    // Real pointer and key input: every SDL event goes to the input kit, which maps positions
    // into the UI's screen pixels from the bottom-left.
    SdlInput::Install();
    SdlInput::Reset();
    // The debug console sees every event first and keeps those meant for it from the game.
    DebugConsole::Instance().Attach(*window);
    // The application's own handler sees each event, also one the console has kept, so quit, pause
    // and focus notices work while the console is open. Capturing this is sound because the window
    // belongs to this object and is destroyed in its destructor.
    window->EventReceived.Add([this](const SDL_Event& e) {
        if (!DebugConsole::Instance().HandleEvent(e)) SdlInput::HandleEvent(e);
        OnPlatformEvent(&e);
    });
    // The UI joins every drawn frame: rebuilt just before drawing, drawn after the scene. Its
    // one list holds every canvas in sorting order.
    UiLayer::Register(&UiSystem::Instance().GetDrawList(), 0);
    // The token is kept because the destructor needs it to remove this callback; _uiRegistered
    // tells it that there is something to remove.
    _uiBuildToken = UiLayer::BuildingFrame().Add([] { UiSystem::Instance().BuildDrawList(); });
    _uiRegistered = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    Debug::Log(std::string("[Application] drawing ") + std::to_string(window->DrawableWidth()) + "x" +
               std::to_string(window->DrawableHeight()) + " with the " + (driver ? driver : "?") + " video driver on " +
               (renderer->GlRendererName() ? renderer->GlRendererName() : "?"));
    // Moving the pointer does not move the window itself, so the address the console stored in
    // Attach stays valid. The two members are set together: a non-null _renderer implies a
    // non-null _window.
    _window = std::move(window);
    _renderer = std::move(renderer);
}

// Takes an untyped pointer so that the header needs no SDL types. The two flags turn repeated
// platform events into one notice per change: _focused starts true, so a first focus gain sends
// nothing.
void Application::OnPlatformEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: RequestQuit(); break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (!_backgrounded) {
                _backgrounded = true;
                SendPause(true);
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (_backgrounded) {
                _backgrounded = false;
                SendPause(false);
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !_focused) {
                _focused = true;
                SendFocus(true);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && _focused) {
                _focused = false;
                SendFocus(false);
            }
            break;
        default: break;
    }
}

void Application::SetTargetFrameRate(int fps) { Screen::SetTargetFrameRate(fps); }
int Application::TargetFrameRate() const { return Screen::TargetFrameRate(); }

// Draws again before reading, so the picture shows the present state and not the last presented
// frame. The console repeats its last draw data instead of starting a new ImGui frame. Neither the
// Draw hooks nor a buffer swap run here.
bool Application::CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_renderer) return false;
    _renderer->DrawFrame(_window->DrawableWidth(), _window->DrawableHeight());
    DebugConsole::Instance().RedrawLast();
    return _renderer->ReadPixels(rgba, width, height);
}

bool Application::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!CaptureFrame(rgba, w, h)) {
        Debug::LogError("[Application] no frame to save to '" + path + "' (not drawing)");
        return false;
    }
    return WritePng(path, rgba, w, h);
}

std::string ScreenshotSeriesPath(const std::string& path, int index) {
    const size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // Puts the number at the end when there is no extension to put it before: no dot at all, a dot
    // in a directory ("out.d/play" gives "out.d/play-001"), or a file name that starts with its
    // only dot. With no slash, npos + 1 wraps to 0, so the last case also covers a bare ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) dot = path.size();
    char number[16];
    // Three digits are a minimum width, not a limit: index 7 gives "-007" and 1000 gives "-1000".
    std::snprintf(number, sizeof number, "-%03d", index);
    return path.substr(0, dot) + number + path.substr(dot);
}

// Needs a renderer and a frame that is drawn but not yet swapped, because it reads the pixels as
// they stand. A failure is logged and remembered in _screenshotFailed; the frame loop goes on.
bool Application::WriteScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!_renderer->ReadPixels(rgba, w, h) || !WritePng(path, rgba, w, h)) {
        Debug::LogError("[Application] the screenshot '" + path + "' was not written");
        _screenshotFailed = true;
        return false;
    }
    Debug::Log("[Application] screenshot written to " + path);
    _screenshotsWritten.push_back(path);
    return true;
}

// The order is the stacking order: scene and UI, then the Draw hooks, then the console.
// Screenshots come after all of them, so they include the overlays, and before the swap, after
// which the back buffer's contents are no longer guaranteed.
void Application::DrawAndPresent() {
    _renderer->DrawFrame(_window->DrawableWidth(), _window->DrawableHeight());
    RunHooks(FrameStage::Draw);
    DebugConsole::Instance().Draw();  // over everything else
    if (!_config.screenshotPath.empty()) {
        const double now = Time::RealtimeSinceStartup() + kStepEpsilon;
        if (_config.screenshotEvery > 0) {
            // Picture times are first + n * screenshotEvery. With an interval of 2 and no start
            // time they are 2, 4, 6; with a start time of 0 they are 0, 2, 4.
            const double first = _config.screenshotAt >= 0 ? _config.screenshotAt : _config.screenshotEvery;
            if (now >= first + _seriesTaken * _config.screenshotEvery) {
                // One picture per frame at most; a slow frame that passes several due times
                // takes the next one and moves on.
                ++_seriesTaken;
                // The number stands for the due time, not for the count of files. With pictures
                // due at 2, 4, 6 and 8, a first frame at 7 writes number 1, the loop below raises
                // the counter to 3, and the next file, due at 8, is number 4.
                WriteScreenshot(ScreenshotSeriesPath(_config.screenshotPath, _seriesTaken));
                while (now >= first + _seriesTaken * _config.screenshotEvery) ++_seriesTaken;
            }
        } else if (_config.screenshotAt >= 0 && !_screenshotTaken && now >= _config.screenshotAt) {
            // Set before writing, so a failed write is not tried again on each later frame.
            _screenshotTaken = true;
            WriteScreenshot(_config.screenshotPath);
        }
    }
    _window->SwapBuffers();
    // An offscreen swap neither shows nor waits for anything; the frame is throttled here.
    if (_window->IsOffscreen()) _renderer->ThrottleFrame();
    if (!_firstFrameDrawn) {
        _firstFrameDrawn = true;
        // Finished, not only handed to the driver: the line's time stamp is when the first
        // picture was really there (how long the start took).
        _renderer->Finish();
        Debug::Log("[Application] first frame drawn");
    }
}

void Application::SyncUiScreen() {
    // The UI lays out in the drawing resolution (the window's drawable size unless a smaller
    // one was chosen) and measures distances with the density of those pixels. It follows the
    // screen when the screen changes, and otherwise keeps what it was given (tests).
    Vector2 scale = Screen::RenderScale();
    // A smaller drawing resolution has fewer pixels per inch: 400 dpi at half scale is laid out as
    // 200 dpi, which keeps physical distances the same.
    float dpi = Screen::Dpi() * scale.y;
    if (Screen::Width() == _uiScreenWidth && Screen::Height() == _uiScreenHeight && dpi == _uiScreenDpi) return;
    _uiScreenWidth = Screen::Width();
    _uiScreenHeight = Screen::Height();
    _uiScreenDpi = dpi;
    UiSystem::Instance().SetScreen(_uiScreenWidth, _uiScreenHeight, dpi);
}

// Teardown order matters. Behaviours and subscribers get their quit notices while everything still
// exists, and the UI is then unhooked from drawing. The console detaches and the renderer goes
// while the window and its GL context are alive, and the window follows.
Application::~Application() {
    Shutdown();
    HttpClient::CancelShared();
    if (_uiRegistered) {
        UiLayer::Unregister(&UiSystem::Instance().GetDrawList());
        UiLayer::BuildingFrame().Remove(_uiBuildToken);
    }
    if (_window) DebugConsole::Instance().Detach();
    _renderer.reset();
    _window.reset();
    RoutineScheduler::Instance().Reset();
    TweenManager::Instance().Reset();
    // The test clock is freed with the members, after this body ends, so Time must let go of it
    // here.
    Time::SetClock(nullptr);
    g_current = nullptr;
}

void Application::AddHook(FrameStage stage, std::function<void()> hook) {
    _hooks[static_cast<size_t>(stage)].push_back(std::move(hook));
}

void Application::RunHooks(FrameStage stage) {
    auto& hooks = _hooks[static_cast<size_t>(stage)];
    for (size_t i = 0; i < hooks.size(); ++i) hooks[i]();
}

// Does nothing once Shutdown has run. It does not look at the quit request itself; the loops that
// call it do.
void Application::Step() {
    if (_shutDown) return;
    RoutineScheduler& routines = RoutineScheduler::Instance();
    // The clock moves before anything in the frame reads the time, so a test frame sees exactly
    // one fixed step of progress.
    if (_testClock) _testClock->Advance(_config.fixedStep);

    HttpClient::PollShared();
    if (_window) {
        // Applied each frame, so a change made through Screen while running takes effect at the
        // next frame.
        _window->ApplyVSync(Screen::VSyncCount());
        _window->PumpEvents();
    }
    // After the event pump, so a size change reported there reaches the UI layout before this
    // frame's pointer events and drawing.
    SyncUiScreen();
    RunHooks(FrameStage::PlatformEvents);
    Time::BeginFrame(Time::GetClock().Now());
    _scene.RunPendingStarts();

    _fixedAccumulator += Time::DeltaTime();
    double fixed = Time::FixedDeltaTime();
    // Spends the elapsed time in whole steps and carries the rest over. With a step of 0.02, a
    // frame of 0.05 runs two steps and keeps 0.01; a second such frame has 0.06 and runs three.
    // The slack can leave the rest slightly below zero, which the next frame makes up. The test
    // for fixed > 0 prevents an endless loop with a zero step.
    while (fixed > 0 && _fixedAccumulator + kStepEpsilon >= fixed) {
        _fixedAccumulator -= fixed;
        Time::SetInFixedStep(true);
        _scene.RunFixedUpdate();
        RunHooks(FrameStage::FixedStep);
        routines.RunFixedStep();
        Time::SetInFixedStep(false);
    }

    RunHooks(FrameStage::PointerEvents);
    _scene.RunUpdate();
    routines.RunUpdate();
    RunHooks(FrameStage::Tweens);
    _scene.RunLateUpdate();
    VirtualCamera::UpdateCameras(Time::DeltaTime());
    RunHooks(FrameStage::AfterLateUpdate);
    // A second pass, so that objects created during this frame's updates get their Start before
    // they are first drawn.
    _scene.RunPendingStarts();
    if (_renderer) DrawAndPresent();
    else RunHooks(FrameStage::Draw);
    routines.RunEndOfFrame();
    // Last, after drawing and the end-of-frame routines, so an object queued for destruction
    // during the frame stays valid until both are done.
    _scene.ProcessDestroyQueue();
    ++_framesRun;
}

void Application::StepFrames(int count) {
    for (int i = 0; i < count && !_quitRequested; ++i) Step();
}

// The slack is taken off the end so that rounding adds no extra frame: 0.1 seconds in steps of
// 0.02 takes five frames even if their sum comes to 0.0999999.
void Application::StepSeconds(double seconds) {
    double end = Time::RealtimeSinceStartup() + seconds - kStepEpsilon;
    while (!_quitRequested && Time::RealtimeSinceStartup() < end) Step();
}

// Behaviours in the scene hear of the change before the subscribers of the event; SendFocus keeps
// the same order.
void Application::SendPause(bool paused) {
    _scene.BroadcastPause(paused);
    PauseChanged(paused);
}

void Application::SendFocus(bool focused) {
    _scene.BroadcastFocus(focused);
    FocusChanged(focused);
}

void Application::Shutdown() {
    if (_shutDown) return;
    // Set before the notices go out, so a subscriber or behaviour that calls Shutdown again
    // returns at once. Quitting fires while the scene is still intact.
    _shutDown = true;
    Quitting();
    _scene.Quit();
}

}  // namespace engine
