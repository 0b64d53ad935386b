#include "engine/app/application.h"

#include <cassert>
#include <chrono>
#include <thread>

#include "engine/platform/http_client.h"
#include "engine/routines/routine_scheduler.h"

namespace engine {

namespace {
Application* g_current = nullptr;
constexpr double kStepEpsilon = 1e-6;
}  // namespace

Application* Application::Current() { return g_current; }

Application::Application(AppConfig config) : _config(std::move(config)) {
    assert(!g_current && "Only one Application at a time");
    g_current = this;
    Time::Reset();
    Time::SetFixedDeltaTime(static_cast<float>(_config.fixedStep));
    if (_config.fast && _config.mode == AppMode::Headless) _config.testClock = true;
    if (_config.testClock) {
        _testClock = std::make_unique<TestClock>();
        Time::SetClock(_testClock.get());
    } else {
        Time::SetClock(nullptr);
    }
}

Application::~Application() {
    Shutdown();
    HttpClient::CancelShared();
    RoutineScheduler::Instance().Reset();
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

void Application::Step() {
    if (_shutDown) return;
    RoutineScheduler& routines = RoutineScheduler::Instance();
    if (_testClock) _testClock->Advance(_config.fixedStep);

    HttpClient::PollShared();
    RunHooks(FrameStage::PlatformEvents);
    Time::BeginFrame(Time::GetClock().Now());
    _scene.RunPendingStarts();

    _fixedAccumulator += Time::DeltaTime();
    double fixed = Time::FixedDeltaTime();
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
    RunHooks(FrameStage::AfterLateUpdate);
    _scene.RunPendingStarts();
    RunHooks(FrameStage::Draw);
    routines.RunEndOfFrame();
    _scene.ProcessDestroyQueue();
    ++_framesRun;
}

void Application::StepFrames(int count) {
    for (int i = 0; i < count && !_quitRequested; ++i) Step();
}

void Application::StepSeconds(double seconds) {
    double end = Time::RealtimeSinceStartup() + seconds - kStepEpsilon;
    while (!_quitRequested && Time::RealtimeSinceStartup() < end) Step();
}

int Application::Run() {
    using clock = std::chrono::steady_clock;
    bool paced = !_testClock && _config.mode == AppMode::Headless;
    double frameBudget = 1.0 / (_targetFrameRate > 0 ? _targetFrameRate : 60);
    while (!_quitRequested) {
        auto frameStart = clock::now();
        Step();
        if (_config.seconds > 0 && Time::RealtimeSinceStartup() >= _config.seconds - kStepEpsilon) break;
        if (paced) {
            auto spent = std::chrono::duration<double>(clock::now() - frameStart).count();
            if (spent < frameBudget) std::this_thread::sleep_for(std::chrono::duration<double>(frameBudget - spent));
        }
    }
    Shutdown();
    return 0;
}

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
    _shutDown = true;
    Quitting();
    _scene.Quit();
}

}  // namespace engine
