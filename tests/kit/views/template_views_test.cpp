// The kit's template views in the navigation scene that the game loads: registration, the
// press-scaling button driven by real pointer input, the no-internet overlay following the
// connection, the update popup's OK button, and offscreen pictures of the finished screens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/navigation/blacken_manager.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/utils/log/tal_log.h"
#include "src/kit/views/ad_content_types.h"
#include "src/kit/views/ads_not_ready_overlay.h"
#include "src/kit/views/loading_overlay.h"
#include "src/kit/views/navigation_scene.h"
#include "src/kit/views/no_internet_overlay.h"
#include "src/kit/views/tal_button.h"
#include "src/kit/views/update_required_popup.h"
#include "tests/support/test_app.h"
#include "tests/support/url_opener.h"

namespace crayon {
namespace {

// Runs the loaded navigation scene headless and steps it frame by frame, so animations and queued
// openings advance only when a test asks for it. Tests act through the managers, the connection
// state or scripted pointer input, then read the outcome from the views, the event counters and
// the log capture. The button fixture further down builds on this one and adds its own canvas
// above the scene.
class TemplateViewsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(testing_support::HeadlessTestConfig()); }
    void Start(engine::AppConfig config) {
        engine::ResetProcessState();
        // Set after the reset and before the application exists, so that kit messages from the
        // scene load reach the capture too.
        TalLog::IsDebugModeOn = true;
        app = std::make_unique<engine::Application>(config);
        // Gives the UI the size of the configuration, on which pointer positions such as kCentre
        // are based.
        engine::UiSystem::Instance().SetScreen(config.width, config.height);
        nav = LoadNavigationScene(app->GetScene());
        app->Step();
    }
    void TearDown() override {
        // The script is dropped before the application and the process-wide state.
        script.reset();
        app.reset();
        engine::ResetProcessState();
    }
    // Steps until the condition holds or maxFrames have run. The condition is tested before each
    // step, so one that is already true costs no frame, and once more at the end, so one that
    // becomes true in the last frame still counts.
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames = 300) {
        for (int i = 0; i < maxFrames && !pred(); ++i) app->Step();
        return pred();
    }
    // Gives the content type of the open overlay, or an empty string when none is open.
    std::string ActiveOverlay() const {
        return nav.overlays->ActiveView() ? nav.overlays->ActiveView()->ContentType : "";
    }

    std::unique_ptr<engine::Application> app;
    std::unique_ptr<engine::ScriptedInput> script;
    NavigationScene nav;
    engine::LogCapture log;
};

TEST_F(TemplateViewsTest, EveryTemplateViewIsRegisteredSwitchedOffUnderItsType) {
    EXPECT_EQ(nav.popups->GetPopupView(CommonContentTypes::UpdateRequiredPopup), nav.views.updateRequiredPopup);
    EXPECT_EQ(nav.overlays->GetOverlayView(CommonContentTypes::LoadingOverlay), nav.views.loadingOverlay);
    EXPECT_EQ(nav.overlays->GetOverlayView(CommonContentTypes::NoInternetOverlay), nav.views.noInternetOverlay);
    EXPECT_EQ(nav.overlays->GetOverlayView(AdContentTypes::AdsNotReadyOverlay), nav.views.adsNotReadyOverlay);
    EXPECT_EQ(nav.overlays->GetDefinition<NoInternetOverlay>(), nav.views.noInternetOverlay);
    // A registered view does not carry its type before it is opened; until then the type is known
    // only as the manager's key.
    EXPECT_EQ(nav.panels->GetPanelView(CommonContentTypes::MainMenuPanel)->ContentType, "");
    for (ContentBase* view :
         {static_cast<ContentBase*>(nav.views.updateRequiredPopup), static_cast<ContentBase*>(nav.views.loadingOverlay),
          static_cast<ContentBase*>(nav.views.noInternetOverlay),
          static_cast<ContentBase*>(nav.views.adsNotReadyOverlay)})
        EXPECT_FALSE(view->GetGameObject().ActiveSelf()) << view->GetGameObject().GetName();
    EXPECT_EQ(Nav::Panel(), nav.panels);
    EXPECT_FALSE(log.Contains(engine::LogType::Error, ""));
}

TEST_F(TemplateViewsTest, NoInternetOverlayClosesItselfOnceWhenTheConnectionReturns) {
    InternetConnectionController::SetHasConnection(false);
    int closed = 0;
    // Counts closings, because the final state alone would not show a second one.
    nav.overlays->Closed.Add([&](const std::string&) { ++closed; });
    nav.overlays->Open(CommonContentTypes::NoInternetOverlay);
    app->StepSeconds(0.4);
    // The connection returns twice without a frame in between, and the overlay may answer only
    // once.
    InternetConnectionController::SetHasConnection(true);
    InternetConnectionController::SetHasConnection(false);
    InternetConnectionController::SetHasConnection(true);
    ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(nav.views.noInternetOverlay->GetGameObject().ActiveSelf());
    // Closed, it no longer listens.
    nav.overlays->Open(CommonContentTypes::LoadingOverlay);
    // A listener left behind would react to this return of the connection; the loading overlay
    // staying open shows that there is none.
    InternetConnectionController::SetHasConnection(false);
    InternetConnectionController::SetHasConnection(true);
    app->StepSeconds(0.4);
    EXPECT_EQ(ActiveOverlay(), CommonContentTypes::LoadingOverlay);
}

TEST_F(TemplateViewsTest, NoInternetOverlayIgnoresALossWhileShown) {
    InternetConnectionController::SetHasConnection(false);
    nav.overlays->Open(CommonContentTypes::NoInternetOverlay);
    // Raised directly because the stored state is already offline, so the overlay is certain to be
    // told of a loss while it is open.
    InternetConnectionController::StatusChanged.Invoke(false);
    app->StepSeconds(0.5);
    EXPECT_EQ(ActiveOverlay(), CommonContentTypes::NoInternetOverlay);
}

TEST_F(TemplateViewsTest, NoInternetOverlayOpenedWhileOnlineClosesAtOnce) {
    InternetConnectionController::SetHasConnection(true);
    int opened = 0, closed = 0;
    nav.overlays->Opened.Add([&](const std::string&) { ++opened; });
    nav.overlays->Closed.Add([&](const std::string&) { ++closed; });
    nav.overlays->Open(CommonContentTypes::NoInternetOverlay);
    // Checked without stepping a frame: the overlay has opened and closed again within the Open
    // call.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ActiveOverlay(), "");
    EXPECT_FALSE(nav.views.noInternetOverlay->GetGameObject().ActiveSelf());
    // The dimming must not stay behind once the view is gone.
    EXPECT_FALSE(nav.blacken->_backgroundObject->GetGameObject().ActiveSelf());
    // No opening animation finishes later over the closed view, and it no longer listens.
    app->StepSeconds(0.5);
    InternetConnectionController::SetHasConnection(false);
    InternetConnectionController::SetHasConnection(true);
    // Opened is not reported for a view that closed during its own opening, although Closed is.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(nav.views.noInternetOverlay->GetGameObject().ActiveSelf());
    // Another overlay opens as usual afterwards.
    EXPECT_NE(nav.overlays->Open(CommonContentTypes::LoadingOverlay), nullptr);
    EXPECT_EQ(ActiveOverlay(), CommonContentTypes::LoadingOverlay);
}

TEST_F(TemplateViewsTest, UpdatePopupOkOpensTheStorePageAndStays) {
    // Must exist before the press, so that the address is recorded when OK asks for it.
    testing_support::RecordingUrlOpener opener;
    // This id becomes the last part of the expected address, "id1234567".
    TalGm::GameSettings.appStoreId = "1234567";
    nav.panels->Open(CommonContentTypes::MainMenuPanel);
    nav.popups->Register(CommonContentTypes::UpdateRequiredPopup, NavigationType::Stack);
    // Register does not promise an open popup on return, so frames run until it is the active one.
    ASSERT_TRUE(StepUntil([&] { return nav.popups->ActivePopupView() == nav.views.updateRequiredPopup; }));
    app->StepSeconds(0.4);
    auto* ok =
        nav.views.updateRequiredPopup->GetTransform().Find("OkButton")->GetGameObject().GetComponent<TalButton>();
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->Press());
    // This platform has no Google Play: the App Store's address of the game.
    EXPECT_EQ(opener.WaitForUrl(), "https://apps.apple.com/app/id1234567");
    // OK leads to the store but does not dismiss the popup. Half a second gives a closing enough
    // time to show, and the dimming must still be on as well.
    app->StepSeconds(0.5);
    EXPECT_EQ(nav.popups->ActivePopupView(), nav.views.updateRequiredPopup);
    EXPECT_TRUE(nav.blacken->_backgroundObject->GetGameObject().ActiveSelf());
}

TEST_F(TemplateViewsTest, AdsNotReadyOkClosesTheOverlay) {
    nav.overlays->Open(AdContentTypes::AdsNotReadyOverlay);
    app->StepSeconds(0.4);
    // Pressing the close button only starts the closing, so the test then steps until no overlay
    // is active.
    ASSERT_TRUE(nav.views.adsNotReadyOverlay->CloseButton->Press());
    ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }));
}

// The press-scaling button under real pointer input.
class TalButtonTest : public TemplateViewsTest {
protected:
    void SetUp() override {
        // The base fixture has to run first, because the canvas and the button are created in its
        // application's scene.
        TemplateViewsTest::SetUp();
        script = std::make_unique<engine::ScriptedInput>();
        // Order 50 lies above the scene's own canvases, which end at 20, so none of them covers
        // the button.
        engine::Canvas& canvas = engine::UiBuilder::CreateCanvas(app->GetScene(), "TestCanvas", 50);
        engine::GameObject& go =
            engine::UiBuilder::CreateElement(app->GetScene(), "Button", canvas.GetTransform(), {0, 0}, {400, 200});
        go.AddComponent<engine::Image>();
        button = &go.AddComponent<TalButton>();
        button->AddClickListener([this] { ++clicks; });
        app->Step();
        // Restarted last, so that event times such as 0.1 count from here and not from before the
        // setup frame.
        script->Restart();
    }
    float Scale() const { return button->GetTransform().GetLocalScale().x; }
    // Runs the script to its end and then 0.3 seconds more, so that the scaling can settle before
    // it is measured.
    void Play() {
        while (!script->Finished()) app->Step();
        app->StepSeconds(0.3);
    }

    TalButton* button = nullptr;
    int clicks = 0;
    const engine::Vector2 kCentre{360, 640};  // the middle of the 720 x 1280 test screen
};

TEST_F(TalButtonTest, PressShrinksAndReleaseOverTheButtonClicks) {
    // The loop stops at 0.45 seconds, between the press at 0.1 and the release at 0.5, to look at
    // the button while it is held.
    script->Press(0.1, kCentre).Release(0.5);
    while (engine::Time::GetClock().Now() < script->StartTime() + 0.45) app->Step();
    EXPECT_TRUE(button->isPressed);
    EXPECT_TRUE(button->isTargeted);
    // Held down, the button rests at nine tenths of its size.
    EXPECT_NEAR(Scale(), 0.9f, 1e-4f);
    // The press alone is no click; it is counted only after the release.
    EXPECT_EQ(clicks, 0);
    Play();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed);
    EXPECT_NEAR(Scale(), 1.f, 1e-4f);
}

TEST_F(TalButtonTest, LeavingBeforeReleaseGrowsBackWithoutAClick) {
    // The pointer moves 560 units from the centre, far outside a button 200 high, and lets go
    // there.
    script->Press(0.1, kCentre).MoveTo(0.4, {360, 1200}).Release(0.6);
    while (engine::Time::GetClock().Now() < script->StartTime() + 0.35) app->Step();
    // Measured 0.25 seconds after the press and before the pointer leaves at 0.4. This proves that
    // the button had shrunk, so the full size at the end is a real return.
    EXPECT_LT(Scale(), 0.95f);
    Play();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isTargeted);
    EXPECT_NEAR(Scale(), 1.f, 1e-4f);
}

TEST_F(TalButtonTest, NotInteractableNeitherShrinksNorClicks) {
    button->SetInteractable(false);
    script->Tap(0.1, kCentre, 0, 0.3);
    while (engine::Time::GetClock().Now() < script->StartTime() + 0.3) app->Step();
    // The tap began 0.2 seconds earlier, so a button that responds would be visibly smaller by
    // now.
    EXPECT_NEAR(Scale(), 1.f, 1e-4f);
    Play();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed);
}

}  // namespace

}  // namespace crayon
