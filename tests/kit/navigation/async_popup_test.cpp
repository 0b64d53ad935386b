// Popups that load their content first: the loading overlay, the waiting timer, the content
// routine, and the faults mended around the overlay they close and the timer's key.
#include <gmock/gmock.h>

#include "tests/kit/navigation/nav_fixture.h"

namespace crayon::testing_nav {
namespace {

class AsyncPopupTest : public NavFixture {
protected:
    std::shared_ptr<AsyncPopupParams> Params(const char* type, int waitSeconds, bool overlay = true) {
        return std::make_shared<AsyncPopupParams>(type, waitSeconds, overlay);
    }
    void Request(std::shared_ptr<AsyncPopupParams> params) {
        popups->Register(std::move(params));
        ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "Async1"; }));
    }
};

TEST_F(AsyncPopupTest, ContentReadyInTimeClosesTheLoadingOverlayAndPopsIn) {
    async1->ContentSeconds = 0.5f;
    int opened = 0;
    auto params = Params("Async1", 2);
    params->OpenCallback = [&] { ++opened; };
    Request(params);
    EXPECT_EQ(ActiveOverlay(), "LoadingOverlay");
    EXPECT_FALSE(Shown(async1));
    EXPECT_FALSE(loading->OverlayParams->ShowBackgroundImage);
    EXPECT_FALSE(loading->OverlayParams->AnimationEnabled);
    ASSERT_TRUE(StepUntil([&] { return Shown(async1); }, 60));
    EXPECT_TRUE(async1->IsContentInitialized());
    EXPECT_EQ(ActiveOverlay(), "");
    EXPECT_FALSE(Shown(loading));
    EXPECT_FALSE(async1->IsPopupOpened());
    SettlePopup();
    EXPECT_TRUE(async1->IsPopupOpened());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(log.Contains("Waiting timer has finished"));
    EXPECT_FALSE(CoroutineController::Coroutines().count(async1->WaitTimerKey()));
}

TEST_F(AsyncPopupTest, ContentTooSlowGivesUpAfterTheTimeLimit) {
    async1->ContentSeconds = 5;
    Request(Params("Async1", 2));
    const double start = engine::Time::RealtimeSinceStartup();
    ASSERT_TRUE(StepUntil([&] { return ActiveOverlay().empty(); }, 200));
    const double waited = engine::Time::RealtimeSinceStartup() - start;
    EXPECT_GE(waited, 1.9);
    EXPECT_LE(waited, 2.2);
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "[AsyncPopupView] : Waiting timer has finished. Closing popup!"));
    ASSERT_TRUE(StepUntil([&] { return ActivePopup().empty(); }, 30));
    app->StepSeconds(4);
    EXPECT_FALSE(Shown(async1));
    EXPECT_FALSE(async1->IsContentInitialized());
}

TEST_F(AsyncPopupTest, WithoutALimitItWaitsForItsContent) {
    async1->ContentSeconds = -1;
    Request(Params("Async1", -1));
    app->StepSeconds(10);
    EXPECT_EQ(ActiveOverlay(), "LoadingOverlay");
    EXPECT_EQ(ActivePopup(), "Async1");
    EXPECT_FALSE(Shown(async1));
}

TEST_F(AsyncPopupTest, WithoutTheLoadingOverlayItGrowsInWhenReady) {
    async1->ContentSeconds = 0.2f;
    Request(Params("Async1", 3, false));
    EXPECT_EQ(ActiveOverlay(), "");
    ASSERT_TRUE(StepUntil([&] { return Shown(async1); }, 30));
    EXPECT_EQ(ActiveOverlay(), "");
}

TEST_F(AsyncPopupTest, PlainParametersMeanNoLimitAndTheirCallbacksAreNotCalled) {
    async1->ContentSeconds = 0.2f;
    int callbacks = 0;
    auto plain = std::make_shared<PopupParams>("Async1");
    plain->OpenCallback = [&] { ++callbacks; };
    plain->CloseCallback = [&](bool) { ++callbacks; };
    popups->Register(plain);
    ASSERT_TRUE(StepUntil([&] { return ActivePopup() == "Async1"; }));
    EXPECT_EQ(async1->PopupParams->WaitTimeInSeconds, -1);
    EXPECT_EQ(ActiveOverlay(), "LoadingOverlay");
    ASSERT_TRUE(StepUntil([&] { return Shown(async1); }, 30));
    SettlePopup();
    popups->Close();
    app->StepSeconds(0.3);
    EXPECT_EQ(ActivePopup(), "");
    EXPECT_EQ(callbacks, 0);
}

TEST_F(AsyncPopupTest, UnmetConditionsCloseThePopupUnseen) {
    async1->ConditionsMet = false;
    EXPECT_EQ(popups->Open("Async1"), nullptr);
    EXPECT_EQ(ActiveOverlay(), "");
    app->StepSeconds(0.3);
    EXPECT_EQ(ActivePopup(), "");
    EXPECT_EQ(async1->ContentRuns, 0);
}

TEST_F(AsyncPopupTest, ClosedBeforeReadyStopsLoadingAndTakesItsOverlayDown) {
    async1->ContentSeconds = 5;
    Request(Params("Async1", -1));
    popups->Close();
    EXPECT_EQ(ActiveOverlay(), "");
    EXPECT_FALSE(CoroutineController::Coroutines().count(async1->ContentKey()));
    app->StepSeconds(6);
    EXPECT_FALSE(Shown(async1));
    EXPECT_EQ(ActivePopup(), "");
}

TEST_F(AsyncPopupTest, ACloseButtonClickBeforeThePopupHasOpenedIsIgnored) {
    engine::Button& close = AddCloseButton(*async1);
    ASSERT_TRUE(close.GetGameObject().ActiveSelf());  // as the scene has it before any opening
    async1->ContentSeconds = 0.5f;
    Request(Params("Async1", -1));
    popups->CloseButtonClicked();  // while loading
    EXPECT_EQ(ActivePopup(), "Async1");
    EXPECT_EQ(ActiveOverlay(), "LoadingOverlay");
    ASSERT_TRUE(StepUntil([&] { return Shown(async1); }, 60));
    popups->CloseButtonClicked();  // while growing
    SettlePopup();
    EXPECT_EQ(ActivePopup(), "Async1");
    ASSERT_TRUE(async1->IsPopupOpened());
    ASSERT_TRUE(close.GetGameObject().ActiveSelf());

    EXPECT_TRUE(close.Press());
    ASSERT_TRUE(StepUntil([&] { return ActivePopup().empty(); }, 30));
    EXPECT_FALSE(Shown(async1));
}

// Mended: closing before the content is ready used to close whatever overlay was shown.
TEST_F(AsyncPopupTest, ClosedBeforeReadyLeavesAnUnrelatedOverlayAlone) {
    async1->ContentSeconds = 5;
    Request(Params("Async1", -1));
    overlays->Open(std::make_shared<OverlayParams>("O2", false, true, false));  // replaces the loading overlay
    popups->Close();
    EXPECT_EQ(ActiveOverlay(), "O2");
    EXPECT_TRUE(Shown(o2));
}

// Mended: a popup that became ready or closed took the loading overlay down even when a later
// popup had opened the same loading view again for itself.
TEST_F(AsyncPopupTest, ALaterPopupThatReopenedTheLoadingViewKeepsIt) {
    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "closed before ready" : "ready");
        async1->ContentSeconds = closeFirst ? 5 : 0.3f;
        async2->ContentSeconds = -1;
        Request(Params("Async1", -1));
        async2->OpenPopup(Params("Async2", -1));  // past the wait list: the same loading view
        ASSERT_EQ(ActiveOverlay(), "LoadingOverlay");
        if (closeFirst) popups->Close();
        app->StepSeconds(0.6);
        EXPECT_EQ(ActiveOverlay(), "LoadingOverlay");
        EXPECT_TRUE(Shown(loading));
        EXPECT_EQ(Shown(async1), !closeFirst);  // ready, it pops in all the same
        // The later popup's own close still takes it down.
        async2->ClosePopupNow();
        EXPECT_EQ(ActiveOverlay(), "");
        popups->CloseNow();
        app->StepSeconds(0.5);
    }
}

// Mended: every asynchronous popup's timer ran under one shared key, so a second popup had no
// time limit.
TEST_F(AsyncPopupTest, EachPopupKeepsItsOwnTimeLimit) {
    async1->ContentSeconds = -1;
    async2->ContentSeconds = -1;
    Request(Params("Async1", 1));
    async2->OpenPopup(std::make_shared<AsyncPopupParams>("Async2", 1, false));
    EXPECT_NE(async1->WaitTimerKey(), async2->WaitTimerKey());
    EXPECT_FALSE(log.Contains("ALREADY exists"));
    EXPECT_TRUE(CoroutineController::Coroutines().count(async1->WaitTimerKey()));
    EXPECT_TRUE(CoroutineController::Coroutines().count(async2->WaitTimerKey()));
    app->StepSeconds(1.5);
    EXPECT_EQ(log.Count("Waiting timer has finished. Closing popup!"), 2u);
}

}  // namespace
}  // namespace crayon::testing_nav
