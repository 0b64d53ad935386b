// Frame-stepped routines: every wait kind, nesting, stopping, and ownership by behaviours.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/routines/routine.h"
#include "engine/routines/routine_scheduler.h"
#include "tests/support/test_app.h"

namespace {

using engine::Routine;
using engine::RoutineHandle;
using engine::Time;
using ::testing::ElementsAre;

using Journal = std::vector<std::string>;

// Tags an event with the current frame number, so that one comparison checks order and timing
// together. SetUp takes the first step, so tests begin at frame 1 and their own first Step is
// frame 2.
std::string At(const std::string& what) { return what + "@" + std::to_string(Time::FrameCount()); }

// Behaviour that owns the routines under test. It records its Update and LateUpdate calls, against
// which the resume point of a routine within a frame can be placed, and onUpdate lets a test start
// a routine from inside Update.
class Host : public engine::Behaviour {
public:
    explicit Host(Journal* journal = nullptr) : _journal(journal) {}
    void Update() override {
        if (_journal) _journal->push_back(At("Update"));
        if (!onUpdate) return;
        auto call = onUpdate;  // the handler may clear itself
        call();
    }
    void LateUpdate() override {
        if (_journal) _journal->push_back(At("LateUpdate"));
    }
    std::function<void()> onUpdate;

private:
    // Borrowed, and null when the calls are not to be recorded.
    Journal* _journal;
};

// Counts how many times its body resumed; the counter is read by the test.
Routine CountFrames(int& count) {
    // The first increment happens inside the start call, before any wait; after that there is one
    // per frame in which the routine is resumed.
    for (;;) {
        ++count;
        co_await engine::WaitForNextFrame();
    }
}

// The wait and the name are taken by value, so they live in the coroutine's own frame across the
// suspension. The journal is a reference and has to outlive the routine.
Routine Steps(Journal& j, engine::Wait wait, std::string name = "r") {
    j.push_back(At(name + ".begin"));
    co_await std::move(wait);
    j.push_back(At(name + ".end"));
}

// Member order matters: the host gets the journal's address and is created in the app's scene, so
// journal, app, scene and host are initialised in that order. Destruction runs backwards, so the
// journal outlives the host that points to it.
class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Step();  // past the first frame, whose delta is 0
        // Drops the entries that the host recorded during that first frame.
        journal.clear();
    }
    Journal journal;
    engine::Application app{testing_support::HeadlessTestConfig()};
    engine::Scene& scene = app.GetScene();
    Host& host = scene.CreateGameObject("host").AddComponent<Host>(&journal);
};

TEST_F(RoutineTest, StartRunsTheBodyToItsFirstWaitAndResumesOnALaterFrame) {
    Journal j;
    RoutineHandle h = host.StartCoroutine(Steps(j, engine::WaitForNextFrame()));
    // The routine is still waiting, so its handle is set. One that ends within the start call
    // gives an empty handle, as the next test shows.
    EXPECT_TRUE(h);
    EXPECT_THAT(j, ElementsAre("r.begin@1"));
    app.Step();
    EXPECT_THAT(j, ElementsAre("r.begin@1", "r.end@2"));
    EXPECT_FALSE(engine::RoutineScheduler::Instance().IsRunning(h));
}

Routine NoWait(int& ran) {
    ++ran;
    co_return;
}

TEST_F(RoutineTest, BodyWithoutWaitCompletesInsideTheStartCall) {
    int ran = 0;
    RoutineHandle h = host.StartCoroutine(NoWait(ran));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(h);
}

TEST_F(RoutineTest, NextFrameStartedDuringUpdateResumesTheFollowingFrame) {
    Journal j;
    // Waiting routines are resumed after Update, so one started in the Update of frame 2 could be
    // picked up in that same frame. It must wait for frame 3.
    host.onUpdate = [&] {
        host.onUpdate = nullptr;
        host.StartCoroutine(Steps(j, engine::WaitForNextFrame()));
    };
    app.StepFrames(2);
    EXPECT_THAT(j, ElementsAre("r.begin@2", "r.end@3"));
}

TEST_F(RoutineTest, GameSecondsFollowTheTimeScale) {
    Journal j;
    host.StartCoroutine(Steps(j, engine::WaitForSeconds(0.1f)));
    // Four frames make 0.08 s, short of the 0.1 s asked for.
    app.StepFrames(4);
    EXPECT_EQ(j.size(), 1u);
    app.Step();  // 5 frames of 0.02 s
    EXPECT_THAT(j, ElementsAre("r.begin@1", "r.end@6"));

    j.clear();
    Time::SetTimeScale(0.5f);
    host.StartCoroutine(Steps(j, engine::WaitForSeconds(0.1f)));
    // At half scale a frame adds 0.01 s of game time, so the same wait takes ten frames instead of
    // five.
    app.StepFrames(9);
    EXPECT_EQ(j.size(), 1u);
    app.Step();
    EXPECT_EQ(j.size(), 2u);
    // The scale is set through static calls and not on the app, so it is put back before the test
    // ends.
    Time::SetTimeScale(1);
}

TEST_F(RoutineTest, GameSecondsNeverEndWhileTheTimeScaleIsZero) {
    Journal j;
    Time::SetTimeScale(0);
    host.StartCoroutine(Steps(j, engine::WaitForSeconds(0.01f)));
    app.StepFrames(200);
    EXPECT_EQ(j.size(), 1u);
    Time::SetTimeScale(1);
    // One frame at normal scale adds 0.02 s, more than the 0.01 s still to wait.
    app.Step();
    EXPECT_EQ(j.size(), 2u);
}

TEST_F(RoutineTest, RealSecondsIgnoreTheTimeScaleAndFixTheDeadlineAtTheFirstCheck) {
    Journal j;
    Time::SetTimeScale(0);
    host.StartCoroutine(Steps(j, engine::WaitForSecondsRealtime(0.1f)));
    // A long stall before the first check does not count: the deadline is set there.
    app.GetTestClock()->Advance(5.0);
    app.Step();  // first check: deadline = now + 0.1
    EXPECT_EQ(j.size(), 1u);
    // Four frames after the deadline was set, 0.08 s have passed; the fifth brings the 0.1 s. Had
    // the deadline been set at the start call, the 5 s stall would have ended the wait at the
    // first check.
    app.StepFrames(4);
    EXPECT_EQ(j.size(), 1u);
    app.Step();
    EXPECT_EQ(j.size(), 2u);
    Time::SetTimeScale(1);
}

TEST_F(RoutineTest, UntilIsCheckedOnceAFrameAfterUpdateAndBeforeLateUpdate) {
    int checks = 0;
    bool open = false;
    host.StartCoroutine(Steps(journal, engine::WaitUntil([&] {
                                  ++checks;
                                  return open;
                              })));
    app.StepFrames(3);
    // Frames 2, 3 and 4 check once each; the start call itself does not check.
    EXPECT_EQ(checks, 3);
    open = true;
    journal.clear();
    app.Step();
    EXPECT_THAT(journal, ElementsAre("Update@5", "r.end@5", "LateUpdate@5"));
    EXPECT_EQ(checks, 4);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    // Started in the Update of frame 2, the routine must end in that same frame, but only after
    // LateUpdate.
    host.onUpdate = [&] {
        host.onUpdate = nullptr;
        host.StartCoroutine(Steps(journal, engine::WaitForEndOfFrame()));
    };
    app.Step();
    EXPECT_THAT(journal, ElementsAre("Update@2", "r.begin@2", "LateUpdate@2", "r.end@2"));
}

Routine FixedSteps(Journal& j, int count) {
    for (int i = 0; i < count; ++i) {
        co_await engine::WaitForFixedUpdate();
        // Records whether the routine was resumed from inside a fixed step, not just in which
        // frame.
        j.push_back(At(Time::InFixedStep() ? "fixed" : "not-fixed"));
    }
}

TEST_F(RoutineTest, FixedStepResumesInsideTheNextFixedStep) {
    Journal j;
    host.StartCoroutine(FixedSteps(j, 3));
    // Each wait takes one fixed step, and a test frame holds one, so three waits end in frames 2,
    // 3 and 4.
    app.StepFrames(3);
    EXPECT_THAT(j, ElementsAre("fixed@2", "fixed@3", "fixed@4"));
}

Routine Inner(Journal& j) {
    j.push_back(At("inner.begin"));
    co_await engine::WaitForNextFrame();
    co_await engine::WaitForNextFrame();
    j.push_back(At("inner.end"));
}

Routine Outer(Journal& j) {
    j.push_back(At("outer.begin"));
    // The inner routine's two waits end in frames 2 and 3. The outer one goes on in frame 3 too,
    // with no extra frame in between.
    co_await Inner(j);
    j.push_back(At("outer.after"));
}

TEST_F(RoutineTest, NestedRoutineRunsItsFirstStepAtOnceAndTheOuterGoesOnWhenItEnds) {
    Journal j;
    host.StartCoroutine(Outer(j));
    EXPECT_THAT(j, ElementsAre("outer.begin@1", "inner.begin@1"));
    app.StepFrames(2);
    EXPECT_THAT(j, ElementsAre("outer.begin@1", "inner.begin@1", "inner.end@3", "outer.after@3"));
}

Routine OuterOfInstant(Journal& j, int& ran) {
    co_await NoWait(ran);
    j.push_back(At("outer.after"));
}

TEST_F(RoutineTest, NestedRoutineThatEndsAtOnceLetsTheOuterGoOnNextFrame) {
    Journal j;
    int ran = 0;
    host.StartCoroutine(OuterOfInstant(j, ran));
    // The inner body has already run within the start call, yet the outer one is still suspended
    // at its co_await and goes on only with the next frame.
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(j.empty());
    app.Step();
    EXPECT_THAT(j, ElementsAre("outer.after@2"));
}

class WaitForCount : public engine::CustomYieldInstruction {
public:
    explicit WaitForCount(int& counter) : _counter(counter) {}
    // Checked once a frame from frame 2 on. The counter becomes 1, 2, 3, and the third check
    // returns false, so the routine goes on in frame 4.
    bool KeepWaiting() override { return ++_counter < 3; }

private:
    int& _counter;
};

Routine CustomWait(Journal& j, int& counter) {
    co_await WaitForCount(counter);
    j.push_back(At("custom.end"));
}

TEST_F(RoutineTest, CustomWaitEndsWhenKeepWaitingTurnsFalse) {
    Journal j;
    int counter = 0;
    host.StartCoroutine(CustomWait(j, counter));
    app.StepFrames(3);
    EXPECT_EQ(counter, 3);
    EXPECT_THAT(j, ElementsAre("custom.end@4"));
}

// Sets a flag when the routine's frame is freed.
struct FrameGuard {
    bool& freed;
    ~FrameGuard() { freed = true; }
};

// The handle is taken by reference because it is assigned only after StartCoroutine returns, when
// the body has already run to its first wait. By the time the body uses it, one frame later, it is
// set.
Routine StopsItself(engine::Behaviour& owner, RoutineHandle& self, Journal& j, bool& freed) {
    // A local of the coroutine frame: its destructor also runs when the frame is destroyed while
    // suspended, which is the case here, as the body does not reach its end.
    FrameGuard guard{freed};
    co_await engine::WaitForNextFrame();
    owner.StopCoroutine(self);
    j.push_back(At("after-stop"));  // the body runs on to its next wait
    co_await engine::WaitForNextFrame();
    j.push_back(At("never"));
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWaitAndFreesItsFrame) {
    Journal j;
    bool freed = false;
    RoutineHandle self;
    self = host.StartCoroutine(StopsItself(host, self, j, freed));
    app.Step();
    EXPECT_THAT(j, ElementsAre("after-stop@2"));
    EXPECT_TRUE(freed);
    app.StepFrames(3);
    EXPECT_THAT(j, ElementsAre("after-stop@2"));
}

TEST_F(RoutineTest, RoutinesStopOnDeactivateAndDestroyButNotOnDisable) {
    auto& disabled = scene.CreateGameObject("disabled").AddComponent<Host>();
    auto& deactivated = scene.CreateGameObject("deactivated").AddComponent<Host>();
    auto& destroyed = scene.CreateGameObject("destroyed").AddComponent<Host>();
    int a = 0, b = 0, c = 0;
    disabled.StartCoroutine(CountFrames(a));
    deactivated.StartCoroutine(CountFrames(b));
    destroyed.StartCoroutine(CountFrames(c));
    app.Step();
    // Each routine counted once at its start and once in this frame: 3 * 2 = 6.
    EXPECT_EQ(a + b + c, 6);

    disabled.SetEnabled(false);
    deactivated.GetGameObject().SetActive(false);
    engine::Destroy(destroyed.GetGameObject());
    app.Step();  // the destroyed object lives until the end of this frame
    // Disabling leaves a running, deactivating stops b at once, and c still gets this frame before
    // its object goes.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    deactivated.GetGameObject().SetActive(true);  // not restarted
    app.StepFrames(2);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    auto& off = scene.CreateGameObject("off").AddComponent<Host>();
    off.GetGameObject().SetActive(false);
    // Set up before the start call so that it catches the error logged there.
    engine::LogCapture log;
    int count = 0;
    EXPECT_FALSE(off.StartCoroutine(CountFrames(count)));
    // Calling the coroutine function only creates the routine; the body does not run until a start
    // is accepted.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "inactive"));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineStopsTheRoutineItWaitsFor) {
    Journal j;
    RoutineHandle h = host.StartCoroutine(Outer(j));
    // The inner routine is now at its second wait and would end in frame 3 if it were left
    // running.
    app.Step();
    host.StopCoroutine(h);
    app.StepFrames(3);
    EXPECT_THAT(j, ElementsAre("outer.begin@1", "inner.begin@1"));
    EXPECT_EQ(engine::RoutineScheduler::Instance().RunningCount(), 0u);
}

// The inner routine deactivates the object that owns both routines, then keeps using a local of
// the outer routine's frame within the same step: that frame must still be there.
Routine InnerThatDeactivates(engine::GameObject& owner, int& outerLocal) {
    co_await engine::WaitForNextFrame();
    // This stops both routines while the inner one is running. The next line still writes to a
    // local in the outer frame, so neither frame may be freed before this step returns.
    owner.SetActive(false);
    ++outerLocal;
    co_await engine::WaitForNextFrame();
    ++outerLocal;  // never reached: the routine stopped
}

Routine OuterWithLocal(engine::GameObject& owner, int& seen) {
    int local = 41;
    co_await InnerThatDeactivates(owner, local);
    seen = local;  // never reached
}

TEST_F(RoutineTest, InnerRoutineThatStopsItsOwnerMidStepKeepsTheOuterFrameUntilItsStepEnds) {
    int seen = 0;
    host.StartCoroutine(OuterWithLocal(host.GetGameObject(), seen));
    app.StepFrames(3);
    // Still 0 and not 42, the value local has after its one increment, because the outer routine
    // was not resumed.
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(engine::RoutineScheduler::Instance().RunningCount(), 0u);
}

TEST_F(RoutineTest, NamedRoutineGivesItsDefaultKey) {
    int count = 0;
    Routine r = CountFrames(count).Named("Spawner", "SpawnLoop");
    // The two parts are joined without a separator. The routine is not started here, since the key
    // comes from Named alone.
    EXPECT_EQ(r.DefaultKey(), "SpawnerSpawnLoop");
    EXPECT_EQ(Routine().DefaultKey(), "");
}

}  // namespace
