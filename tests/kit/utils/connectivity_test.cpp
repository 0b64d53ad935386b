// The connectivity watch: polled once a second of real time from the engine's reachability.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/platform/device_info.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/support/test_app.h"

namespace {

using crayon::InternetConnectionController;
using engine::NetworkReachability;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the connectivity watch against a reachability value the tests set and an application whose
// time they step. Reach changes what the engine reports, stepping lets the polling routine notice
// it, and both events write into one list, so a comparison checks their order as well as their
// values. Each test starts offline, because SetUp forces that before Initialize can read the
// state.
class ConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DeviceInfo::SetReachabilityOverride(NetworkReachability::NotReachable);
        InternetConnectionController::StatusChanged.Add(
            [this](bool b) { events.push_back(b ? "status(true)" : "status(false)"); });
        InternetConnectionController::ConnectionSourceChanged.Add(
            [this](bool b) { events.push_back(b ? "source(true)" : "source(false)"); });
    }
    void TearDown() override {
        // Members outlive TearDown, so the application is destroyed by hand to be gone before the
        // process-wide state is reset.
        app.reset();
        engine::ResetProcessState();
    }
    void Reach(NetworkReachability r) { engine::DeviceInfo::SetReachabilityOverride(r); }

    std::unique_ptr<engine::Application> app =
        std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
    std::vector<std::string> events;
};

TEST_F(ConnectivityTest, OfflineStartWaitsAndTheNetworkComingUpRunsWaitingActionsOnce) {
    InternetConnectionController::Initialize();
    InternetConnectionController::Initialize();  // one polling routine only
    int ran = 0;
    InternetConnectionController::DoAfterConnectionAvailable([&] { ++ran; });
    app->StepSeconds(2);
    EXPECT_FALSE(InternetConnectionController::HasConnection());
    // Being offline at Initialize raises no event, and the waiting action is kept rather than run.
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(ran, 0);

    Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    // Slightly longer than the one-second poll period, so a poll falls inside the step.
    app->StepSeconds(1.05);
    EXPECT_THAT(events, ElementsAre("source(false)", "status(true)"));
    EXPECT_EQ(ran, 1);
    InternetConnectionController::DoAfterConnectionAvailable([&] { ++ran; });
    EXPECT_EQ(ran, 2);  // at once while connected

    // Wi-Fi to mobile data changes the source only; losing it all changes the status too.
    events.clear();
    Reach(NetworkReachability::ReachableViaCarrierDataNetwork);
    app->StepSeconds(1.05);
    EXPECT_THAT(events, ElementsAre("source(true)"));
    Reach(NetworkReachability::NotReachable);
    app->StepSeconds(1.05);
    // Losing the network raises the source event too, ahead of the status event, and it carries
    // true just as it did for mobile data.
    EXPECT_THAT(events, ElementsAre("source(true)", "source(true)", "status(false)"));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(crayon::CoroutineController::Coroutines().count("InternetConnectionControllerPollRoutine"), 1u);
}

TEST_F(ConnectivityTest, ConnectedAtInitializeIsConnectedAtOnce) {
    Reach(NetworkReachability::ReachableViaLocalAreaNetwork);
    InternetConnectionController::Initialize();
    EXPECT_TRUE(InternetConnectionController::HasConnection());
    EXPECT_THAT(events, ElementsAre("source(false)", "status(true)"));
    // Setting the value it already has raises nothing, so the count stays at two.
    InternetConnectionController::SetHasConnection(true);
    EXPECT_EQ(events.size(), 2u);
}

}  // namespace
