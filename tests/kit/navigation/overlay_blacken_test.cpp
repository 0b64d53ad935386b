// Overlays (refusal, replacement, animation, taps while closing) and the dimming background
// that follows the shown popup or overlay, turns transparent for chosen popups, lifts chosen
// objects above itself and goes off when the waiting popups are held back.
#include <gmock/gmock.h>

#include "engine/input/scripted_input.h"

#include "tests/kit/navigation/nav_fixture.h"

namespace crayon::testing_nav {
namespace {

class OverlayTest : public NavFixture {};

TEST_F(OverlayTest, WithoutAnimationTheOpenedNotificationComesBeforeOpenReturns) {
    int opened = 0;
    overlays->Opened.Add([&](const std::string&) { ++opened; });
    EXPECT_EQ(overlays->Open(std::make_shared<OverlayParams>("O1", false, true, false)), o1);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Shown(o1));
    overlays->Close();
    EXPECT_FALSE(Shown(o1));  // closes at once as well
    EXPECT_EQ(ActiveOverlay(), "");
    EXPECT_EQ(overlays->PreviousOverlayView.Get(), o1);
}

TEST_F(OverlayTest, AnimatedOverlayGrowsFromAThirdAndShrinksBeforeItCloses) {
    int opened = 0;
    overlays->Opened.Add([&](const std::string&) { ++opened; });
    overlays->Open("O1");
    EXPECT_FLOAT_EQ(o1->GetTransform().GetLocalScale().x, 0.3f);
    EXPECT_EQ(opened, 0);
    app->StepSeconds(0.35);
    EXPECT_EQ(opened, 1);
    EXPECT_FLOAT_EQ(o1->GetTransform().GetLocalScale().x, 1.f);
    overlays->Close();
    EXPECT_TRUE(Shown(o1));
    app->StepSeconds(0.25);
    EXPECT_FALSE(Shown(o1));
    EXPECT_TRUE(log.Contains("[ContentManagerBase] : Content Opened: O1"));
}

TEST_F(OverlayTest, OpenByTypeIsRefusedWhileAnOverlayIsShown) {
    overlays->Open("O1");
    EXPECT_EQ(overlays->Open("O2"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error,
                             "[ContentManagerBase] : Can NOT open O2 overlay because O1 is ALREADY active!"));
    EXPECT_EQ(ActiveOverlay(), "O1");
    EXPECT_FALSE(Shown(o2));
}

// Mended: opening with parameters over a shown overlay used to leave the old one visible.
TEST_F(OverlayTest, OpenWithParametersReplacesTheShownOverlayAfterClosingIt) {
    std::vector<std::string> closed;
    overlays->Closed.Add([&](const std::string& type) { closed.push_back(type); });
    overlays->Open("O1");
    app->StepSeconds(0.35);
    EXPECT_EQ(overlays->Open(std::make_shared<OverlayParams>("O2")), o2);
    EXPECT_FALSE(Shown(o1));
    EXPECT_TRUE(Shown(o2));
    EXPECT_EQ(ActiveOverlay(), "O2");
    EXPECT_THAT(closed, ::testing::ElementsAre("O1"));
    // An unregistered type leaves the shown overlay alone.
    EXPECT_EQ(overlays->Open(std::make_shared<OverlayParams>("Nowhere")), nullptr);
    EXPECT_EQ(ActiveOverlay(), "O2");
    EXPECT_TRUE(Shown(o2));
}

TEST_F(OverlayTest, CloseButtonForwardedWithNothingShownIsAnError) {
    overlays->CloseButtonClicked();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "ActivePopupView is NULL!"));
}

// Mended: the buttons of an overlay in its closing animation still fired.
TEST_F(OverlayTest, AClosingOverlayIgnoresTapsOnItsButtons) {
    engine::GameObject& go =
        engine::UiBuilder::CreateElement(GetScene(), "Action", o1->GetTransform(), {0, 0}, {300, 120});
    go.AddComponent<engine::Image>();
    int clicks = 0;
    auto& button = go.AddComponent<engine::Button>();
    button.AddClickListener([&] { ++clicks; });
    for (int round = 0; round < 2; ++round) {
        overlays->Open("O1");
        app->StepSeconds(0.35);
        EXPECT_TRUE(button.Press());
        overlays->Close();
        EXPECT_FALSE(button.Press());
        app->StepSeconds(0.1);
        EXPECT_TRUE(Shown(o1));  // still shrinking
        EXPECT_FALSE(button.Press());
        ASSERT_TRUE(StepUntil([&] { return !Shown(o1); }));
    }
    EXPECT_EQ(clicks, 2);
}

class BlackenTest : public NavFixture {
protected:
    engine::Transform* PopupRoot() const { return blacken->_popupRoot.Get(); }
    engine::Transform* OverlayRoot() const { return blacken->_overlayRoot.Get(); }
};

TEST_F(BlackenTest, BackgroundFollowsThePopupAndGoesOffWhenTheListIsEmpty) {
    EXPECT_FALSE(BackgroundOn());
    popups->Register("P1");
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }));
    EXPECT_TRUE(BackgroundOn());
    EXPECT_EQ(BackgroundParent(), PopupRoot());
    EXPECT_EQ(blacken->_backgroundObject->GetSiblingIndex(), 0);  // below the popup views
    popups->Close();
    ASSERT_TRUE(StepUntil([&] { return ActivePopup().empty(); }));
    EXPECT_TRUE(BackgroundOn());  // the next popup may follow at once
    ASSERT_TRUE(StepUntil([&] { return !BackgroundOn(); }, 10));
}

TEST_F(BlackenTest, OverlayOverAPopupTakesTheBackgroundAndGivesItBack) {
    popups->Open("P1");
    overlays->Open(std::make_shared<OverlayParams>("O1", false, true, false));
    EXPECT_EQ(BackgroundParent(), OverlayRoot());
    EXPECT_EQ(blacken->_backgroundObject->GetSiblingIndex(), 0);
    overlays->Close();
    EXPECT_TRUE(BackgroundOn());
    EXPECT_EQ(BackgroundParent(), PopupRoot());
}

TEST_F(BlackenTest, OverlayAloneSwitchesTheBackgroundOffWhenItCloses) {
    overlays->Open(std::make_shared<OverlayParams>("O1", false, true, false));
    EXPECT_TRUE(BackgroundOn());
    EXPECT_EQ(BackgroundParent(), OverlayRoot());
    overlays->Close();
    EXPECT_FALSE(BackgroundOn());
}

TEST_F(BlackenTest, PopupOpeningUnderAnOverlayLeavesTheBackgroundInTheOverlayLayer) {
    overlays->Open(std::make_shared<OverlayParams>("O1", false, true, false));
    popups->Open("P1");
    EXPECT_EQ(BackgroundParent(), OverlayRoot());
}

TEST_F(BlackenTest, TransparentPopupClearsTheBackgroundUntilItCloses) {
    popups->PopupsWithTransparentBackground().push_back("P1");
    EXPECT_FLOAT_EQ(blacken->InitialAlphaValue(), 0.6f);
    popups->Open("P1");
    EXPECT_FLOAT_EQ(backgroundImage->GetColor().a, 0.f);
    EXPECT_FLOAT_EQ(backgroundImage->GetColor().r, 0.f);
    popups->Open("P2");  // closes P1 first
    EXPECT_FLOAT_EQ(backgroundImage->GetColor().a, 0.6f);
}

TEST_F(BlackenTest, LiftedObjectSitsAboveTheDimmingWhileItsContentShows) {
    const engine::Vector3 before = coinCounter->GetPosition();
    popups->Open("P2");
    // Both objects list P2; only the first is lifted.
    EXPECT_EQ(coinCounter->GetParent(), blacken->_backgroundObject.Get());
    EXPECT_EQ(spareCounter->GetParent(), topBar);
    EXPECT_EQ(coinCounter->GetPosition(), before);
    popups->CloseNow();
    EXPECT_EQ(coinCounter->GetParent(), topBar);

    // Listed for an overlay too, and the overlay decides while one is shown.
    popups->Open("P1");
    EXPECT_EQ(coinCounter->GetParent(), topBar);
    overlays->Open(std::make_shared<OverlayParams>("O2", false, true, false));
    EXPECT_EQ(coinCounter->GetParent(), blacken->_backgroundObject.Get());
    overlays->Close();
    EXPECT_EQ(coinCounter->GetParent(), topBar);
}

TEST_F(BlackenTest, ALoweredObjectGoesBackAsItsParentsFirstChild) {
    engine::Transform& label = engine::UiBuilder::CreateElement(GetScene(), "Label", *topBar).GetTransform();
    overlays->Open(std::make_shared<OverlayParams>("O2", false, true, false));
    ASSERT_EQ(coinCounter->GetParent(), blacken->_backgroundObject.Get());
    overlays->Close();
    // Each listed object that is not lifted goes back in front of the bar's own children, in
    // list order, so the last listed ends up first.
    ASSERT_EQ(coinCounter->GetParent(), topBar);
    EXPECT_EQ(spareCounter->GetSiblingIndex(), 0);
    EXPECT_EQ(coinCounter->GetSiblingIndex(), 1);
    EXPECT_EQ(label.GetSiblingIndex(), 2);
}

// Mended: when the next waiting popup was held back, the dimming stayed on over the idle panel
// and swallowed its taps until the panel changed.
TEST_F(BlackenTest, DimmingGoesOffWhenTheNextWaitingPopupIsHeldBack) {
    engine::GameObject& go =
        engine::UiBuilder::CreateElement(GetScene(), "Play", panelA->GetTransform(), {0, 0}, {400, 160});
    go.AddComponent<engine::Image>();
    int clicks = 0;
    go.AddComponent<engine::Button>().AddClickListener([&] { ++clicks; });
    popups->PanelBlackList().Add("A", PopupManager::ListContainer({"P2"}));
    engine::ScriptedInput script;
    const engine::Vector2 centre(540, 960);  // the panel's button, and the middle of the popup above it

    struct Case {
        const char* name;
        std::function<void()> holdBack;
    };
    const Case cases[] = {
        {"blacklisted by the panel", [] {}},
        {"opening switched off", [this] { popups->ShouldOpenPopup = false; }},
    };
    panels->Open("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups->EmptyQueue();
        popups->ShouldOpenPopup = true;
        clicks = 0;
        popups->Register("P1", NavigationType::Queue);
        ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }));
        popups->Register("P2", NavigationType::Queue);
        c.holdBack();
        SettlePopup();
        popups->Close();
        app->StepSeconds(0.5);
        EXPECT_EQ(ActivePopup(), "");
        EXPECT_TRUE(popups->ExistsInQueue("P2"));
        EXPECT_FALSE(BackgroundOn());
        script.Restart();
        script.Tap(0.0, centre);
        app->StepSeconds(0.2);
        EXPECT_EQ(clicks, 1);
    }
    // Once it may show, it shows over the dimming again.
    popups->ShouldOpenPopup = true;
    panels->ChangePanel("B");
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P2"; }, 20));
    EXPECT_TRUE(BackgroundOn());
}

}  // namespace
}  // namespace crayon::testing_nav
