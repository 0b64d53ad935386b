// Overlays (refusal, replacement, animation) and the dimming background that follows the shown
// popup or overlay, turns transparent for chosen popups and lifts chosen objects above itself.
#include <gmock/gmock.h>

#include "tests/navigation/nav_fixture.h"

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

}  // namespace
}  // namespace crayon::testing_nav
