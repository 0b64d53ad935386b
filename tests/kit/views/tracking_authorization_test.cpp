// The tracking pre-permission screen in the navigation scene the game loads: the common UI
// controller that opens it (and the update popup), the overlay's remote texts, its two choices
// and the report of each, and the consent overlay's links.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/transform.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui_system.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/gm/common_ui_controller.h"
#include "src/kit/gm/idfa_authorization_overlay_params.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_config.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_idfa_controller.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/utils/log/tal_log.h"
#include "src/kit/views/consent_overlay.h"
#include "src/kit/views/idfa_authorization_overlay.h"
#include "src/kit/views/navigation_scene.h"
#include "src/kit/views/update_required_popup.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Drives the real navigation scene headlessly, frame by frame, and checks the tracking
// pre-permission overlay, the update popup and the consent links. Tests trigger them through
// static events, the overlay manager, button presses or scripted taps, then read the views, stored
// preferences, captured log and collected reports. Much of this state is process-wide, so the
// fixture resets it before and after a test, and loads the scene before starting the common UI
// controller. Reports go out once the client is initialised, so tests that need them call
// InitializeClient first, or on purpose after the choice.
struct SentReport {
    std::string name;
    AnalyticsParameters parameters;
};

class TrackingScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        TalLog::IsDebugModeOn = true;
        // Preferences live in this test's own temporary directory, so the show count and the
        // request flag start at zero and tests can compare absolute values.
        ASSERT_TRUE(engine::PlayerPrefs::Open(_data.Str()));
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        engine::UiSystem::Instance().SetScreen(720, 1280);
        nav = LoadNavigationScene(app->GetScene());
        app->Step();
        nav.panels->Open(CommonContentTypes::MainMenuPanel);
        overlay = nav.views.idfaAuthorizationOverlay;
        ASSERT_NE(overlay, nullptr);
        // The handler captures the fixture, so it must not outlive it. A report without parameters
        // is stored as an empty list, and the optional number is dropped.
        TalAnalyticsController::ReportSent.Add([this](const std::string& name, std::optional<float>,
                                                      const std::optional<AnalyticsParameters>& parameters) {
            reports.push_back({name, parameters.value_or(AnalyticsParameters{})});
        });
        CommonUiController::Initialize();
    }
    void TearDown() override {
        // The views belong to the application's scene: from here on nav, overlay and the derived
        // fixture's consent pointer must not be used.
        app.reset();
        engine::ResetProcessState();
    }

    // The client as a successful handshake leaves it, without the network: the configuration
    // with its A/B assignment, a player id and the answer with these remote settings.
    void InitializeClient(int abTestId, int abTestGroup, const std::string& settingsJson = "{}") {
        InternetConnectionController::SetHasConnection(false);  // so that no handshake starts
        auto config = std::make_shared<TalGmConfig>(7, "key");
        config->AbTestId = abTestId;
        config->AbTestGroup = abTestGroup;
        TalGm::Initialize(config);
        // Set before Initialized is raised, so that its listeners find a complete client.
        TalGm::PlayerId = 42;
        JsonMap parameters;
        // The settings travel as JSON text inside the answer, not as a nested object; the default
        // is an empty object, which leaves the built-in texts in place.
        parameters["settings"] = JsonValue(settingsJson);
        // Listeners run inside this call, so a report held back until now is in the list when
        // InitializeClient returns.
        TalGm::Initialized.Invoke(parameters, TalGm::GameSettings);
    }
    void OpenOverlay(bool atStart = false, bool isInitial = false) {
        nav.overlays->Open(std::make_shared<IDFAAuthorizationOverlayParams>(atStart, isInitial));
        // Long enough for the opening animation to finish, so tests start from a settled overlay.
        app->StepSeconds(0.35);
    }
    // The path is relative to the overlay and must name an object with a Button, because neither
    // lookup is checked before use. The result tells whether the button accepted the press.
    bool Press(const char* path) {
        return overlay->GetTransform().Find(path)->GetGameObject().GetComponent<engine::Button>()->Press();
    }
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames = 300) {
        // The condition is tested before each frame, so one that already holds costs no frame. It
        // is evaluated once more for the result, even after success, so it must have no side
        // effects. With maxFrames 20, a condition that becomes true on the 20th frame still
        // counts.
        for (int i = 0; i < maxFrames && !pred(); ++i) app->Step();
        return pred();
    }
    bool OverlayShown() const { return nav.overlays->ActiveView() == overlay && overlay->GetGameObject().ActiveSelf(); }
    // Gives an empty string when no overlay is active, which is what tests wait for after a close.
    std::string ActiveOverlay() const {
        return nav.overlays->ActiveView() ? nav.overlays->ActiveView()->ContentType : "";
    }
    // Reads the stored count rather than a field of the view, so it covers all openings since the
    // preferences were opened.
    int ShowCount() const { return engine::PlayerPrefs::GetInt(IDFAAuthorizationOverlay::kShowCountKey); }

    // Declared before the application so that it is destroyed after it: the directory has to
    // outlast the preferences kept in it.
    testing_support::TempDir _data;
    std::unique_ptr<engine::Application> app;
    NavigationScene nav;
    IDFAAuthorizationOverlay* overlay = nullptr;
    std::vector<SentReport> reports;
    // Exists before SetUp runs, so log counts cover the whole test, scene loading included.
    engine::LogCapture log;
};

TEST_F(TrackingScreenTest, UpdateRequiredShowsTheUpdatePopup) {
    TalGmControllerBase::UpdateRequired.Invoke();
    ASSERT_TRUE(StepUntil([&] { return nav.popups->ActivePopupView() == nav.views.updateRequiredPopup; }, 20));
    EXPECT_EQ(nav.popups->ActiveParams()->ContentType, CommonContentTypes::UpdateRequiredPopup);
    // Started once only.
    CommonUiController::Initialize();
    nav.popups->CloseNow();
    TalGmControllerBase::UpdateRequired.Invoke();
    // The new request may still be waiting (1 + 0) or already be shown (0 + 1); with a single
    // listener the sum is 1 either way.
    EXPECT_EQ(nav.popups->WaitList().Count() + (nav.popups->ActiveView() ? 1u : 0u), 1u);
}

TEST_F(TrackingScreenTest, CustomScreenOpensAtOnceOrWaitsForTheShownOverlayToClose) {
    // The arguments are OpenedAtStart and IsInitial, in that order. No frame is stepped before the
    // next check, so the overlay must become active within the call.
    TalGmIDFAController::IDFACustomUiAuthorizationInitiated.Invoke(true, false);
    EXPECT_EQ(ActiveOverlay(), CommonContentTypes::IDFAAuthorizationOverlay);
    ASSERT_TRUE(overlay->Parameters());
    EXPECT_TRUE(overlay->Parameters()->OpenedAtStart);
    EXPECT_FALSE(overlay->Parameters()->IsInitial);
    EXPECT_TRUE(overlay->Parameters()->AnimationEnabled);
    EXPECT_TRUE(overlay->Parameters()->ShowBackgroundImage);
    nav.overlays->Close();
    // Closing is animated, so the overlay layer has to be seen empty before the next overlay can
    // be opened by type.
    ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }));

    // The connection must be off before the notice opens, because the notice closes itself once
    // there is one.
    InternetConnectionController::SetHasConnection(false);
    nav.overlays->Open(CommonContentTypes::NoInternetOverlay);
    TalGmIDFAController::IDFACustomUiAuthorizationInitiated.Invoke(false, false);
    TalGmIDFAController::IDFACustomUiAuthorizationInitiated.Invoke(false, true);  // the latest values count
    app->StepSeconds(0.5);
    EXPECT_EQ(ActiveOverlay(), CommonContentTypes::NoInternetOverlay);
    InternetConnectionController::SetHasConnection(true);  // the notice closes itself
    ASSERT_TRUE(StepUntil([&] { return ActiveOverlay() == CommonContentTypes::IDFAAuthorizationOverlay; }));
    EXPECT_FALSE(overlay->Parameters()->OpenedAtStart);
    EXPECT_TRUE(overlay->Parameters()->IsInitial);
    // One for the direct opening and one for the delayed one: the two requests made during the
    // wait merged into a single opening.
    EXPECT_EQ(ShowCount(), 2);
    // It waited once: a later close opens nothing more.
    Press("LaterButton");
    ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }));
    app->StepSeconds(0.5);
    EXPECT_EQ(ActiveOverlay(), "");
    EXPECT_EQ(ShowCount(), 2);
}

TEST_F(TrackingScreenTest, ShowsTheRemoteTextsWithTheHeadersTagsRendered) {
    OpenOverlay();
    EXPECT_EQ(overlay->_headerText->GetText(), IDFAAuthorizationOverlay::kDefaultHeader);
    // GetText keeps the markup while GetVisibleText drops it, so this shows that the bold tags are
    // interpreted and not drawn as characters.
    EXPECT_TRUE(overlay->_headerText->GetVisibleText() ==
                U"Allow now, so you will not be distracted by random ads later!");
    EXPECT_EQ(overlay->_descriptionText->GetText(), "97% of users want to see tailored ads.");
    // The shadow under the header mirrors it in its own colour.
    auto* shadow = overlay->GetTransform().Find("HeaderShadow")->GetGameObject().GetComponent<engine::Text>();
    EXPECT_EQ(shadow->GetText(), "<b>Allow now</b>, so you will not be distracted by random ads later!");
    Press("LaterButton");
    ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }));

    // Initialised while the overlay is closed; the next opening has to replace the default texts
    // with these.
    InitializeClient(
        1, 2, R"({"idfaAuthorizationHeader":"Ads <b>you</b> like","idfaAuthorizationDesc":"Fewer random ads."})");
    OpenOverlay();
    EXPECT_EQ(overlay->_headerText->GetText(), "Ads <b>you</b> like");
    EXPECT_EQ(overlay->_descriptionText->GetText(), "Fewer random ads.");
    app->Step();
    EXPECT_EQ(shadow->GetText(), "Ads <b>you</b> like");
}

// Mended: Allow where no native request exists left the overlay open for ever with both
// buttons disabled; it now completes at once, as Later does.
TEST_F(TrackingScreenTest, LaterAndAllowCloseTheOverlayAndRunThePendingCallback) {
    // Initialised first, so that each choice is reported at once instead of being held back.
    InitializeClient(3, 1);
    for (const char* choice : {"Later", "Allow"}) {
        SCOPED_TRACE(choice);
        int callbacks = 0;
        // Set again in each pass, because the callback refers to that pass's own counter.
        TalGmIDFAController::SetPendingCallbackForTests([&] { ++callbacks; });
        OpenOverlay(true, true);
        // One side is made a std::string so that the text is compared and not the addresses of two
        // literals.
        ASSERT_TRUE(Press(choice == std::string("Later") ? "LaterButton" : "AllowButton"));
        // The callback runs within the press, before any frame. The buttons are disabled just as
        // early, so a second choice cannot be made while the overlay is still closing.
        EXPECT_EQ(callbacks, 1);
        EXPECT_FALSE(overlay->_laterButton->GetInteractable());
        EXPECT_FALSE(overlay->_allowButton->GetInteractable());
        EXPECT_FALSE(overlay->IsGlowing());
        ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }));
        EXPECT_FALSE(overlay->GetGameObject().ActiveSelf());
        ASSERT_FALSE(reports.empty());
        // Parameters keep a fixed order, AbTestId, AbTestGroup, Result and so on, so index 2 is
        // the choice.
        EXPECT_EQ(reports.back().parameters[2], (std::pair<std::string, engine::AnalyticsValue>{"Result", choice}));
    }
    // Only Allow makes the request, once per installation.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmIDFAController::kRequestedKey), 1);
    // Outside iOS the request ends in this log line. Two passes with exactly one line show that
    // Later makes no request.
    EXPECT_EQ(log.Count("Request Authorization is ONLY avaliable in iOS"), 1u);
}

TEST_F(TrackingScreenTest, ThreeOpeningsCountThreeAndTheThirdReportCarriesCountThree) {
    InitializeClient(12, 2);
    for (int i = 0; i < 3; ++i) {
        // Only the first opening counts as at start, so the first report must say True and the
        // third False.
        OpenOverlay(i == 0, false);
        ASSERT_TRUE(Press("LaterButton"));
        ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }));
    }
    EXPECT_EQ(ShowCount(), 3);
    ASSERT_EQ(reports.size(), 3u);  // one report per choice, however often the overlay opened
    EXPECT_EQ(reports[0].name, "ATTCustomOverlay");
    // Index 3 is AtStart. Flags are sent as the texts True and False, not as booleans.
    EXPECT_EQ(reports[0].parameters[3].second, engine::AnalyticsValue("True"));
    // Checks order and completeness as well as values: a seventh parameter or a swapped pair would
    // fail. Count is the stored show count when the choice was made.
    EXPECT_THAT(
        reports[2].parameters,
        ElementsAre(Pair("AbTestId", engine::AnalyticsValue(12)), Pair("AbTestGroup", engine::AnalyticsValue(2)),
                    Pair("Result", engine::AnalyticsValue("Later")), Pair("AtStart", engine::AnalyticsValue("False")),
                    Pair("IsInitial", engine::AnalyticsValue("False")), Pair("Count", engine::AnalyticsValue(3))));
    // The log names the last value ShowCount, while the report sends it as Count.
    EXPECT_TRUE(
        log.Contains(engine::LogType::Warning,
                     "[IDFAAuthorizationOverlay] : ATTCustomOverlay event Reported!\nAbTestId: 12\nAbTestGroup: 2\n"
                     "Result: Later\nAtStart: False\nIsInitial: False\nShowCount: 3"));
}

TEST_F(TrackingScreenTest, TheReportWaitsUntilTheClientIsInitialised) {
    OpenOverlay(false, true);
    ASSERT_TRUE(Press("AllowButton"));
    // Plenty of frames pass with no client, which shows that the report is held back and not
    // merely late.
    app->StepSeconds(1);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(log.Contains("ATTCustomOverlay event Reported!"));
    InitializeClient(5, 1);
    ASSERT_EQ(reports.size(), 1u);
    // The A/B values 5 and 1 did not exist when Allow was pressed, so they are read when the
    // report is sent, while the choice and the opening flags are kept from the press.
    EXPECT_THAT(
        reports[0].parameters,
        ElementsAre(Pair("AbTestId", engine::AnalyticsValue(5)), Pair("AbTestGroup", engine::AnalyticsValue(1)),
                    Pair("Result", engine::AnalyticsValue("Allow")), Pair("AtStart", engine::AnalyticsValue("False")),
                    Pair("IsInitial", engine::AnalyticsValue("True")), Pair("Count", engine::AnalyticsValue(1))));
}

TEST_F(TrackingScreenTest, GlowPulsesWhileOpenAndAStatusChangeClosesTheOverlay) {
    OpenOverlay();
    const engine::Color initial = overlay->GlowInitialColor();
    ASSERT_TRUE(overlay->IsGlowing());
    // Starts at full opacity and keeps the smallest alpha seen over 60 frames, so the test does
    // not depend on which frame the pulse reaches its low point.
    float lowest = 1;
    for (int i = 0; i < 60; ++i) {
        app->Step();
        lowest = std::min(lowest, overlay->_glowImage->GetColor().a);
    }
    EXPECT_LT(lowest, 0.1f);
    // The pulse changes alpha alone; the colour stays as it was.
    EXPECT_FLOAT_EQ(overlay->_glowImage->GetColor().r, initial.r);

    // No button is pressed here: a status from elsewhere, even a denial, is enough to end the
    // overlay.
    TalGmIDFAController::AuthorizationStatusChanged.Invoke(IDFAAuthorizationStatus::Denied);
    EXPECT_FALSE(overlay->IsGlowing());
    // Stopping restores full opacity instead of freezing the glow in the middle of a pulse.
    EXPECT_FLOAT_EQ(overlay->_glowImage->GetColor().a, 1.f);
    ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }));
    // Closed, it no longer listens.
    nav.overlays->Open(CommonContentTypes::LoadingOverlay);
    TalGmIDFAController::AuthorizationStatusChanged.Invoke(IDFAAuthorizationStatus::Authorized);
    EXPECT_EQ(ActiveOverlay(), CommonContentTypes::LoadingOverlay);
}

// Adds the consent overlay, opened and settled, to the base fixture, and records addresses in
// place of launching a browser.
class ConsentOverlayTest : public TrackingScreenTest {
protected:
    void SetUp() override {
        TrackingScreenTest::SetUp();
        consent = nav.views.consentOverlay;
        ASSERT_NE(consent, nullptr);
        // The hook is static and captures the fixture. Returning true stands for an address that
        // was opened successfully.
        ConsentOverlay::UrlOpener = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        nav.overlays->Open(ConsentOverlay::kContentType);
        app->StepSeconds(0.35);
    }
    // The screen point in the middle of the first character of `words` in the consent text.
    engine::Vector2 PointOn(const std::u32string& words) {
        engine::UiSystem::Instance().UpdateLayout();  // headless frames lay out only for raycasts
        engine::Text& text = *consent->_text;
        // Searches the visible text, because character rectangles are numbered without the markup
        // tags.
        size_t index = text.GetVisibleText().find(words);
        // EXPECT is used because ASSERT needs a function returning void. Absent words therefore
        // record a failure but do not stop the function.
        EXPECT_NE(index, std::u32string::npos);
        engine::Vector4 r = text.GetCharacterRect(static_cast<int>(index));
        // The rectangle holds x, y, width and height in the text's local space: with x 10 and
        // width 8 the centre is at 14. TransformPoint then takes that centre to the space in which
        // taps are given.
        engine::Vector3 p = text.GetTransform().TransformPoint({r.x + r.z / 2, r.y + r.w / 2, 0});
        return {p.x, p.y};
    }

    ConsentOverlay* consent = nullptr;
    std::vector<std::string> opened;
};

TEST_F(ConsentOverlayTest, ATapOnALinkOpensItsAddressInTheBrowser) {
    engine::ScriptedInput script;
    // The points are computed while the script is built, so the text must not move before the last
    // tap at 0.6 s. The tap on partners adds no address, which is why two are expected from three
    // taps.
    script.Tap(0.0, PointOn(U"Privacy Policy")).Tap(0.3, PointOn(U"Terms of Use")).Tap(0.6, PointOn(U"partners"));
    app->StepSeconds(1);
    EXPECT_THAT(opened, ElementsAre("https://www.example.com/privacy", "https://www.example.com/terms"));

    // Closing, it takes no more taps.
    nav.overlays->Close();
    // No frame has passed since Close, so links are refused from the start of the closing, while
    // the text can still be laid out and hit.
    EXPECT_FALSE(consent->OpenLinkAt(PointOn(U"Privacy Policy")));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ConsentOverlayTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool opens;
    };
    // Covers both accepted schemes, a query, upper case, other schemes, and an https address
    // refused because of the space in it.
    const Case cases[] = {
        {"https://www.example.com/privacy", true},
        {"http://example.com/terms?lang=en", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"market://details?id=com.example.game", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://example.com/a b", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Emptied for each case so that the expected size is 1 or 0 regardless of earlier cases.
        opened.clear();
        // Puts the address into the link markup, so each case goes through the same tag parsing
        // and hit test as a real link.
        consent->_text->SetText(std::string("<link=\"") + c.address + "\">Read this</link>");
        // PointOn lays out the replaced text before measuring it. A refused address must both
        // return false and leave the opener uncalled.
        EXPECT_EQ(consent->OpenLinkAt(PointOn(U"Read")), c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "ConsentOverlay: only http and https links are opened"));
}

}  // namespace
}  // namespace crayon
