// The kit's common screens in the game's main scene: the update popup and the tracking and
// consent overlays are registered there and shown by the common UI controller.
#include <memory>

#include <gtest/gtest.h>

#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui_system.h"
#include "src/kit/gm/common_ui_controller.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_idfa_controller.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/views/consent_overlay.h"
#include "src/kit/views/idfa_authorization_overlay.h"
#include "src/kit/views/update_required_popup.h"
#include "tests/app/main_scene_fixture.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// Loads the main scene headless through the shared fixture, starts the common UI controller, then
// raises the kit's static events by hand and looks at which view each manager shows. The order of
// the set-up counts: the process is reset first, the application is made next, and the scene is
// loaded into it before the controller starts.
class MainSceneCommonScreensTest : public testing_main_scene::MainSceneFixture<> {
protected:
    void SetUp() override {
        // False leaves the reachability override unset, so the scene is not forced into its
        // offline state.
        Prepare(false);
        Launch();
        LoadScene();
        CommonUiController::Initialize();
    }
};

TEST_F(MainSceneCommonScreensTest, TheCommonScreensAreRegisteredAndShownOnTheirEvents) {
    OverlayManager* overlays = Nav::Overlay();
    PopupManager* popups = Nav::Popup();
    ASSERT_TRUE(overlays && popups);
    EXPECT_NE(popups->GetDefinition<UpdateRequiredPopup>(), nullptr);
    auto* tracking = overlays->GetDefinition<IDFAAuthorizationOverlay>();
    ASSERT_NE(tracking, nullptr);
    // Looking the overlay up by its content type must lead to the same object as looking it up by
    // its class.
    EXPECT_EQ(overlays->GetOverlayView(CommonContentTypes::IDFAAuthorizationOverlay), tracking);
    EXPECT_EQ(overlays->GetOverlayView(ConsentOverlay::kContentType), overlays->GetDefinition<ConsentOverlay>());

    // No frame is stepped between this event and the check, so the overlay must become active
    // within the call itself.
    TalGmIDFAController::IDFACustomUiAuthorizationInitiated.Invoke(true, true);
    EXPECT_EQ(overlays->ActiveView(), tracking);
    TalGmControllerBase::UpdateRequired.Invoke();
    // The popup may take some frames to appear. The loop stops at the first active view and gives
    // up after 20 frames, in which case the check below fails instead of the test hanging.
    for (int i = 0; i < 20 && !popups->ActiveView(); ++i) app->Step();
    EXPECT_EQ(popups->ActivePopupView(), popups->GetDefinition<UpdateRequiredPopup>());
}

}  // namespace
}  // namespace crayon
