// The game-management client as the application assembles it (the lifecycle object with the
// common screens, the analytics controller and the navigation scene), against the stand-in
// service over real TLS.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/analytics_setup.h"
#include "app/gm_setup.h"
#include "engine/core/process_state.h"
#include "engine/platform/analytics_service.h"
#include "engine/ui/ui_system.h"
#include "src/kit/analytics/facebook_sdk.h"
#include "src/kit/analytics/game_analytics_sdk.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/analytics/tal_analytics_gm_link.h"
#include "src/kit/analytics/tal_facebook_controller.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/views/navigation_scene.h"
#include "src/kit/views/tal_button.h"
#include "src/kit/views/update_required_popup.h"
#include "tests/kit/gm/gm_fixture.h"
#include "tests/support/url_opener.h"

namespace {

using crayon::TalGm;
using crayon::TalGmControllerBase;

// Adds the engine's analytics, opened on the test's data folder, to the game-management fixture.
// Events can then be counted both in the engine's file and in the analytics SDK's list.
class ClientWiringTest : public gm_test::GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        ASSERT_TRUE(engine::AnalyticsService::Open(_data.Str()));
    }
    // The analytics side of a restart: its statics go, the stored preferences stay.
    static void ResetAnalytics() {
        // Called between RestartClient() and the next Launch(). It empties the SDK's event list
        // but leaves the engine's file, so afterwards DesignEvents() counts the new launch alone
        // while EngineEvents() counts over both.
        crayon::TalAnalyticsController::ResetForTests();
        crayon::TalAnalyticsGmLink::Reset();
        crayon::TalFacebookController::ResetForTests();
        crayon::GameAnalyticsSdk::ResetForTests();
        crayon::FacebookSdk::ResetForTests();
    }
    // The client's part of the application's start-up.
    void Launch() {
        // The settings are taken from GmSettings::Current() at this moment, so the tests start the
        // service first.
        crayon::AddGmController(app->GetScene(), engine::GmSettings::Current());
        crayon::AddAnalyticsController(app->GetScene());
    }
    void WaitReady() {
        // Both flags are needed: the controller's alone would also accept an offline start. A
        // failed ASSERT_TRUE leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(StepUntil([] { return TalGm::IsInitialized() && TalGmControllerBase::IsInitialized(); }));
        app->StepFrames(3);
    }
    // How often the engine's analytics file holds the event.
    size_t EngineEvents(const std::string& name) const {
        // Searches the text of each line without parsing it, so it depends on the file having no
        // space after the colon. The closing quote keeps longer names that begin the same way from
        // counting, and a file that cannot be opened gives 0.
        size_t count = 0;
        std::ifstream in(_data.Path() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            if (line.find("\"name\":\"" + name + "\"") != std::string::npos) ++count;
        return count;
    }
    size_t DesignEvents(const std::string& id) const {
        size_t count = 0;
        for (const std::string& e : crayon::GameAnalyticsSdk::DesignEvents())
            if (e == id) ++count;
        return count;
    }
};

TEST_F(ClientWiringTest, FirstOpenIsReportedOncePerInstallation) {
    StartDevServer();
    Launch();
    WaitReady();
    EXPECT_EQ(EngineEvents("FirstOpen"), 1u);
    EXPECT_EQ(DesignEvents("FirstOpen"), 1u);
    // The analytics user is named by the player id, so it can be checked only after the handshake
    // has supplied one.
    EXPECT_EQ(crayon::GameAnalyticsSdk::CustomId(), std::to_string(TalGm::PlayerId));

    RestartClient();
    ResetAnalytics();
    Launch();
    WaitReady();
    // Shows that the stored state outlived the restart; without it the second launch would look
    // like a new installation.
    EXPECT_FALSE(TalGm::Config()->IsFirstSession());
    // The 1 is the first launch's line still in the file, and the 0 below comes from the list that
    // was emptied. Together they mean that the second launch reported nothing.
    EXPECT_EQ(EngineEvents("FirstOpen"), 1u);
    EXPECT_EQ(DesignEvents("FirstOpen"), 0u);
}

TEST_F(ClientWiringTest, AnUpdateRequiredByTheServiceOpensTheGamesStorePage) {
    // 1.5 is lower than the minimum of 2.0 that the service sends below, which is what makes the
    // update required.
    crayon::TalGmConfig::SetApplicationVersionForTests("1.5");
    StartDevServer([](gmdev::DevServerConfig& c) {
        // Starts from the default settings, so the answer differs from a normal one only in the
        // two fields set here.
        nlohmann::json settings = nlohmann::json::parse(gmdev::DevServer::DefaultGameSettingsJson());
        settings["minClientVersion"] = 2.0;
        settings["appStoreId"] = "987654";
        c.gameSettingsJson = settings.dump();
    });
    testing_support::RecordingUrlOpener opener;
    engine::UiSystem::Instance().SetScreen(720, 1280);
    // Loaded before Launch(), so the popup manager is already there when the service's answer asks
    // for the update popup.
    crayon::NavigationScene nav = crayon::LoadNavigationScene(app->GetScene());
    ASSERT_NE(nav.popups, nullptr);
    Launch();
    WaitReady();
    ASSERT_TRUE(StepUntil([&] { return nav.popups->ActivePopupView() == nav.views.updateRequiredPopup; }));
    app->StepSeconds(0.4);
    // The button is found by its object name, so renaming that child of the popup breaks this
    // lookup.
    auto* ok = nav.views.updateRequiredPopup->GetTransform()
                   .Find("OkButton")
                   ->GetGameObject()
                   .GetComponent<crayon::TalButton>();
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->Press());
    // This platform has no Google Play: the App Store's address of the id the service sent.
    EXPECT_EQ(opener.WaitForUrl(), "https://apps.apple.com/app/id987654");
}

}  // namespace
