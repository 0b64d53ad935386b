// The keyed routine registry: refusals, overrides, stops, finish callbacks and their order.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/utils/coroutine/coroutine_worker.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

using engine::Routine;
using engine::Time;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Journal = std::vector<std::string>;

// Checks the keyed routine registry frame by frame. Registry events, finish callbacks and one
// routine body write notes stamped with the frame number, so a single list comparison covers both
// order and timing. SetUp steps the application once, so a test body begins in frame 1 and its own
// first step is frame 2. A start under a key registers the routine at once, but its body first
// runs in the next step. The last two tests build their own applications, one to count allocations
// and one to replace the scene under the registry.
std::string At(const std::string& what) { return what + "@" + std::to_string(Time::FrameCount()); }

// Counts its steps; one step per frame.
Routine Counter(int& steps) {
    // Never ends by itself, so the routine stays registered until something stops it and the step
    // count shows how long it really ran.
    for (;;) {
        ++steps;
        co_await engine::WaitForNextFrame();
    }
}
// The two name parts joined, "TestCounter", are the default key when a start or stop gives none.
Routine NamedCounter(int& steps) { return Counter(steps).Named("Test", "Counter"); }

Routine EndsAtFirstStep(int& steps) {
    ++steps;
    co_return;
}

Routine WaitsSeconds(Journal& j, float seconds) {
    j.push_back(At("begin"));
    co_await engine::WaitForSeconds(seconds);
    j.push_back(At("end"));
}

class CoroutineControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TalLog::IsDebugModeOn = true;
        _started = CoroutineController::CoroutineStarted.Add(
            [this](TalCoroutine& c) { events.push_back(At("started:" + c.Key)); });
        _finished = CoroutineController::CoroutineFinished.Add([this](TalCoroutine& c, bool stopped) {
            events.push_back(At(std::string(stopped ? "stopped:" : "finished:") + c.Key));
        });
        app.Step();
    }
    void TearDown() override {
        // The events are static and the handlers capture this fixture, so they have to be removed
        // before it is destroyed.
        CoroutineController::CoroutineStarted.Remove(_started);
        CoroutineController::CoroutineFinished.Remove(_finished);
        engine::ResetProcessState();
    }
    // The callback receives true when the routine was stopped and false when its body ran to the
    // end, and the note records which.
    CoroutineController::OnFinished Note(const std::string& name) {
        return [this, name](bool stopped) { events.push_back(At(name + (stopped ? "(true)" : "(false)"))); };
    }
    std::vector<std::string> ActiveKeys() { return CoroutineWorker::Instance().ActiveCoroutines; }

    Journal events;
    engine::LogCapture log;
    // Members are built in order and destroyed in reverse, so the log capture is in place before
    // the application starts and outlasts it.
    engine::Application app{testing_support::HeadlessTestConfig()};

private:
    engine::EventToken _started, _finished;
};

TEST_F(CoroutineControllerTest, SecondStartUnderADefaultKeyInUseIsRefused) {
    int first = 0, second = 0;
    CoroutineController::StartCoroutine(NamedCounter(first), false, Note("first"));
    CoroutineController::StartCoroutine(NamedCounter(second), false, Note("second"));
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error,
                     "[CoroutineController] : Coroutine ALREADY exists! Key: TestCounter\nHint: You can override "
                     "it or if you want multiple instances then give this coroutine a key!"));
    app.StepFrames(3);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 0);
    // The refused start leaves no trace here: no started event, and its finish callback is not
    // called either.
    EXPECT_THAT(events, ElementsAre("started:TestCounter@1"));
    EXPECT_THAT(ActiveKeys(), ElementsAre("TestCounter"));
}

TEST_F(CoroutineControllerTest, OverrideStopsTheFirstBeforeTheSecondStarts) {
    int first = 0, second = 0;
    CoroutineController::StartCoroutine(NamedCounter(first), false, Note("first"));
    app.Step();
    CoroutineController::StartCoroutine(NamedCounter(second), true, Note("second"));
    EXPECT_THAT(events, ElementsAre("started:TestCounter@1", "stopped:TestCounter@2", "started:TestCounter@2"));
    EXPECT_FALSE(log.Contains("OVERRIDEN"));  // Info is below the controller's threshold
    // The stopped event comes at the moment of the stop, but the first run's callback comes a
    // frame later. By then the key belongs to the second run, and the late finish must not
    // unregister it, which the checks below confirm.
    app.Step();
    EXPECT_THAT(events, ElementsAre("started:TestCounter@1", "stopped:TestCounter@2", "started:TestCounter@2",
                                    "first(true)@3"));
    app.Step();
    // The first run stepped in frame 2 only; the second stepped in frames 3 and 4.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("TestCounter"));
    EXPECT_THAT(ActiveKeys(), ElementsAre("TestCounter"));
}

TEST_F(CoroutineControllerTest, StartedAndStoppedInOneFrameNeverAdvances) {
    int steps = 0;
    CoroutineController::StartCoroutine(Counter(steps), "k", false, Note("cb"));
    CoroutineController::StopCoroutine("k");
    EXPECT_THAT(events, ElementsAre("started:k@1", "stopped:k@1"));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("k"));
    app.Step();
    EXPECT_EQ(steps, 0);
    EXPECT_THAT(events, ElementsAre("started:k@1", "stopped:k@1", "cb(true)@2"));
    // Further frames add nothing: the callback comes once, and a stopped routine raises no second
    // event.
    app.StepFrames(2);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_THAT(ActiveKeys(), IsEmpty());
}

TEST_F(CoroutineControllerTest, BodyEndingAtItsFirstStepFinishesOneFrameLaterCallbackFirst) {
    int steps = 0;
    CoroutineController::StartCoroutine(EndsAtFirstStep(steps), "once", false, Note("cb"));
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("once"));
    app.Step();
    EXPECT_EQ(steps, 1);
    // On a natural end the callback comes before the finished event, in the same frame. After a
    // stop the order is the reverse, with the event at once and the callback later.
    EXPECT_THAT(events, ElementsAre("started:once@1", "cb(false)@2", "finished:once@2"));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("once"));
    EXPECT_EQ(CoroutineController::Coroutines().count("once"), 0u);
}

TEST_F(CoroutineControllerTest, StopByRoutineUsesTheDefaultKeyOfAnyRun) {
    int first = 0, other = 0;
    CoroutineController::StartCoroutine(NamedCounter(first));
    // The routine passed here is a new one that is never run. It only carries the default key,
    // which is why its own counter stays 0.
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(NamedCounter(other)));
    CoroutineController::StopCoroutine(NamedCounter(other));
    app.StepFrames(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(other, 0);
    EXPECT_THAT(events, ElementsAre("started:TestCounter@1", "stopped:TestCounter@1"));
    // An absent routine does nothing.
    CoroutineController::StopCoroutine(Routine());
    EXPECT_FALSE(log.Contains("does NOT exist"));
}

TEST_F(CoroutineControllerTest, StoppingAnUnknownKeyIsAnError) {
    CoroutineController::StopCoroutine("missing");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[CoroutineController] : Coroutine does NOT exist! Key: missing"));
}

TEST_F(CoroutineControllerTest, StopDuringAWaitIsNoticedWhenTheWaitEnds) {
    Journal j;
    CoroutineController::StartCoroutine(WaitsSeconds(j, 1.f), "wait", false, Note("cb"));
    app.StepFrames(2);
    CoroutineController::StopCoroutine("wait");
    // The wait began in frame 2 and the stop came in frame 3. These 47 frames lead to frame 50,
    // still short of the wait's end, so the callback has not come yet.
    app.StepFrames(47);
    EXPECT_EQ(events.back(), "stopped:wait@3");
    app.StepFrames(20);
    // No "end" note is written: once the wait is over the stopped body is not resumed.
    EXPECT_THAT(j, ElementsAre("begin@2"));
    EXPECT_EQ(events.back(), "cb(true)@52");  // 1 s of 0.02 s frames after the wait began
}

TEST_F(CoroutineControllerTest, KeylessDelayedActionIsUnregisteredAndRunsInRealTime) {
    int calls = 0;
    Time::SetTimeScale(0);
    CoroutineController::DoAfterGivenTime(0.1f, [&] { ++calls; });
    // Without a key the action enters neither the map nor the list of active keys, and raises no
    // events, so it cannot be stopped by key.
    EXPECT_TRUE(CoroutineController::Coroutines().empty());
    EXPECT_THAT(ActiveKeys(), IsEmpty());
    EXPECT_THAT(events, IsEmpty());
    // One frame starts the routine and five frames of 0.02 s make up the 0.1 s, which passes even
    // though the time scale is 0.
    app.StepFrames(6);
    EXPECT_EQ(calls, 1);

    // In game time it waits while the time scale is 0.
    CoroutineController::DoAfterGivenTime(
        0.1f, [&] { ++calls; }, "scaled", false, false);
    app.StepFrames(50);
    EXPECT_EQ(calls, 1);
    Time::SetTimeScale(1);
    app.StepFrames(7);
    EXPECT_EQ(calls, 2);
    // The wait makes no progress up to frame 57, where the scale goes back to 1. Five frames of
    // 0.02 s then give 0.1 s, so it finishes in frame 62.
    EXPECT_THAT(events, ElementsAre("started:scaled@7", "finished:scaled@62"));
}

TEST_F(CoroutineControllerTest, ActionExtensionsAndEnumeratorExtensionsGoThroughTheRegistry) {
    int calls = 0, steps = 0;
    ActionExtensions::DoAfterGivenTime([&] { ++calls; }, 0.05f, "delay");
    EnumeratorExtensions::StartCoroutine(Counter(steps), "count");
    EXPECT_THAT(ActiveKeys(), ElementsAre("delay", "count"));
    app.StepFrames(6);
    EXPECT_EQ(calls, 1);
    // The explicit key decides what is stopped, even though the routine passed with it is absent.
    EnumeratorExtensions::StopCoroutine(Routine(), "count");
    EXPECT_THAT(ActiveKeys(), IsEmpty());
}

TEST_F(CoroutineControllerTest, KeyedConditionReplacesARoutineUnderItsKey) {
    bool open = false;
    int first = 0, second = 0;
    CoroutineController::DoAfterCondition([&] { return open; }, [&] { ++first; }, "cond");
    // Replaces the first wait without an override flag and without an error, unlike a plain start,
    // which refuses a key in use. The condition is still false here, so the first action has had
    // no chance to run.
    CoroutineController::DoAfterCondition([&] { return open; }, [&] { ++second; }, "cond");
    open = true;
    app.StepFrames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "cond"));

    int physics = 0;
    CoroutineController::DoAfterPhysicsStep([&] { ++physics; });
    app.StepFrames(3);
    // Three frames pass but the action runs once: it is a single delayed call, not a repeated one.
    EXPECT_EQ(physics, 1);
}

class Starter : public engine::Behaviour {};

TEST_F(CoroutineControllerTest, RoutinesRunOnAHiddenHostThatOutlivesTheirStarterAndSceneLoads) {
    int steps = 0;
    engine::GameObject& starter = app.GetScene().CreateGameObject("starter");
    starter.AddComponent<Starter>();
    CoroutineController::StartCoroutine(Counter(steps), "bg");
    engine::Destroy(starter);
    app.GetScene().LoadScene(nullptr);
    app.StepFrames(3);
    // One step for each of the three frames: neither destroying the object nor loading a scene
    // cost the routine a turn.
    EXPECT_EQ(steps, 3);
    engine::GameObject* host = app.GetScene().Find("_CoroutineWorker");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetComponent<CoroutineWorker>(), &CoroutineWorker::Instance());
}

// The registry reuses its coroutines, map nodes and key texts: once they have grown, keyed
// starts, overrides and finishes allocate nothing, with the key of each run as it should be.
TEST(CoroutineRegistryTest, KeyedStartsOverridesAndFinishesAllocateNothingOnceWarm) {
    engine::Application app{testing_support::HeadlessTestConfig()};
    app.Step();
    // Short strings are usually held inside the string object itself, so copying a short key would
    // not show up in the allocation count.
    const std::string key = "a key too long to fit in a short string";
    int counted = 0, ended = 0;
    std::vector<std::string> keys;
    keys.reserve(64);
    auto cycle = [&] {
        CoroutineController::StartCoroutine(Counter(counted), key, true);
        CoroutineController::StartCoroutine(EndsAtFirstStep(ended), key, true);  // stops the counter
        CoroutineController::StartCoroutine(EndsAtFirstStep(ended).Named("Test", "Ends"), true);
        // Lets the stopped counter and both short routines finish and leave the registry, so each
        // cycle starts with their keys free.
        for (int i = 0; i < 3; ++i) app.Step();
    };
    // Warm-up: the storage grows here, before counting begins.
    for (int i = 0; i < 3; ++i) cycle();
    EXPECT_TRUE(CoroutineController::Coroutines().empty());
    {
        testing_support::AllocationWatch allocations;
        for (int i = 0; i < 5; ++i) cycle();
        EXPECT_EQ(allocations.Count(), 0);
    }
    // Two short routines end in each cycle, over 3 warm-up and 5 counted cycles: 2 x 8 = 16.
    EXPECT_EQ(ended, 16);
    EXPECT_EQ(counted, 0);  // stopped before its first step, every time
    CoroutineController::StartCoroutine(Counter(counted), key);
    ASSERT_EQ(CoroutineController::Coroutines().size(), 1u);
    // Reused storage must hold the new key in both places, the map entry and the coroutine itself.
    EXPECT_EQ(CoroutineController::Coroutines().begin()->first, key);
    EXPECT_EQ(CoroutineController::Coroutines().begin()->second->Key, key);
    // No fixture resets the shared registry after this test, so the counter still registered is
    // dropped by hand.
    CoroutineController::ForgetAll();
}

TEST(CoroutineWorkerTest, HostIsRecreatedWhenItsSceneIsGone) {
    int steps = 0;
    {
        engine::Application first(testing_support::HeadlessTestConfig());
        CoroutineController::StartCoroutine(Counter(steps), "k");
        first.StepFrames(2);
    }
    // The old host and its routines went with their scene; the key does not block a new start.
    EXPECT_EQ(CoroutineWorker::Existing(), nullptr);
    EXPECT_TRUE(CoroutineController::Coroutines().empty());
    engine::Application second(testing_support::HeadlessTestConfig());
    engine::LogCapture log;
    CoroutineController::StartCoroutine(Counter(steps), "k");
    second.StepFrames(2);
    // Two steps under each application. The empty log below shows that the second start was not
    // refused as a duplicate key.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(&CoroutineWorker::Instance().GetGameObject().GetScene(), &second.GetScene());
}

}  // namespace
}  // namespace crayon
