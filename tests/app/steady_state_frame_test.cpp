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
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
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

}  // namespace
}  // namespace crayon
