/*
 * Checks that adding the analytics controller to a scene hands the player id to GameAnalytics as
 * text, initialises that SDK and leaves an ActivateApp call as the last one recorded for Facebook.
 */
#include <gtest/gtest.h>

#include "app/analytics_setup.h"
#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/player_prefs.h"
#include "src/kit/analytics/facebook_sdk.h"
#include "src/kit/analytics/game_analytics_sdk.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/analytics/tal_analytics_gm_link.h"
#include "src/kit/analytics/tal_facebook_controller.h"
#include "src/kit/gm/tal_gm.h"
#include "tests/support/test_app.h"

namespace {

// The start-up wiring: the controller's GameAnalytics identity comes from the real client.
TEST(AnalyticsSetup, ControllerUsesTheClientsPlayerIdAndTheBridgeActivates) {
    testing_support::TempDir dir;
    // The player id and the SDK records are static, so state is reset before the test and again
    // after it.
    engine::ResetProcessState();
    ASSERT_TRUE(engine::PlayerPrefs::Open(dir.Str()));
    ASSERT_TRUE(engine::AnalyticsService::Open(dir.Str()));
    {
        engine::Application app(testing_support::HeadlessTestConfig());
        // The client counts as initialised once it holds a player id.
        crayon::TalGm::PlayerId = 4242;
        // The player id has to be set by now, because the expectations follow at once without a
        // frame being stepped.
        crayon::AddAnalyticsController(app.GetScene());
        EXPECT_EQ(crayon::GameAnalyticsSdk::CustomId(), "4242");
        EXPECT_TRUE(crayon::GameAnalyticsSdk::IsInitialized());
        EXPECT_EQ(crayon::FacebookSdk::Calls().back(),
                  crayon::FacebookSdk::Call{crayon::FacebookSdk::Call::Kind::ActivateApp});
        EXPECT_NE(app.GetScene().FindObjectOfType<crayon::TalAnalyticsController>(), nullptr);
    }
    // Runs after the inner block has destroyed the application.
    engine::ResetProcessState();
}

}  // namespace
