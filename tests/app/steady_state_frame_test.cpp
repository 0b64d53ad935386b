// The game's start-up scene, built as the game builds it, settles into frames that allocate
// nothing: the demo scene, the navigation demo with its main menu and the game-management
// client, headless and offscreen with drawing.
//
// The client is pointed at a service address nothing answers, and the device's route tables
// hold no default route, so it waits for a connection behind the main menu and never sends a
// request: every frame is the same from run to run. The tables are files of the test's own,
// read by the very poll the game runs once a second.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "app/gm_setup.h"
#include "app/navigation_demo.h"
#include "engine/app/application.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/bot/autoplay_bot.h"
#include "src/game/gameplay/bot/crayon_planner.h"
#include "src/game/gameplay/bot/upgrade_choice.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/screens/panels/game_over_panel.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/app/main_scene_fixture.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

constexpr int kMeasuredFrames = 100;
// Long enough for the menu to finish opening and for every pool and buffer to reach its
// working size (in practice the third frame already allocates nothing).
constexpr double kSettleSeconds = 4;

class SteadyStateFrameTest : public ::testing::Test {
protected:
    void Start(engine::AppConfig config) {
        engine::ResetProcessState();
        engine::PlayerPrefs::Open(_data.Str());
        UseRouteTablesWithoutDefaultRoute();
        app = std::make_unique<engine::Application>(config);
        engine::GmSettings settings;
        settings.gmUrl = "https://192.0.2.1:9";
        settings.gameId = 4242;
        // As main.cpp does it.
        BuildDemoScene(app->GetScene());
        AddNavigationDemo(app->GetScene());
        AddGmController(app->GetScene(), settings);
    }

    void TearDown() override {
        engine::HttpClient::Shared().CancelAll();
        app.reset();
        engine::DeviceInfo::SetNetworkSources({});
        engine::ResetProcessState();
    }

    // The local network only, as a machine without a connection has it.
    void UseRouteTablesWithoutDefaultRoute() {
        engine::DeviceInfo::NetworkSources sources;
        sources.ipv4Routes = (_data.Path() / "route").string();
        sources.ipv6Routes = (_data.Path() / "ipv6_route").string();
        std::ofstream(sources.ipv4Routes)
            << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
               "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
        std::ofstream(sources.ipv6Routes)
            << "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
               "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n";
        engine::DeviceInfo::SetNetworkSources(sources);
    }

    // Settles, then counts each of the next frames' allocations on the frame's thread. The
    // measured window (4 s to 6 s of the test clock) holds two connectivity polls (every
    // second) and no stat save (every 15 s); the client sends nothing, so there is no retry
    // and no frame-rate sample. The polls are frames like the others and must not allocate;
    // the stat save does not either while nothing has changed (seen over 32 s, two saves).
    void ExpectSteadyFramesAllocateNothing() {
        app->StepSeconds(kSettleSeconds);
        ASSERT_EQ(TalGm::Status(), InitializationStatus::WaitingToConnectInternet);
        std::vector<long> counts(kMeasuredFrames);
        testing_support::AllocationWatch watch;
        auto probe = std::make_unique<int>(1);
        ASSERT_EQ(watch.Count(), 1) << "the counting operator new is not in use";
        for (int i = 0; i < kMeasuredFrames; ++i) {
            watch.Restart();
            app->Step();
            counts[i] = watch.Count();
        }
        std::ostringstream allocating;
        long total = 0;
        for (int i = 0; i < kMeasuredFrames; ++i) {
            total += counts[i];
            if (counts[i]) allocating << " frame " << i << ": " << counts[i] << ";";
        }
        EXPECT_EQ(total, 0) << "allocating frames (run with CRAYON_TRACE_ALLOCATIONS=1 for backtraces):"
                            << allocating.str();
    }

    testing_support::TempDir _data;
    std::unique_ptr<engine::Application> app;
};

TEST_F(SteadyStateFrameTest, HeadlessFramesAllocateNothing) {
    Start(testing_support::HeadlessTestConfig());
    ExpectSteadyFramesAllocateNothing();
}

TEST_F(SteadyStateFrameTest, DrawnOffscreenFramesAllocateNothing) {
    engine::AppConfig config = testing_support::HeadlessTestConfig();
    config.mode = engine::AppMode::Offscreen;
    config.vsync = false;
    Start(config);
    if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
    ExpectSteadyFramesAllocateNothing();
}

// A level in play, the game's main scene with the bot playing as --autoplay does: once the
// first level has been played through and claimed (every pool and buffer at its working size),
// every frame of the next level from the bot's first touch to the level's end allocates nothing:
// pick-ups joining the stack, blocker hits and their pieces, cutters, dots and the boost, the
// hints, the drags and the level end.
class PlayFramesTest : public testing_main_scene::MainSceneFixture<> {
protected:
    void Play(engine::AppConfig config) {
        Prepare();
        engine::Random::InitState(1);
        Launch(config);
        bot = std::make_unique<AutoplayBot>();
        SteerWithPlanner(*bot);
        bot->AddButtonFinder(&GameOverPanel::FindClaimButton);
        bot->SetUpgradeFinder([this](engine::Vector2& at) { return FindUpgradeToBuy(app->GetScene(), at); });
        completedToken = LevelBehaviour::Completed.Add([this](bool) { ++levelsEnded; });
        LoadScene();
        TalGmControllerBase::SetIsInitialized(true);
    }
    void TearDown() override {
        LevelBehaviour::Completed.Remove(completedToken);
        bot.reset();
        MainSceneFixture::TearDown();
    }

    // Plays to the second level's first touch, then counts the allocations of every frame that
    // begins with the finger down, up to the second level's end.
    void ExpectSecondLevelAllocatesNothing() {
        for (int i = 0; i < 20000 && !(bot->LevelsStarted() >= 2 && bot->IsHolding()); ++i) app->Step();
        ASSERT_EQ(bot->LevelsStarted(), 2) << "the bot did not come to the second level";
        ASSERT_EQ(levelsEnded, 1);
        testing_support::AllocationWatch watch;
        auto probe = std::make_unique<int>(1);
        ASSERT_EQ(watch.Count(), 1) << "the counting operator new is not in use";
        std::ostringstream allocating;
        long total = 0;
        int measured = 0;
        for (int frame = 0; frame < 6000 && levelsEnded == 1; ++frame) {
            const bool holding = bot->IsHolding();
            watch.Restart();
            app->Step();
            if (!holding) continue;
            ++measured;
            total += watch.Count();
            if (watch.Count()) allocating << " frame " << frame << ": " << watch.Count() << ";";
        }
        EXPECT_EQ(levelsEnded, 2) << "the second level did not end";
        EXPECT_GT(measured, 500) << "too few frames of play";
        EXPECT_EQ(total, 0) << "allocating frames of play (run with CRAYON_TRACE_ALLOCATIONS=1 for backtraces):"
                            << allocating.str();
    }

    std::unique_ptr<AutoplayBot> bot;
    int levelsEnded = 0;
    engine::EventToken completedToken;
};

TEST_F(PlayFramesTest, HeadlessPlayAllocatesNothing) {
    Play(testing_support::HeadlessTestConfig());
    ExpectSecondLevelAllocatesNothing();
}

// Memory stays flat from level to level: a level in play holds no description of itself or of
// the level before, while the prefabs the levels share stay loaded.
TEST_F(PlayFramesTest, ALevelInPlayHoldsNoLevelDescription) {
    Play(testing_support::HeadlessTestConfig());
    for (int i = 0; i < 20000 && !(bot->LevelsStarted() >= 2 && bot->IsHolding()); ++i) app->Step();
    ASSERT_EQ(bot->LevelsStarted(), 2);
    EXPECT_FALSE(engine::Resources::IsLoaded("Levels/Level_1"));
    EXPECT_FALSE(engine::Resources::IsLoaded("Levels/Level_2"));
    EXPECT_TRUE(engine::Resources::IsLoaded("Prefabs/Crayon"));
}

TEST_F(PlayFramesTest, DrawnPlayAllocatesNothing) {
    // Text is rasterised at the pixel size it is shown at: growing and shrinking labels bring
    // new glyphs into the atlas in play.
    Play(testing_support::OffscreenTestConfig(360, 640));
    if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
    ExpectSecondLevelAllocatesNothing();
}

}  // namespace
}  // namespace crayon
