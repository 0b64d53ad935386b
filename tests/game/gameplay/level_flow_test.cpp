// The level's own life cycle, the crossfade between levels and the confetti: completion always
// through the scheduler, an end during a running fade-in, restarts and the batch delay rule.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/render/particle_system.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/confetti_behaviour.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// Drives level completion, the crossfade and the confetti through a headless application and
// checks their timing in frames of 0.02 s. A test starts an action, then steps the application
// until a callback has set a flag or counter. The events belong to the classes and not to an
// object, so listeners that capture a test's locals are removed again by token. TearDown forgets
// running coroutines before the application, a member, is destroyed.
class LevelFlowTest : public ::testing::Test {
protected:
    void TearDown() override { CoroutineController::ForgetAll(); }
    engine::Application app{testing_support::HeadlessTestConfig()};
    engine::Scene& scene = app.GetScene();
};

TEST_F(LevelFlowTest, CompletionComesThroughTheSchedulerAfterItsRealTimeDelay) {
    struct Case {
        bool success;
        float delay;
        int framesUntilCompleted;  // at 0.02 s a frame
        int confettiLaunches;
    };
    // A zero delay still takes one frame, because a later Step delivers the completion; a delay of
    // 1 s takes 1 / 0.02 = 50. Only the successful case launches confetti.
    const Case cases[] = {{false, 0.f, 1, 0}, {true, 0.f, 1, 1}, {false, 1.f, 50, 0}};
    for (const Case& c : cases) {
        auto& root = scene.CreateGameObject("Level");
        auto& camObject = scene.CreateGameObject("vcam", &root.GetTransform());
        auto& vcam = camObject.AddComponent<engine::VirtualCamera>();
        vcam.SetFollow(&root.GetTransform());
        vcam.SetLookAt(&root.GetTransform());
        auto& level = root.AddComponent<LevelBehaviour>();
        level._vCam.Reset(&vcam);
        int completes = 0, launches = 0;
        std::vector<bool> results;
        auto t1 = LevelBehaviour::OnComplete.Add([&] { ++completes; });
        auto t2 = LevelBehaviour::Completed.Add([&](bool s) { results.push_back(s); });
        auto t3 = ConfettiBehaviour::LaunchBegin.Add([&] { ++launches; });

        level.OnLevelComplete(c.success, c.delay);
        // The two events differ in timing: OnComplete has fired by the time the call returns,
        // while Completed, which carries the result, waits for the scheduler even with no delay.
        EXPECT_EQ(completes, 1);
        EXPECT_TRUE(results.empty()) << "delivered inside the call";
        EXPECT_EQ(vcam.GetFollow(), nullptr);
        EXPECT_EQ(vcam.GetLookAt(), nullptr);
        EXPECT_EQ(launches, c.confettiLaunches);
        int frames = 0;
        // The cap of 200 frames, four times the longest expected wait, turns a completion that
        // never comes into a failed size check instead of an endless loop.
        while (results.empty() && frames < 200) {
            app.Step();
            ++frames;
        }
        EXPECT_NEAR(frames, c.framesUntilCompleted, 1) << "delay " << c.delay;
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.success);
        // The lambdas refer to variables of this pass, so they must be gone before the next pass
        // declares its own.
        LevelBehaviour::OnComplete.Remove(t1);
        LevelBehaviour::Completed.Remove(t2);
        ConfettiBehaviour::LaunchBegin.Remove(t3);
        scene.Destroy(root);
        app.Step();
    }
}

class CrossfadeTest : public LevelFlowTest {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        auto& canvas = engine::UiBuilder::CreateCanvas(scene, "Cover");
        auto& object = engine::UiBuilder::CreateElement(scene, "Crossfade", canvas.GetTransform(), {0, 0}, {100, 100});
        image = &object.AddComponent<engine::Image>();
        image->SetColor(engine::Color(0.5f, 0.7f, 0.9f, 1));
        fade = &object.AddComponent<CrossfadeBehaviour>();
        fade->CrossfadeIn = 1.f;
        fade->CrossfadeOut = 1.f;
    }
    void TearDown() override { LevelFlowTest::TearDown(); }
    // Takes the flag by reference because a callback sets it during Step; a copy would never
    // change. Gives 0 for a flag already set and 500 for one that never is.
    int FramesUntil(const bool& flag) {
        int frames = 0;
        while (!flag && frames < 500) {
            app.Step();
            ++frames;
        }
        return frames;
    }
    engine::Image* image = nullptr;
    CrossfadeBehaviour* fade = nullptr;
    engine::LogCapture log;
};

TEST_F(CrossfadeTest, CoversThenUncoversAndAnEndDuringTheFadeInCompletesItThenTakesTheWholeFadeOut) {
    EXPECT_FALSE(fade->GetGameObject().ActiveSelf()) << "hidden until a transition begins";
    EXPECT_EQ(CrossfadeBehaviour::Instance(), fade);

    bool covered = false;
    fade->BeginTransition([&] { covered = true; });
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "Begin TRANSITION"));
    EXPECT_TRUE(fade->GetGameObject().ActiveSelf());
    EXPECT_NEAR(FramesUntil(covered), 50, 1);
    EXPECT_NEAR(image->GetColor().a, 1.f, 1e-4f);

    bool uncovered = false;
    fade->EndTransition([&] { uncovered = true; });
    EXPECT_NEAR(FramesUntil(uncovered), 50, 1);
    EXPECT_FALSE(fade->GetGameObject().ActiveSelf());

    // Ended half covered: the running fade-in is completed first, so the fade-out takes its whole
    // time from fully covered.
    covered = uncovered = false;
    fade->BeginTransition([&] { covered = true; });
    app.StepFrames(25);
    EXPECT_FALSE(covered);
    fade->EndTransition([&] { uncovered = true; });
    EXPECT_TRUE(covered) << "the running fade-in is completed, its callback included";
    // The end came after 25 frames, at half cover. Fading out from there at the same rate would
    // take about 25 frames, so a count near 50 shows a start from full cover.
    EXPECT_NEAR(FramesUntil(uncovered), 50, 2) << "a cut fade-in jumps to fully covered first";
}

// SetUp has already created the first crossfade, which stays the instance. After one step the
// newcomer's whole object is gone, not just its behaviour, so the lookup by path finds nothing.
TEST_F(CrossfadeTest, ASecondCrossfadeRemovesItself) {
    auto& canvas = engine::UiBuilder::CreateCanvas(scene, "Cover2");
    auto& object = engine::UiBuilder::CreateElement(scene, "Crossfade2", canvas.GetTransform(), {0, 0}, {10, 10});
    object.AddComponent<engine::Image>();
    object.AddComponent<CrossfadeBehaviour>();
    app.Step();
    EXPECT_EQ(CrossfadeBehaviour::Instance(), fade);
    EXPECT_EQ(scene.Find("Cover2/Crossfade2"), nullptr);
}

class ConfettiTest : public LevelFlowTest {
protected:
    // Adding the component has already started it, so clearing playOnAwake comes too late for that
    // first play. Without the Stop, IsPlaying could be true before any launch.
    engine::ParticleSystem& System(const char* name) {
        auto& object = scene.CreateGameObject(name);
        auto& ps = object.AddComponent<engine::ParticleSystem>();
        ps.playOnAwake = false;
        ps.looping = false;
        ps.rateOverTime = 0;
        ps.bursts = {{0, 5}};
        ps.Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);  // it played on enable
        return ps;
    }
};

TEST_F(ConfettiTest, BatchesPlayInOrderWithTheirDelaysAndARelaunchRestarts) {
    auto& first = System("A");
    auto& second = System("B");
    auto& confetti = scene.CreateGameObject("Confetti").AddComponent<ConfettiBehaviour>();
    confetti._batches = {{{&first}, 0.01f}, {{&second}, 0.5f}};
    confetti._delayAfterSequence = 0.2f;
    int ends = 0;
    auto token = ConfettiBehaviour::LaunchEnd.Add([&] { ++ends; });
    EXPECT_TRUE(ConfettiBehaviour::SceneHasConfetti());

    ConfettiBehaviour::Launch();
    EXPECT_TRUE(first.IsPlaying()) << "a delay of 0.01 s or less plays at once";
    EXPECT_FALSE(second.IsPlaying());
    app.StepFrames(20);
    EXPECT_FALSE(second.IsPlaying());
    // Relaunching at 0.4 s drops the pending schedule. 20 more frames reach 0.8 s, past the first
    // launch's 0.5 s mark, but only 0.4 s into the new wait; 6 more make 0.52 s and the second
    // batch plays.
    ConfettiBehaviour::Launch();  // restarts from the first batch
    app.StepFrames(20);
    EXPECT_FALSE(second.IsPlaying()) << "the restart waits the second batch's delay again";
    app.StepFrames(6);
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_EQ(ends, 0);
    // The end is due 0.2 s after the last batch, about 0.7 s from the relaunch, and 26 + 11 = 37
    // frames make 0.74 s. The dropped launch raises no LaunchEnd, so the count is 1 and not 2.
    app.StepFrames(11);
    EXPECT_EQ(ends, 1) << "one end for the launch that ran to the end";
    ConfettiBehaviour::LaunchEnd.Remove(token);
    confetti.SetEnabled(false);
    EXPECT_FALSE(ConfettiBehaviour::SceneHasConfetti());
}

}  // namespace
}  // namespace crayon
