// Offscreen pictures of the finished screens: a panel with the update popup and the dimming
// behind it, the no-internet overlay, the tracking pre-permission overlay and the consent
// overlay. The files are kept for people to look at.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/ui/ui_system.h"
#include "src/kit/gm/idfa_authorization_overlay_params.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/views/consent_overlay.h"
#include "src/kit/views/navigation_scene.h"
#include "src/kit/views/update_required_popup.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

struct Rgb {
    int r, g, b;
};

class TemplateScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        engine::AppConfig config = testing_support::OffscreenTestConfig(540, 960);
        app = std::make_unique<engine::Application>(config);
        if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
        nav = LoadNavigationScene(app->GetScene());
        app->Step();
        nav.panels->Open(CommonContentTypes::MainMenuPanel);
    }
    void TearDown() override {
        app.reset();
        engine::ResetProcessState();
    }
    void Capture(const char* file) {
        ASSERT_TRUE(app->CaptureFrame(rgba, width, height));
        ASSERT_TRUE(app->SaveScreenshot((testing_support::TestOutputDir() / file).string()));
    }
    // x, y from the bottom-left.
    Rgb At(int x, int y) const {
        size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    static int Brightness(Rgb c) { return c.r + c.g + c.b; }

    std::unique_ptr<engine::Application> app;
    NavigationScene nav;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

TEST_F(TemplateScreenshotTest, PanelWithTheUpdatePopupAndTheDimmingBehindIt) {
    app->StepSeconds(0.1);
    Capture("navigation_main_menu.png");
    const Rgb headerBefore = At(width / 2, height - 20);
    const Rgb backgroundBefore = At(20, height / 3);

    nav.popups->Register(CommonContentTypes::UpdateRequiredPopup);
    app->StepSeconds(0.6);
    ASSERT_EQ(nav.popups->ActivePopupView(), nav.views.updateRequiredPopup);
    Capture("navigation_update_popup.png");
    // The panel shows dimmed around the popup; the popup's card is white in the middle.
    EXPECT_LT(Brightness(At(width / 2, height - 20)), Brightness(headerBefore) / 2);
    EXPECT_LT(Brightness(At(20, height / 3)), Brightness(backgroundBefore) / 2);
    const Rgb card = At(width / 2, height / 2 - 40);
    EXPECT_GT(Brightness(card), 700) << card.r << "," << card.g << "," << card.b;
}

TEST_F(TemplateScreenshotTest, NoInternetOverlay) {
    InternetConnectionController::SetHasConnection(false);
    nav.overlays->Open(CommonContentTypes::NoInternetOverlay);
    app->StepSeconds(0.6);
    Capture("navigation_no_internet.png");
    const Rgb card = At(width / 2, height / 2 - 130);
    EXPECT_GT(Brightness(card), 650) << card.r << "," << card.g << "," << card.b;
    // The outside is dimmed.
    EXPECT_LT(Brightness(At(10, 10)), 300);
    // The status line below the message is tinted red.
    const Rgb status = At(width / 2 - 130, height / 2 - 150);
    EXPECT_GT(status.r, status.b);
}

TEST_F(TemplateScreenshotTest, TrackingPrePermissionOverlay) {
    nav.overlays->Open(std::make_shared<IDFAAuthorizationOverlayParams>(true, true));
    app->StepSeconds(1.2);  // the glow has faded out and back in
    Capture("navigation_idfa_authorization.png");
}

TEST_F(TemplateScreenshotTest, ConsentOverlay) {
    nav.overlays->Open(ConsentOverlay::kContentType);
    app->StepSeconds(0.6);
    Capture("navigation_consent.png");
}

}  // namespace
}  // namespace crayon
