#include "bench/bench_scenes.h"

#include <fstream>
#include <random>

#include "app/analytics_setup.h"
#include "app/demo_scene.h"
#include "app/gm_setup.h"
#include "app/main_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/bot/autoplay_bot.h"
#include "src/game/gameplay/bot/crayon_planner.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/screens/panels/game_over_panel.h"
#include "src/kit/analytics/facebook_sdk.h"
#include "src/kit/analytics/game_analytics_sdk.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/analytics/tal_analytics_gm_link.h"
#include "src/kit/analytics/tal_facebook_controller.h"
#include "src/kit/gm/common_ui_controller.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller.h"
#include "src/kit/gm/tal_gm_idfa_controller.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace bench {

namespace {

// As main.cpp assembles the game: the client starts offline, and the first level comes up
// behind the crossfade and waits for the first touch.
std::unique_ptr<ScenePlay> BuildMain(engine::Application& app) {
    engine::Random::InitState(1);
    crayon::PlayerData::Instance().Stats = crayon::PlayerData::DefaultStats();
    if (!crayon::LoadMainScene(app.GetScene())) engine::Debug::LogError("[Bench] the main scene did not load");
    engine::GmSettings settings;
    settings.gmUrl = "https://192.0.2.1:9";  // never answered; nothing is sent without a route anyway
    settings.gameId = 4242;
    crayon::AddGmController(app.GetScene(), settings);
    crayon::AddAnalyticsController(app.GetScene());
    return nullptr;
}

// The autoplay bot with the crayon's planner, as main.cpp sets it up for --autoplay: it
// touches, steers, claims the game over panel's reward and goes on to the next level. Frames
// count while it holds the finger down, from its first touch to the level's end.
class AutoplayPlay final : public ScenePlay {
public:
    AutoplayPlay() {
        _bot.SetPlanner([planner = std::make_shared<crayon::CrayonPlanner>()](
                            const crayon::LevelBehaviour& level, const crayon::MovementController& movement) {
            return (*planner)(level, movement);
        });
        _bot.AddButtonFinder(&crayon::GameOverPanel::FindClaimButton);
    }
    bool Measured() const override { return _bot.IsHolding(); }
    bool Settled() const override { return _bot.LevelsStarted() >= 2 && _bot.IsHolding(); }

private:
    crayon::AutoplayBot _bot;
};

std::unique_ptr<ScenePlay> BuildLevel(engine::Application& app) {
    auto play = std::make_unique<AutoplayPlay>();
    BuildMain(app);
    return play;
}

std::unique_ptr<ScenePlay> BuildDemo(engine::Application& app) {
    crayon::BuildDemoScene(app.GetScene());
    return nullptr;
}

// One opaque quad that fills the screen and writes depth, with the depth and colour cleared
// before it, and nothing else.
std::unique_ptr<ScenePlay> BuildLayer(engine::Application& app, std::shared_ptr<engine::Material> material) {
    using namespace engine;
    Scene& scene = app.GetScene();
    GameObject& camera = scene.CreateGameObject("Main Camera");
    camera.SetTag("MainCamera");
    Camera& cam = camera.AddComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    GameObject& layer = scene.CreateGameObject("Layer");
    layer.GetTransform().SetPosition({0, 0, 5});
    layer.AddComponent<MeshRenderer>(Mesh::Quad(40, 40), std::move(material));
    return nullptr;
}

// The floor a frame is measured against: the layer in the plain lit colour.
std::unique_ptr<ScenePlay> BuildFloor(engine::Application& app) {
    using namespace engine;
    return BuildLayer(app, Material::Create(MaterialShader::Lit, Color(0.45f, 0.78f, 0.55f), "Layer"));
}

// The layer in the ground's checker, to set the ground's shading against the floor's.
std::unique_ptr<ScenePlay> BuildGround(engine::Application& app) {
    using namespace engine;
    auto material = Material::Create(MaterialShader::Checker, Color(0.45f, 0.78f, 0.55f), "Layer");
    material->checkerColor = Color(0.42f, 0.74f, 0.52f);
    material->checkerSize = 4;
    return BuildLayer(app, std::move(material));
}

}  // namespace

const std::vector<BenchScene>& Scenes() {
    static const std::vector<BenchScene> scenes = {
        // Settled into the crayon's fourth second on the track of the second level: its trail at
        // full length, its pools in use. 5000 drawn frames are 100 s of play, the rest of that
        // level and the next ones (each of the shipped levels today).
        {"level", &BuildLevel, 4, 5000},
        {"main", &BuildMain, 4},
        {"demo", &BuildDemo, 1},
        {"floor", &BuildFloor, 0.2, 600},
        {"ground", &BuildGround, 0.2, 600},
    };
    return scenes;
}

BenchApp::BenchApp(const BenchScene& scene, engine::AppMode mode, bool testClock) {
    std::random_device rd;
    _dataDir = std::filesystem::temp_directory_path() / ("crayon-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(_dataDir);
    engine::UiSystem::Instance().Reset();
    crayon::Nav::Reset();
    engine::PlayerPrefs::Open(_dataDir.string());
    engine::AnalyticsService::Open(_dataDir.string());
    // The local network only, as a machine without a connection has it.
    engine::DeviceInfo::NetworkSources sources;
    sources.ipv4Routes = (_dataDir / "route").string();
    sources.ipv6Routes = (_dataDir / "ipv6_route").string();
    std::ofstream(sources.ipv4Routes)
        << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
           "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    std::ofstream(sources.ipv6Routes)
        << "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
           "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n";
    engine::DeviceInfo::SetNetworkSources(sources);

    engine::AppConfig config;
    config.mode = mode;
    config.testClock = testClock;
    config.vsync = false;
    config.width = 720;
    config.height = 1280;
    _app = std::make_unique<engine::Application>(config);
    _play = scene.build(*_app);
    if (mode == engine::AppMode::Headless || _app->IsDrawing()) {
        // Ten minutes of play at most.
        for (int i = 0; i < 30000 && _play && !_play->Settled() && !_app->QuitRequested(); ++i) _app->Step();
        _app->StepSeconds(scene.settleSeconds);
    }
}

BenchApp::~BenchApp() {
    engine::HttpClient::Shared().CancelAll();
    _play.reset();  // the bot lets go of the input before the application goes
    _app.reset();
    crayon::PlayerStats::Reset();
    crayon::CoroutineController::ForgetAll();
    crayon::TalGmControllerBase::ResetForTests();
    crayon::TalGm::ResetForTests();
    crayon::TalGmIDFAController::ResetForTests();
    crayon::CommonUiController::ResetForTests();
    crayon::InputController::IsPressed = false;
    crayon::InternetConnectionController::ResetForTests();
    crayon::GmScreen::ResetForTests();
    crayon::TalAnalyticsController::ResetForTests();
    crayon::TalAnalyticsGmLink::Reset();
    crayon::TalFacebookController::ResetForTests();
    crayon::GameAnalyticsSdk::ResetForTests();
    crayon::FacebookSdk::ResetForTests();
    crayon::Nav::Reset();
    engine::UiSystem::Instance().Reset();
    engine::DeviceInfo::SetNetworkSources({});
    engine::AnalyticsService::ResetForTests();
    engine::PlayerPrefs::ResetForTests();
    engine::GmSettings::SetCurrent(engine::GmSettings());
    std::error_code ec;
    std::filesystem::remove_all(_dataDir, ec);
}

std::string BenchApp::SkipReason() const {
    if (_app->Config().mode == engine::AppMode::Headless || _app->IsDrawing()) return {};
    return "no GL: " + _app->PlatformError();
}

}  // namespace bench
