// Panels and the content-manager base: opening, changing with its one-physics-step gap, the
// deferred follow-up of CloseAndDo, the definition table and the back key.
#include <stdexcept>

#include <gmock/gmock.h>

#include "src/kit/navigation/models/common_content_types.h"
#include "tests/kit/navigation/nav_fixture.h"

namespace crayon::testing_nav {
namespace {

using ::testing::ElementsAre;

// Records each panel notification as one line of text: event, type, frame and the type of the
// active parameters, or "-" when there are none. An opening of A on frame 5 reads "opening:A@5/-".
// One comparison can thus check the order, the frame and whether the parameters were already in
// place.
class PanelManagerTest : public NavFixture {
protected:
    void SetUp() override {
        // The base has to run first, since panels is null until Build has made the manager.
        NavFixture::SetUp();
        auto note = [this](const char* what) {
            // The inner lambda copies what, because note itself is gone once SetUp returns while
            // the listeners live on. The active parameters are read when the event fires, not when
            // the test looks.
            return [this, what](const std::string& type) {
                events.push_back(std::string(what) + ":" + type + "@" + std::to_string(engine::Time::FrameCount()) +
                                 (panels->ActiveParams() ? "/" + panels->ActiveParams()->ContentType : "/-"));
            };
        };
        panels->Opening.Add(note("opening"));
        panels->ActiveViewChanged.Add(note("changed"));
        panels->Closing.Add(note("closing"));
        panels->Closed.Add(note("closed"));
    }
    // Gives the current frame at the moment of the call, so a test must build its expected text
    // before stepping on, or pass an offset.
    std::string Frame(int offset = 0) const { return "@" + std::to_string(engine::Time::FrameCount() + offset); }
    std::vector<std::string> events;
};

TEST_F(PanelManagerTest, OpenShowsThePanelAndRaisesOpeningBeforeTheActiveViewChanges) {
    EXPECT_EQ(panels->Open("A"), panelA);
    EXPECT_TRUE(Shown(panelA));
    EXPECT_EQ(panelA->Parameters()->ContentType, "A");
    // "/-" and then "/A" show that the parameters are set between the two notifications, both
    // within the same frame.
    EXPECT_THAT(events, ElementsAre("opening:A" + Frame() + "/-", "changed:A" + Frame() + "/A"));
    // A panel reports its own opening; none of these does, so Opened never fires.
    EXPECT_FALSE(log.Contains("Content Opened: A"));
}

TEST_F(PanelManagerTest, OpenWhileAPanelIsShownIsRefused) {
    panels->Open("A");
    EXPECT_EQ(panels->Open("B"), nullptr);
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error, "[PanelManager] : A is ALREADY opened. Close it or use ChangePanel"));
    EXPECT_EQ(ActivePanel(), "A");
    EXPECT_FALSE(Shown(panelB));
}

TEST_F(PanelManagerTest, ChangeClosesAtOnceAndOpensOnePhysicsStepLater) {
    panels->Open("A");
    // Drops the entries from opening A, so that 0 and 1 are the close of A, and 2 and 3 the later
    // opening of B.
    events.clear();
    panels->ChangePanel("B");
    // The old panel's close is complete inside the call; the manager is idle in the gap.
    EXPECT_FALSE(Shown(panelA));
    EXPECT_EQ(ActivePanel(), "");
    EXPECT_THAT(events, ElementsAre("closing:A" + Frame() + "/A", "closed:A" + Frame() + "/-"));
    EXPECT_EQ(panels->PreviousPanelView.Get(), panelA);
    // With N as the frame of the change, the wait starts at its first check on N + 1 and is over
    // on N + 2. That holds only while a test frame is no shorter than the 0.02 s step.
    const int changedAt = engine::Time::FrameCount();
    ASSERT_TRUE(StepUntil([&] { return ActivePanel() == "B"; }));
    // A real-time wait of one fixed step (0.02 s) counted from its first check, the next frame.
    EXPECT_EQ(engine::Time::FrameCount(), changedAt + 2);
    EXPECT_TRUE(Shown(panelB));
    EXPECT_EQ(events[2], "opening:B" + Frame() + "/-");
    EXPECT_EQ(events[3], "changed:B" + Frame() + "/B");
}

TEST_F(PanelManagerTest, ChangeWhileIdleOpensInsideTheCall) {
    // With nothing to close there is no gap, so the result is checked without a step.
    panels->ChangePanel("B");
    EXPECT_EQ(ActivePanel(), "B");
    EXPECT_TRUE(Shown(panelB));
}

TEST_F(PanelManagerTest, ChangeToTheShownPanelKeepsItsOldParameters) {
    auto first = std::make_shared<PanelParams>("A");
    panels->Open(first);
    panels->ChangePanel(std::make_shared<PanelParams>("A"));
    app->StepFrames(3);
    // Shared pointers compare by address, so this tells the first parameters from the second
    // although both name "A". The new ones are dropped.
    EXPECT_EQ(panelA->Parameters(), first);
    EXPECT_EQ(ActivePanel(), "A");
    EXPECT_FALSE(log.Contains("Changing Panel To"));
}

TEST_F(PanelManagerTest, ChangeToAnUnregisteredPanelLeavesTheManagerIdle) {
    panels->Open("A");
    panels->ChangePanel("Nowhere");
    app->StepFrames(3);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[ContentManagerBase] : Content Definition could NOT be found!"));
    // The shown panel is given up even though the target does not exist, and nothing brings A
    // back. An overlay opened with parameters of an unknown type, in contrast, leaves the shown
    // one alone.
    EXPECT_EQ(ActivePanel(), "");
    EXPECT_FALSE(Shown(panelA));
}

TEST_F(PanelManagerTest, SecondChangeInTheGapWinsAndTheDeferredOpenIsRefused) {
    panels->Open("A");
    panels->ChangePanel("B");
    panels->ChangePanel("MainMenuPanel");  // idle: opens at once
    EXPECT_EQ(ActivePanel(), "MainMenuPanel");
    // Three frames outlast the two-frame gap, so the deferred opening of B has been tried and
    // refused by now.
    app->StepFrames(3);
    EXPECT_EQ(ActivePanel(), "MainMenuPanel");
    EXPECT_TRUE(log.Contains("MainMenuPanel is ALREADY opened. Close it or use ChangePanel"));
}

TEST_F(PanelManagerTest, GetPanelViewFindsClosedPanelsAndRejectsUnknownTypes) {
    EXPECT_EQ(panels->GetPanelView("B"), panelB);
    // Caught by hand because the message is checked as well as the type of the exception.
    try {
        panels->GetPanelView("Nowhere");
        FAIL() << "expected invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Content type Nowhere is not defined as a panel!");
    }
}

TEST_F(PanelManagerTest, CloseAndDoRunsAtOnceWhenIdleAndAfterOneStepOtherwise) {
    int runs = 0;
    panels->CloseAndDo([&] { ++runs; });
    EXPECT_EQ(runs, 1);  // synchronously

    panels->Open("A");
    bool idleWhenRun = false;
    // The action captures locals by reference, so the test has to step until it has run before
    // they go out of scope.
    panels->CloseAndDo([&] {
        ++runs;
        idleWhenRun = panels->ActiveView() == nullptr;
    });
    app->Step();
    EXPECT_EQ(runs, 1);
    app->Step();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(idleWhenRun);
}

TEST_F(PanelManagerTest, TwoCloseAndDoOnAPanelRunTheSecondAtOnceAndTheFirstAStepLater) {
    panels->Open("A");
    std::vector<std::string> order;
    panels->CloseAndDo([&] { order.push_back("first"); });
    // The first call has already closed A, which leaves the manager idle, so this action runs
    // inside the call while the first still waits for its step. Callers cannot count on actions
    // running in the order they were passed.
    panels->CloseAndDo([&] { order.push_back("second"); });
    EXPECT_THAT(order, ElementsAre("second"));
    app->Step();
    EXPECT_THAT(order, ElementsAre("second"));
    app->Step();
    EXPECT_THAT(order, ElementsAre("second", "first"));
}

TEST_F(PanelManagerTest, CompareActiveContentTypeIsFalseWhileIdle) {
    for (const char* type : {"", "A", "B"}) EXPECT_FALSE(panels->CompareActiveContentType(type)) << type;
    panels->Open("A");
    EXPECT_TRUE(panels->CompareActiveContentType("A"));
    EXPECT_FALSE(panels->CompareActiveContentType("B"));
}

TEST_F(PanelManagerTest, DefinitionsAndTheTypeIndex) {
    EXPECT_EQ(panels->GetDefinition<TestPanel<1>>(), panelB);
    // TestPopup<0> is registered, but with the popup manager, and the panel manager's lookup does
    // not find it.
    EXPECT_THROW(panels->GetDefinition<TestPopup<0>>(), std::out_of_range);

    panels->AddDefinition("A", panelB);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "A alreadys EXISTS in definitions!"));
    // The first registration of a name wins; the duplicate is logged and leaves the table as it
    // was.
    EXPECT_EQ(panels->Definitions().Find("A")->Get(), panelA);

    // B is already a plain definition, yet it may be added under a variation, whose table is made
    // on demand.
    panels->AddDefinition("B", panelB, "Holiday");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Variation Holiday does not exist. Adding new."));
    EXPECT_TRUE(panels->Variations.Find("Holiday")->ContainsKey("B"));
}

TEST_F(PanelManagerTest, OpenWithoutParametersIsAnError) {
    // The typed empty pointer selects the overload that takes parameters.
    EXPECT_EQ(panels->Open(PanelParamsPtr()), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Content Params could NOT be found!"));
}

TEST_F(PanelManagerTest, ClosedCallbackAndSecondClosedNotification) {
    auto params = std::make_shared<PanelParams>("A");
    int callbacks = 0;
    params->CloseCallback = [&](bool) { ++callbacks; };
    panels->Open(params);
    panels->Close();
    EXPECT_EQ(callbacks, 1);
    // The game's panels report their close again from their own Close: the manager is detached.
    panelA->OnClosed();
    // The callback runs once per report, 1 after Close and 2 after the extra OnClosed. Nothing
    // filters the repeat, so a close callback must be able to run twice.
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(log.Contains("ActiveView is NULL!"));
}

// Calls the back-key handler directly and moves the test clock by hand, so the limits of the
// one-second window can be hit exactly.
class EscapeTest : public PanelManagerTest {};

TEST_F(EscapeTest, MainMenuArmsQuitAndASecondPressWithinASecondQuits) {
    panels->Open(CommonContentTypes::MainMenuPanel);
    Nav::HandleEscapeButton();
    EXPECT_FALSE(app->QuitRequested());
    EXPECT_EQ(ActivePanel(), "MainMenuPanel");
    app->GetTestClock()->Advance(0.999);
    Nav::HandleEscapeButton();
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(EscapeTest, SecondPressAfterASecondOnlyArmsAgain) {
    panels->Open(CommonContentTypes::MainMenuPanel);
    Nav::HandleEscapeButton();
    // Exactly 1.0 s is already too late, so the second press arms again. The third comes 0.5 s
    // after that one, inside the new window, and quits.
    app->GetTestClock()->Advance(1.0);
    Nav::HandleEscapeButton();
    EXPECT_FALSE(app->QuitRequested());
    app->GetTestClock()->Advance(0.5);
    Nav::HandleEscapeButton();
    EXPECT_TRUE(app->QuitRequested());
}

TEST_F(EscapeTest, ClosesAPopupWithACloseButtonAndGoesToTheMainMenuInOneCall) {
    panels->Open("A");
    popups->Open("Closable");
    // Lets the opening animation end, so the key meets a popup that is fully open.
    SettlePopup();
    Nav::HandleEscapeButton();
    EXPECT_EQ(ActivePanel(), "");  // the change is under way
    EXPECT_TRUE(log.Contains("Closing active view..."));
    // Both conditions are awaited together because the popup's close and the panel's gap run side
    // by side and need not end on the same frame.
    EXPECT_TRUE(StepUntil([&] { return ActivePanel() == "MainMenuPanel" && ActivePopup().empty(); }, 30));
}

TEST_F(EscapeTest, NavFindsTheManagersAgainAfterTheyAreGone) {
    EXPECT_EQ(Nav::Panel(), panels);
    EXPECT_EQ(Nav::Popup(), popups);
    EXPECT_EQ(Nav::Overlay(), overlays);
    // The lookups above ran while the managers existed, so a pointer remembered by Nav would show
    // up here. No frame is stepped in between, and from this line on panels must not be
    // dereferenced.
    engine::Destroy(panels->GetGameObject());
    EXPECT_EQ(Nav::Panel(), nullptr);
}

}  // namespace
}  // namespace crayon::testing_nav
