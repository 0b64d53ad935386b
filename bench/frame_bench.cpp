#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/demo_scene.h"
#include "app/gm_setup.h"
#include "app/navigation_demo.h"
#include "engine/app/application.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui_system.h"
#include "src/gameplay/models/player_stats.h"
#include "src/gm/gm_screen.h"
#include "src/gm/tal_gm.h"
#include "src/gm/tal_gm_controller.h"
#include "src/navigation/nav.h"
#include "src/utils/connectivity/internet_connection_controller.h"
#include "src/utils/coroutine/coroutine_controller.h"

namespace {

// The game's start-up scene as main.cpp builds it (the demo scene, the navigation demo's main
// menu over it, the game-management client), on the test clock, settled for a second. The
// client waits for a network route that the device does not report, so it sends nothing and
// every frame costs the same. Everything process-wide is put back when it goes away.
class StartupScene {
public:
    explicit StartupScene(engine::AppMode mode) {
        std::random_device rd;
        _dataDir = std::filesystem::temp_directory_path() / ("crayon-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(_dataDir);
        engine::UiSystem::Instance().Reset();
        crayon::Nav::Reset();
        engine::PlayerPrefs::Open(_dataDir.string());
        engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
        engine::AppConfig config;
        config.mode = mode;
        config.testClock = true;
        config.vsync = false;
        config.width = 720;
        config.height = 1280;
        app = std::make_unique<engine::Application>(config);
        engine::GmSettings settings;
        settings.gmUrl = "https://127.0.0.1:9";
        settings.gameId = 4242;
        crayon::BuildDemoScene(app->GetScene());
        crayon::AddNavigationDemo(app->GetScene());
        crayon::AddGmController(app->GetScene(), settings);
        if (mode == engine::AppMode::Headless || app->IsDrawing()) app->StepSeconds(1);
    }
    ~StartupScene() {
        engine::HttpClient::Shared().CancelAll();
        app.reset();
        crayon::PlayerStats::Reset();
        crayon::CoroutineController::ForgetAll();
        crayon::TalGmControllerBase::ResetForTests();
        crayon::TalGm::ResetForTests();
        crayon::InternetConnectionController::ResetForTests();
        crayon::GmScreen::ResetForTests();
        crayon::Nav::Reset();
        engine::UiSystem::Instance().Reset();
        engine::DeviceInfo::SetReachabilityOverride(std::nullopt);
        engine::PlayerPrefs::ResetForTests();
        engine::GmSettings::SetCurrent(engine::GmSettings());
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }

    std::unique_ptr<engine::Application> app;

private:
    std::filesystem::path _dataDir;
};

// One whole frame of the game's logic without drawing: every behaviour, routine, tween and the
// event system.
void BM_StartupFrameHeadless(benchmark::State& state) {
    StartupScene scene(engine::AppMode::Headless);
    for (auto _ : state) scene.app->Step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartupFrameHeadless)->Unit(benchmark::kMicrosecond);

// One whole frame drawn offscreen at 720x1280 (the UI rebuilt and drawn over the scene, swap
// included), waiting for the GL to finish so the time is what the frame really costs.
void BM_StartupFrameOffscreen720x1280(benchmark::State& state) {
    StartupScene scene(engine::AppMode::Offscreen);
    if (!scene.app->IsDrawing()) {
        state.SkipWithError(scene.app->PlatformError().c_str());
        return;
    }
    for (auto _ : state) {
        scene.app->Step();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StartupFrameOffscreen720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// The UI part of a drawn frame: the draw list of every canvas rebuilt from the laid-out
// elements, as the renderer asks for it before drawing.
void BM_StartupUiDrawList(benchmark::State& state) {
    StartupScene scene(engine::AppMode::Headless);
    engine::UiSystem& ui = engine::UiSystem::Instance();
    for (auto _ : state) {
        ui.BuildDrawList();
        benchmark::DoNotOptimize(ui.GetDrawList());
    }
}
BENCHMARK(BM_StartupUiDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
