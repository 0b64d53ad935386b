// The navigation scene as content: every kit component keeps its fields through a write and a
// read, the scene asset loads cleanly with every view registered under its content type, and its
// offscreen pictures match the reference pictures of the screens' intended look.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/assets/json_fields.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/ui/ui_system.h"
#include "src/kit/gm/idfa_authorization_overlay_params.h"
#include "src/kit/gm/tal_gm_controller.h"
#include "src/kit/navigation/blacken_manager.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/views/ad_content_types.h"
#include "src/kit/views/ads_not_ready_overlay.h"
#include "src/kit/views/consent_overlay.h"
#include "src/kit/views/idfa_authorization_overlay.h"
#include "src/kit/views/loading_overlay.h"
#include "src/kit/views/navigation_scene.h"
#include "src/kit/views/no_internet_overlay.h"
#include "src/kit/views/register_kit_components.h"
#include "src/kit/views/update_required_popup.h"
#include "tests/engine/assets/round_trip.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// The names are looked up first because a type that was never registered would go unnoticed by a
// check that covers registered types only.
TEST(KitComponentsTest, EveryRegisteredTypeKeepsItsFieldsThroughWriteAndRead) {
    RegisterKitComponents();
    for (const char* name : {"PanelManager", "PopupManager", "OverlayManager", "BlackenManager", "Nav", "TalButton",
                             "UpdateRequiredPopup", "NoInternetOverlay", "IDFAAuthorizationOverlay", "ConsentOverlay",
                             "TextShadow", "TalGmController", "Image", "MeshRenderer"})
        EXPECT_TRUE(engine::ComponentRegistry::Find(name)) << name;
    assets_test::ExpectEveryRegisteredTypeRoundTrips();
}

// The key goes in through Configure and the whole written result is searched as text, so it would
// be found under whatever field name or depth it was stored. The two value checks at the end show
// that the writer did record the configured data; without them, an empty result would pass as
// well.
TEST(KitComponentsTest, TheSecretKeyIsNoSerializedField) {
    TalGmController controller;
    GameSettings settings;
    settings.AppStoreId = "123456";
    controller.Configure(77, "the-secret-key", settings);
    engine::JsonFieldWriter writer;
    controller.Fields(writer);
    const std::string text = engine::DumpCompact(writer.Result());
    EXPECT_EQ(text.find("the-secret-key"), std::string::npos) << text;
    EXPECT_EQ(writer.Result()["_gameId"], 77);
    EXPECT_EQ(writer.Result()["_gameSettings"]["AppStoreId"], "123456");
}

// Tests call Start themselves, so they can choose the configuration and set up a log capture
// beforehand. Start clears the process-wide state, builds the application, loads the scene into it
// and runs one frame, after which nav gives access to the managers and views.
class NavigationSceneTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The application goes first, so its objects are no longer there when the process-wide
        // state is reset.
        app.reset();
        engine::ResetProcessState();
    }
    void Start(engine::AppConfig config) {
        // Managers are also reached through static calls such as Nav::Panel(), so leftovers of an
        // earlier test must be gone before a new application exists.
        engine::ResetProcessState();
        app = std::make_unique<engine::Application>(config);
        nav = LoadNavigationScene(app->GetScene());
        app->Step();
    }

    std::unique_ptr<engine::Application> app;
    NavigationScene nav;
};

// Returns the registered content types as a set, so comparisons do not depend on the order of
// registration.
std::set<std::string> KeysOf(ContentManagerBase& manager) {
    std::vector<std::string> keys = manager.Definitions().Keys();
    return {keys.begin(), keys.end()};
}

TEST_F(NavigationSceneTest, LoadsCleanlyWithEveryViewRegisteredUnderItsType) {
    // Created before Start so that it also catches what is logged while the application is built,
    // the scene loads and the first frame runs.
    engine::LogCapture log;
    Start(testing_support::HeadlessTestConfig());
    // Info lines are allowed; a warning or an error fails the test and shows its text.
    for (const auto& line : log.Lines())
        EXPECT_NE(line.type == engine::LogType::Error || line.type == engine::LogType::Warning, true) << line.text;
    ASSERT_TRUE(nav.root && nav.panels && nav.popups && nav.overlays && nav.blacken);
    EXPECT_EQ(nav.root->GetName(), "Navigation");
    // The rising orders 0, 10 and 20 stack the layers: popups over panels, overlays over popups.
    EXPECT_EQ(nav.panelCanvas->GetSortingOrder(), 0);
    EXPECT_EQ(nav.popupCanvas->GetSortingOrder(), 10);
    EXPECT_EQ(nav.overlayCanvas->GetSortingOrder(), 20);
    // The static accessors must lead to the managers of this very scene.
    EXPECT_EQ(Nav::Panel(), nav.panels);
    EXPECT_EQ(Nav::Popup(), nav.popups);
    EXPECT_EQ(Nav::Overlay(), nav.overlays);

    using Types = std::set<std::string>;
    // Whole sets are compared, so a surplus registration fails just as a missing one does.
    EXPECT_EQ(KeysOf(*nav.panels), (Types{CommonContentTypes::MainMenuPanel, DemoContentTypes::SettingsPanel}));
    EXPECT_EQ(KeysOf(*nav.popups), (Types{CommonContentTypes::UpdateRequiredPopup}));
    EXPECT_EQ(KeysOf(*nav.overlays),
              (Types{CommonContentTypes::LoadingOverlay, CommonContentTypes::NoInternetOverlay,
                     AdContentTypes::AdsNotReadyOverlay, CommonContentTypes::IDFAAuthorizationOverlay,
                     ConsentOverlay::kContentType}));
    // The type index, built when the managers woke, knows each view's class.
    EXPECT_EQ(nav.panels->GetDefinition<DemoPanel>(), nav.panels->GetPanelView(CommonContentTypes::MainMenuPanel));
    // Looking a view up by its class must give the same object as looking it up by its content
    // type.
    EXPECT_EQ(nav.panels->GetDefinition<DemoSettingsPanel>(),
              nav.panels->GetPanelView(DemoContentTypes::SettingsPanel));
    EXPECT_EQ(nav.popups->GetDefinition<UpdateRequiredPopup>(), nav.views.updateRequiredPopup);
    EXPECT_EQ(nav.overlays->GetDefinition<LoadingOverlay>(), nav.views.loadingOverlay);
    EXPECT_EQ(nav.overlays->GetDefinition<NoInternetOverlay>(), nav.views.noInternetOverlay);
    EXPECT_EQ(nav.overlays->GetDefinition<AdsNotReadyOverlay>(), nav.views.adsNotReadyOverlay);
    EXPECT_EQ(nav.overlays->GetDefinition<IDFAAuthorizationOverlay>(), nav.views.idfaAuthorizationOverlay);
    EXPECT_EQ(nav.overlays->GetDefinition<ConsentOverlay>(), nav.views.consentOverlay);
    // Every view sits in its manager's layer.
    for (ContentManagerBase* manager :
         {static_cast<ContentManagerBase*>(nav.panels), static_cast<ContentManagerBase*>(nav.popups),
          static_cast<ContentManagerBase*>(nav.overlays)})
        for (auto& [type, view] : manager->Definitions()) {
            // Fatal on purpose, since the next lines follow the reference.
            ASSERT_TRUE(view) << type;
            EXPECT_EQ(view->GetTransform().GetParent(), &manager->GetTransform()) << type;
            // Views wait switched off until their manager opens them.
            EXPECT_FALSE(view->GetGameObject().ActiveSelf()) << type;
        }
    // The dimming's scene setup, and the ads overlay's close button.
    EXPECT_EQ(nav.blacken->_popupRoot.Get(), &nav.popupCanvas->GetTransform());
    EXPECT_EQ(nav.blacken->_overlayRoot.Get(), &nav.overlayCanvas->GetTransform());
    ASSERT_TRUE(nav.blacken->_backgroundObjectImage);
    // The image and the background transform must sit on one object, so that switching the object
    // off also removes the image.
    EXPECT_EQ(&nav.blacken->_backgroundObjectImage->GetTransform(), nav.blacken->_backgroundObject.Get());
    EXPECT_EQ(
        nav.views.adsNotReadyOverlay->CloseButton.Get(),
        nav.views.adsNotReadyOverlay->GetTransform().Find("OkButton")->GetGameObject().GetComponent<engine::Button>());
    // The tracking overlay's parts, and the consent overlay's text and close button.
    IDFAAuthorizationOverlay& idfa = *nav.views.idfaAuthorizationOverlay;
    // These references are filled from the scene asset, and one that was left unset reads as false
    // here.
    EXPECT_TRUE(idfa._headerText && idfa._descriptionText && idfa._laterButton && idfa._allowButton && idfa._glowImage);
    EXPECT_EQ(idfa.CloseButton.Get(), nullptr);  // Later and Allow are its only ways out
    ConsentOverlay& consent = *nav.views.consentOverlay;
    EXPECT_TRUE(consent._text);
    EXPECT_EQ(consent.CloseButton.Get(),
              consent.GetTransform().Find("OkButton")->GetGameObject().GetComponent<engine::Button>());
}

TEST_F(NavigationSceneTest, DemoButtonsAreWired) {
    Start(testing_support::HeadlessTestConfig());
    nav.panels->Open(CommonContentTypes::MainMenuPanel);
    app->Step();
    engine::Transform& menu = nav.panels->GetPanelView(CommonContentTypes::MainMenuPanel)->GetTransform();
    // Presses a button found by its path below the given root and passes on what Press reports.
    // The path must name a child that carries a Button.
    auto press = [&](engine::Transform& root, const char* path) {
        return root.Find(path)->GetGameObject().GetComponent<engine::Button>()->Press();
    };
    ASSERT_TRUE(press(menu, "NoInternetButton"));
    // The overlay is already the active one right after the press, without a frame in between. The
    // panel changes further down get five frames before they are checked.
    EXPECT_TRUE(nav.overlays->CompareActiveContentType(CommonContentTypes::NoInternetOverlay));
    // The no-internet overlay is still open here. That does not matter, because Press is called on
    // the button directly and no pointer has to reach it through the overlay.
    ASSERT_TRUE(press(menu, "SettingsButton"));
    app->StepFrames(5);
    EXPECT_TRUE(nav.panels->CompareActiveContentType(DemoContentTypes::SettingsPanel));
    ASSERT_TRUE(press(nav.panels->GetPanelView(DemoContentTypes::SettingsPanel)->GetTransform(), "BackButton"));
    app->StepFrames(5);
    EXPECT_TRUE(nav.panels->CompareActiveContentType(CommonContentTypes::MainMenuPanel));
}

TEST_F(NavigationSceneTest, AMissingSceneAssetIsAnErrorAndGivesNothing) {
    // Start is not used because it would load the real scene. The capture comes after the
    // application, so it holds only what is logged from the load onwards.
    app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
    engine::LogCapture log;
    NavigationScene none = LoadNavigationScene(app->GetScene(), "scenes/NoSuchScene");
    EXPECT_EQ(none.root, nullptr);
    EXPECT_EQ(none.panels, nullptr);
    // The error has to name the asset, so that a wrong path can be recognised from the log.
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "NoSuchScene"));
}

// The loaded scene drawn offscreen against pictures of the intended look, screen by screen.
class NavigationScenePictureTest : public NavigationSceneTest {
protected:
    void SetUp() override {
        // The size has to equal that of the reference pictures, because ExpectLooksLike compares
        // the dimensions before the pixels.
        engine::AppConfig config = testing_support::OffscreenTestConfig(540, 960);
        Start(config);
        // Skipping in SetUp keeps the test body from running, while TearDown still cleans up.
        if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
    }
    // Share of pixels whose channels differ by more than 24 from the reference picture.
    void ExpectLooksLike(const char* reference) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        // A failed fatal check leaves only this helper, so the calling test goes on to its next
        // screen.
        ASSERT_TRUE(app->CaptureFrame(rgba, width, height));
        // Saved before the comparison, so the actual picture is there to look at when the
        // comparison fails.
        ASSERT_TRUE(
            app->SaveScreenshot((testing_support::TestOutputDir() / (std::string("scene_") + reference)).string()));
        const std::string file = (std::filesystem::path(CRAYON_SOURCE_DIR) / "tests/reference" / reference).string();
        int w = 0, h = 0, n = 0;
        // The last argument asks for four channels whatever the file holds, which gives both
        // buffers the same RGBA layout. The pixels belong to stb and are released through its own
        // function.
        std::unique_ptr<uint8_t, void (*)(void*)> expected(stbi_load(file.c_str(), &w, &h, &n, 4), stbi_image_free);
        ASSERT_TRUE(expected) << file;
        // Both sizes must agree before the loop, which reads the two buffers with the same index.
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        size_t differing = 0;
        // Steps from pixel to pixel, four bytes at a time, and compares red, green and blue but
        // not alpha.
        for (size_t i = 0; i < rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(rgba[i + c]) - int(expected.get()[i + c])) > 24) {
                    // A difference of 24 still passes and 25 counts. The break makes a pixel count
                    // once even if several of its channels are off.
                    ++differing;
                    break;
                }
        // At 540 x 960 there are 518400 pixels, so up to 1036 may differ before the picture is
        // rejected.
        EXPECT_LT(static_cast<double>(differing) / (width * height), 0.002)
            << reference << ": " << differing << " pixels";
    }
};

// One scene is taken through the screens in turn, so each step must leave it ready for the next.
// The waits after opening let the animations come to rest, and those after closing keep a fading
// view out of the following picture.
TEST_F(NavigationScenePictureTest, EveryScreenLooksAsIntended) {
    nav.panels->Open(CommonContentTypes::MainMenuPanel);
    app->StepSeconds(0.1);
    ExpectLooksLike("main_menu.png");
    nav.popups->Register(CommonContentTypes::UpdateRequiredPopup);
    app->StepSeconds(0.6);
    ExpectLooksLike("update_popup.png");
    nav.popups->CloseNow();
    nav.panels->ChangePanel(DemoContentTypes::SettingsPanel);
    app->StepSeconds(0.2);
    // The connection has to be gone before the overlay opens, as it closes itself at once when
    // online.
    InternetConnectionController::SetHasConnection(false);
    nav.overlays->Open(CommonContentTypes::NoInternetOverlay);
    app->StepSeconds(0.6);
    ExpectLooksLike("no_internet.png");
    nav.overlays->Close();
    app->StepSeconds(0.5);
    nav.overlays->Open(AdContentTypes::AdsNotReadyOverlay);
    app->StepSeconds(0.6);
    ExpectLooksLike("ads_not_ready.png");
    nav.overlays->Close();
    app->StepSeconds(0.5);
    // This overlay and the tracking one are opened through a parameter object instead of a content
    // type.
    nav.overlays->Open(std::make_shared<LoadingOverlayParams>());
    app->StepSeconds(0.6);
    ExpectLooksLike("loading.png");
    nav.overlays->Close();
    app->StepSeconds(0.5);
    nav.overlays->Open(std::make_shared<IDFAAuthorizationOverlayParams>());
    app->StepSeconds(1.2);  // the glow has faded out and back in
    ExpectLooksLike("idfa_authorization.png");
    nav.overlays->Close();
    app->StepSeconds(0.5);
    nav.overlays->Open(ConsentOverlay::kContentType);
    app->StepSeconds(0.6);
    ExpectLooksLike("consent.png");
}

}  // namespace
}  // namespace crayon
