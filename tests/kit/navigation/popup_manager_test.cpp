// The popup wait list: queue and stack order, the per-panel blacklist, forced popups, the
// no-duplicate list, restore, the popup view's animations and close button, and the faults
// mended in the public open, in the wait list's handling of requests that cannot show, in its
// wait for the panel's animations and in the taps a closing popup takes.
#include <gmock/gmock.h>

#include "engine/input/scripted_input.h"

#include "src/kit/navigation/models/panel_animations_handler.h"
#include "tests/kit/navigation/nav_fixture.h"

namespace crayon::testing_nav {
namespace {

using ::testing::ElementsAre;

// A panel that plays animations after it opens until the test finishes them.
template <int N>
class AnimatedPanel : public PanelView, public IPanelAnimationsHandler {
public:
    engine::Event<bool>& AllAnimationsFinished() override { return _finished; }
    bool IsAnimationsFinished() const override { return _done; }
    void Finish() {
        _done = true;
        _finished.Invoke(false);
    }

private:
    engine::Event<bool> _finished;
    bool _done = false;
};

class PopupManagerTest : public NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        popups->Opened.Add([this](const std::string& type) { shownOrder.push_back(type); });
    }
    // Closes whatever is shown, waiting for each popup to open first, until `count` have shown.
    void ShowAndCloseAll(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(StepUntil([&] { return static_cast<int>(shownOrder.size()) > i; })) << "popup " << i;
            popups->Close();
        }
        app->StepSeconds(0.3);
    }
    std::vector<std::string> WaitingTypes() const {
        std::vector<std::string> types;
        for (const auto& info : popups->WaitList()) types.push_back(info.Params->ContentType);
        return types;
    }
    std::vector<std::string> shownOrder;
};

TEST_F(PopupManagerTest, QueuedRequestsShowInOrderEachAfterThePreviousCloses) {
    popups->Register("P1", NavigationType::Queue);
    popups->Register("P2", NavigationType::Queue);
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }));
    SettlePopup();
    EXPECT_EQ(ActivePopup(), "P1");
    EXPECT_FALSE(Shown(p2));
    popups->Close();
    ASSERT_TRUE(StepUntil([&] { return !Shown(p1); }));
    EXPECT_EQ(ActivePopup(), "");
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P2"; }, 10));
    SettlePopup();
    EXPECT_THAT(shownOrder, ElementsAre("P1", "P2"));
}

TEST_F(PopupManagerTest, StackRequestGoesInFrontOfEarlierQueuedOnes) {
    popups->Open("P3");
    popups->Register("P1", NavigationType::Queue);
    popups->Register("P2", NavigationType::Stack);
    ShowAndCloseAll(3);
    EXPECT_THAT(shownOrder, ElementsAre("P3", "P2", "P1"));
}

TEST_F(PopupManagerTest, RequestsThatCannotShowNowAreStoredAsStack) {
    popups->ShouldOpenPopup = false;
    auto a = std::make_shared<PopupParams>("P1", NavigationType::Queue);
    auto b = std::make_shared<PopupParams>("P2", NavigationType::Queue);
    popups->Register(a);
    popups->Register(b);
    EXPECT_EQ(a->NavigationType, NavigationType::Stack);
    EXPECT_EQ(b->NavigationType, NavigationType::Stack);
    EXPECT_THAT(WaitingTypes(), ElementsAre("P2", "P1"));
    app->StepSeconds(1);
    EXPECT_EQ(ActivePopup(), "");
}

TEST_F(PopupManagerTest, BlacklistedPopupWaitsUntilThePanelChanges) {
    popups->PanelBlackList().Add("A", PopupManager::ListContainer({"P1"}));
    panels->Open("A");
    popups->Register("P1", NavigationType::Queue);
    app->StepSeconds(1);
    EXPECT_EQ(ActivePopup(), "");
    EXPECT_TRUE(popups->ExistsInQueue("P1"));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning(PopupManager::kOpenFromQueueKey));

    panels->ChangePanel("B");
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }, 20));
    EXPECT_EQ(ActivePanel(), "B");
}

TEST_F(PopupManagerTest, ForcedPopupShowsUnderABlacklistingPanelButNotWhileOpeningIsOff) {
    popups->PanelBlackList().Add("A", PopupManager::ListContainer({"P1"}));
    panels->Open("A");
    popups->ShouldOpenPopup = false;
    popups->Register(std::make_shared<PopupParams>("P1", NavigationType::Queue, true));
    app->StepSeconds(0.5);
    EXPECT_EQ(ActivePopup(), "");
    popups->ShouldOpenPopup = true;
    popups->Register("P2", NavigationType::Queue);  // starts the wait list again; P1 stays in front
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }, 10));
}

TEST_F(PopupManagerTest, NoDuplicateListDropsASecondRequestForAWaitingPopup) {
    popups->NoDuplicateList().List.push_back("X");
    popups->ShouldOpenPopup = false;
    int incoming = 0;
    popups->IncomingPopupScreen.Add([&] { ++incoming; });
    popups->Register("X");
    popups->Register("X");
    EXPECT_EQ(popups->WaitList().Count(), 1u);
    EXPECT_EQ(incoming, 1);
    EXPECT_EQ(log.Count("Same content with type X exists in queue. Discarding..."), 1u);

    // Also while it is shown.
    popups->ShouldOpenPopup = true;
    popups->Register("P1");  // restarts the wait list
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }));
    popups->EmptyQueue();
    popups->CloseNow();
    popups->Open("X");
    popups->Register("X");
    EXPECT_EQ(log.Count("Same content with type X exists in queue. Discarding..."), 2u);
    EXPECT_TRUE(popups->IsQueueStackEmpty());
}

TEST_F(PopupManagerTest, ExistsInQueueFindsAnyPosition) {
    popups->ShouldOpenPopup = false;
    for (const char* type : {"P1", "P2", "P3", "X"}) popups->Register(type);
    for (const char* type : {"P1", "P2", "P3", "X"}) EXPECT_TRUE(popups->ExistsInQueue(type)) << type;
    EXPECT_FALSE(popups->ExistsInQueue("Closable"));
    popups->EmptyQueue();
    EXPECT_FALSE(popups->ExistsInQueue("P1"));
}

TEST_F(PopupManagerTest, RestoreBringsBackAPopupWithItsOldParameters) {
    EXPECT_FALSE(popups->Restore("P1"));
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error, "ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!"));

    auto params = std::make_shared<PopupParams>("P1", NavigationType::Queue);
    popups->Register(params);
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }));
    popups->CloseNow();
    EXPECT_TRUE(popups->Restore("P1", std::string("again")));
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }));
    EXPECT_TRUE(Shown(p1));
    EXPECT_EQ(popups->ActiveParams(), params);
    EXPECT_EQ(p1->Params(), params);
}

TEST_F(PopupManagerTest, LastCloseWithNothingWaitingRaisesAllPopupsClosed) {
    int all = 0;
    popups->AllPopupsClosed.Add([&] { ++all; });
    popups->Open("P1");
    all = 0;
    popups->CloseNow();
    EXPECT_EQ(all, 0);
    // One physics step in real time, then the wait list's own frame and end-of-frame check.
    ASSERT_TRUE(StepUntil([&] { return all == 1; }, 10));
    app->StepFrames(5);
    EXPECT_EQ(all, 1);
}

TEST_F(PopupManagerTest, PopupGrowsInThenShowsItsCloseButtonAndShrinksOut) {
    closable->GetTransform().SetLocalScale(engine::Vector3(0.3f));
    popups->Open("Closable");
    EXPECT_TRUE(Shown(closable));
    EXPECT_FALSE(closeButton->GetGameObject().ActiveSelf());
    app->StepSeconds(0.1);
    EXPECT_GT(closable->GetTransform().GetLocalScale().x, 0.3f);
    EXPECT_FALSE(log.Contains("Content Opened: Closable"));
    app->StepSeconds(0.25);
    EXPECT_FLOAT_EQ(closable->GetTransform().GetLocalScale().x, 1.f);
    EXPECT_TRUE(log.Contains("Content Opened: Closable"));
    EXPECT_TRUE(closeButton->GetGameObject().ActiveSelf());

    EXPECT_TRUE(closeButton->Press());
    EXPECT_FALSE(closeButton->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Shown(closable));  // shrinking
    app->StepSeconds(0.25);
    EXPECT_FALSE(Shown(closable));
    EXPECT_EQ(ActivePopup(), "");
    EXPECT_FLOAT_EQ(closable->GetTransform().GetLocalScale().x, 0.3f);
}

TEST_F(PopupManagerTest, CloseByTypeAndCloseButtonWithNothingShown) {
    popups->Open("P1");
    popups->Close("P2");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "[PopupManager] : Popup is NOT active: P2"));
    EXPECT_EQ(ActivePopup(), "P1");
    popups->CloseNow("P1");
    EXPECT_EQ(ActivePopup(), "");
    popups->CloseButtonClicked();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[PopupManager] : ActivePopupView is NULL!"));
}

TEST_F(PopupManagerTest, SortingOrderIsTheCanvasOrderPlusFive) {
    auto params = std::make_shared<PopupParams>("P1");
    popups->Register(params);
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }));
    EXPECT_EQ(popups->CurrentOrder(), 15);
    EXPECT_EQ(params->SortingOrder, 15);
}

TEST_F(PopupManagerTest, ARestoredPopupGoesToTheFrontOfTheWaitList) {
    popups->Open("P1");
    popups->CloseNow();
    popups->Open("P3");
    SettlePopup();
    shownOrder.clear();
    popups->Register("P2", NavigationType::Queue);
    popups->Register("X", NavigationType::Queue);
    ASSERT_TRUE(popups->Restore("P1"));
    EXPECT_THAT(WaitingTypes(), ElementsAre("P1", "P2", "X"));
    popups->Close();
    ShowAndCloseAll(3);
    EXPECT_THAT(shownOrder, ElementsAre("P1", "P2", "X"));
}

// A panel whose animations end only by their notice: it never reports them finished when asked.
class NoticeOnlyPanel : public PanelView, public IPanelAnimationsHandler {
public:
    engine::Event<bool>& AllAnimationsFinished() override { return _finished; }
    bool IsAnimationsFinished() const override { return false; }
    void Finish(bool skipped) { _finished.Invoke(skipped); }
    size_t Listeners() const { return _finished.Count(); }

private:
    engine::Event<bool> _finished;
};

TEST_F(PopupManagerTest, PopupsWaitForThePanelsAnimationsUntilTheirNotice) {
    auto& animated = AddView<NoticeOnlyPanel>(*panels, panels->GetTransform(), "Animated");
    panels->Open("Animated");
    popups->Register("P1", NavigationType::Queue);
    app->StepSeconds(1);
    EXPECT_EQ(ActivePopup(), "");
    EXPECT_EQ(animated.Listeners(), 1u);
    // Once told, the manager does not ask the panel again.
    animated.Finish(false);
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }, 10));
    EXPECT_EQ(animated.Listeners(), 0u);
}

// Mended: the public open over a shown popup used to leave the old view visible and untracked.
TEST_F(PopupManagerTest, OpenOverAShownPopupClosesItFirst) {
    int closedCallbacks = 0;
    std::vector<std::string> closed;
    popups->Closed.Add([&](const std::string& type) { closed.push_back(type); });
    popups->Open("P1");
    p1->CloseCallback = [&](bool) { ++closedCallbacks; };
    SettlePopup();
    EXPECT_EQ(popups->Open("P2"), p2);
    EXPECT_FALSE(Shown(p1));
    EXPECT_TRUE(Shown(p2));
    EXPECT_EQ(ActivePopup(), "P2");
    EXPECT_THAT(closed, ElementsAre("P1"));
    EXPECT_EQ(closedCallbacks, 1);
    SettlePopup();
    popups->Close();
    app->StepSeconds(0.3);
    EXPECT_FALSE(Shown(p2));
    EXPECT_EQ(ActivePopup(), "");
}

// Mended: an unregistered request at the front used to stall every later popup.
TEST_F(PopupManagerTest, UnregisteredRequestAtTheFrontIsDroppedAndTheNextShows) {
    popups->ShouldOpenPopup = false;
    popups->Register("P1", NavigationType::Queue);
    popups->Register("Nowhere", NavigationType::Stack);
    popups->ShouldOpenPopup = true;
    popups->Restore("P1");  // nothing: never opened
    popups->Register("P2", NavigationType::Queue);
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "Nowhere" || ActivePopup() == "P1"; }, 20));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Content Definition could NOT be found!"));
    EXPECT_EQ(ActivePopup(), "P1");
    EXPECT_THAT(WaitingTypes(), ElementsAre("P2"));
}

// Mended: a request whose view can never show (its object destroyed, or a registered view that
// is no popup) used to stall the wait list or stay behind as the active popup.
TEST_F(PopupManagerTest, ARequestWhoseViewCanNeverShowIsDroppedAndTheNextShows) {
    auto& gone = AddView<TestPopup<10>>(*popups, popups->GetTransform(), "Gone");
    engine::Destroy(gone.GetGameObject());
    AddView<TestOverlay<10>>(*popups, popups->GetTransform(), "NotAPopup");
    app->Step();
    for (const char* broken : {"Gone", "NotAPopup"}) {
        SCOPED_TRACE(broken);
        log.Clear();
        shownOrder.clear();
        popups->Register(broken, NavigationType::Queue);
        popups->Register("P1", NavigationType::Queue);
        ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }, 20)) << "shown: " << ActivePopup();
        EXPECT_TRUE(
            log.Contains(engine::LogType::Error, "[ContentManagerBase] : Content Definition could NOT be found!"));
        EXPECT_TRUE(popups->IsQueueStackEmpty());
        popups->CloseNow();
        app->StepFrames(5);
    }
    // Past the wait list too: nothing becomes active and the shown popup stays.
    popups->Open("P2");
    EXPECT_EQ(popups->Open("NotAPopup"), nullptr);
    EXPECT_EQ(ActivePopup(), "P2");
    EXPECT_TRUE(Shown(p2));
}

// Mended: the wait list kept listening to the first panel whose animations it waited for, so
// after a panel change it stalled for good.
TEST_F(PopupManagerTest, WaitListFollowsTheAnimationsOfThePanelShownNow) {
    auto& first = AddView<AnimatedPanel<0>>(*panels, panels->GetTransform(), "Animated1");
    auto& second = AddView<AnimatedPanel<1>>(*panels, panels->GetTransform(), "Animated2");
    panels->Open("Animated1");
    popups->Register("P1", NavigationType::Queue);
    app->StepSeconds(0.5);
    EXPECT_EQ(ActivePopup(), "");

    panels->ChangePanel("Animated2");
    app->StepSeconds(0.5);
    EXPECT_EQ(ActivePanel(), "Animated2");
    EXPECT_EQ(ActivePopup(), "");  // the new panel is still animating
    first.Finish();                // an earlier panel's notice no longer counts
    app->StepSeconds(0.2);
    EXPECT_EQ(ActivePopup(), "");
    second.Finish();
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P1"; }, 20));

    // A change to a panel without animations ends the wait as well.
    popups->CloseNow();
    auto& third = AddView<AnimatedPanel<2>>(*panels, panels->GetTransform(), "Animated3");
    panels->ChangePanel("Animated3");
    app->StepSeconds(0.2);
    popups->Register("P2", NavigationType::Queue);
    app->StepSeconds(0.2);
    panels->ChangePanel("A");
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "P2"; }, 20));
    third.Finish();  // too late to matter
    app->StepFrames(3);
    EXPECT_EQ(ActivePopup(), "P2");
}

// Mended: the buttons of a popup in its closing animation still fired.
TEST_F(PopupManagerTest, AClosingPopupIgnoresTapsOnItsButtons) {
    engine::GameObject& go =
        engine::UiBuilder::CreateElement(GetScene(), "Action", p1->GetTransform(), {0, 0}, {300, 120});
    go.AddComponent<engine::Image>();
    int clicks = 0;
    go.AddComponent<engine::Button>().AddClickListener([&] { ++clicks; });
    engine::ScriptedInput script;
    const engine::Vector2 centre(540, 960);  // the button, in the middle of the 1080 x 1920 screen

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        clicks = 0;
        popups->Open("P1");
        SettlePopup();
        script.Restart();
        script.Tap(0.0, centre);
        app->StepSeconds(0.2);
        EXPECT_EQ(clicks, 1);  // open: it takes taps

        popups->Close();
        script.Restart();
        script.Tap(0.0, centre, 0, 0.02);
        app->StepSeconds(0.08);
        EXPECT_TRUE(Shown(p1));  // still shrinking
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(go.GetComponent<engine::Button>()->Press());
        ASSERT_TRUE(StepUntil([&] { return !Shown(p1); }));
        EXPECT_EQ(clicks, 1);
        app->StepFrames(5);
    }
}

}  // namespace
}  // namespace crayon::testing_nav
