/*
 * Exercises single tweens: value and easing, loops, delays, callback order, time scale, handles,
 * and killing by handle, target or id. Goto tests check the value at an exact time; Frames tests
 * run the application's update and tween stages in steps of 0.02 s, so expected values are frame
 * counts times 0.02. Callbacks recorded through Note land in the fixture's log, which shows both
 * which ones fired and in what order. Tweens write to test locals through captured references, so
 * those variables must outlive any frame that still plays the tween.
 */
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;

namespace {

// A float property to tween with getter and setter.
struct Box {
    float value = 0;
    Tween To(float end, float duration) {
        // Both lambdas hold this, so a Box must neither move nor go away while its tween can still
        // run.
        return Tween::To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

}  // namespace

TEST_F(TweenTest, DefaultsAreOutQuadAutoKillAndScaledTime) {
    Box box;
    Tween t = box.To(1.f, 1.f);
    t.Goto(0.5f);
    // Linear would give 0.5; the default OutQuad gives 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(box.value, 0.75f, 1e-6f);
    t.Goto(1.f, true);
    Frames(1);
    EXPECT_FALSE(t.IsActive());  // auto-killed once complete
}

TEST_F(TweenTest, CallbackOrderOverLoops) {
    Box box;
    Tween t = box.To(1.f, 0.05f).SetLoops(2).SetEase(Ease::Linear);
    t.OnStart(Note("start")).OnUpdate(Note("update")).OnStepComplete(Note("step"));
    t.OnComplete(Note("complete")).OnKill(Note("kill"));
    Frames(1);
    // OnStart fires once, ahead of the first update.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update"}));
    log.clear();
    Frames(2);  // 0.06 s: the first pass ends during the third frame
    EXPECT_EQ(log, (std::vector<std::string>{"update", "update", "step"}));
    log.clear();
    // Frame times are floats: 0.02 s five times falls a hair short of 0.1 s, which still counts
    // as the end of the second pass.
    Frames(2);
    // The last pass reports its own step before completion, and the kill comes last, after the
    // final value has been written.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "update", "step", "complete", "kill"}));
    // A restarting loop finishes on its end value and does not wrap back to 0.
    EXPECT_FLOAT_EQ(box.value, 1.f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, OneSecondTweenEndsOnTheFiftiethFrameOfTwentyMilliseconds) {
    Box box;
    box.To(1.f, 1.f).SetEase(Ease::Linear).OnComplete(Note("complete"));
    // 49 frames make 0.98 s. Completion must come on the next frame even if the summed float times
    // miss 1 s by a rounding error, and no earlier.
    Frames(49);
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"complete"}));
    EXPECT_FLOAT_EQ(box.value, 1.f);
}

TEST_F(TweenTest, KillWithoutCompleteLeavesTheValue) {
    Box box;
    Tween t = box.To(10.f, 1.f).SetEase(Ease::Linear).OnComplete(Note("complete")).OnKill(Note("kill"));
    Frames(10);
    float reached = box.value;
    // Ten frames give 10 * 0.2 = 2. Without this check a tween that never moved would pass the
    // comparisons below.
    ASSERT_GT(reached, 1.f);
    t.Kill();
    Frames(5);
    EXPECT_EQ(box.value, reached);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // stale handle: nothing happens
    EXPECT_EQ(box.value, reached);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndThenKills) {
    Box box;
    Tween t = box.To(10.f, 1.f).SetDelay(0.5f);
    t.OnUpdate(Note("update")).OnComplete(Note("complete")).OnKill(Note("kill")).OnStart(Note("start"));
    Frames(2);  // still in its delay
    t.Kill(true);
    EXPECT_FLOAT_EQ(box.value, 10.f);
    // Completing from inside the delay writes the end value and fires the update, but the start
    // callback is left out although it is registered. Firing order does not depend on the order of
    // registration above.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "complete", "kill"}));
}

TEST_F(TweenTest, InfiniteLoopsAreOnlyKilledByKillWithComplete) {
    Box box;
    Tween t = box.To(10.f, 1.f).SetLoops(-1, LoopType::Yoyo).OnComplete(Note("complete")).OnKill(Note("kill"));
    Frames(10);
    float reached = box.value;
    // An endless tween has no end value to jump to, so the value stays and no completion is
    // reported.
    t.Kill(true);
    EXPECT_EQ(box.value, reached);
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));
    EXPECT_FALSE(t.IsActive());

    // Kill by target with complete behaves alike.
    Transform& tr = NewTransform();
    TransformTweens::LocalMoveX(tr, 5.f, 1.f).SetLoops(-1);
    Frames(10);
    float x = tr.GetLocalPosition().x;
    // The tween made by LocalMoveX is found by its transform's address, and the result is the
    // number of tweens killed.
    EXPECT_EQ(Tweens::Kill(&tr, true), 1);
    EXPECT_EQ(tr.GetLocalPosition().x, x);
}

TEST_F(TweenTest, YoyoPlaysOddPassesBackwardInTime) {
    Box box;
    Tween t = box.To(1.f, 1.f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::OutQuad);
    t.Goto(0.25f);
    EXPECT_NEAR(box.value, 0.4375f, 1e-5f);  // outQuad(0.25)
    // 0.25 s into the backward pass is the forward curve at 0.75, not the curve reflected.
    t.Goto(1.25f);
    // 2 - 1.25 = 0.75 on the forward curve, and OutQuad(0.75) = 1 - 0.25 * 0.25 = 0.9375.
    // Reflecting the curve would give 1 - 0.4375 = 0.5625.
    EXPECT_NEAR(box.value, 0.9375f, 1e-5f);
    t.Goto(2.f);
    EXPECT_NEAR(box.value, 0.f, 1e-6f);
    // An even number of yoyo passes completes on the start value, so completion can't be judged
    // from the value.
    EXPECT_TRUE(t.IsComplete());
}

TEST_F(TweenTest, RestartAndIncrementalLoops) {
    Box box;
    Tween restart = box.To(2.f, 1.f).SetLoops(3).SetEase(Ease::Linear);
    restart.Goto(1.5f);
    // Half a pass into the second loop, counted again from 0: half of 2.
    EXPECT_NEAR(box.value, 1.f, 1e-5f);
    restart.Kill();

    Box inc;
    Tween incremental = inc.To(2.f, 1.f).SetLoops(3, LoopType::Incremental).SetEase(Ease::Linear);
    incremental.Goto(1.5f);
    // Each finished pass shifts the next by the full change of 2, so 1.5 passes give 2 + 1 = 3,
    // and three give 6.
    EXPECT_NEAR(inc.value, 3.f, 1e-5f);
    incremental.Goto(3.f);
    EXPECT_NEAR(inc.value, 6.f, 1e-5f);
}

TEST_F(TweenTest, StartValueIsReadAtTheFirstUpdateAfterTheDelay) {
    Box box;
    box.value = 1;
    Tween t = box.To(11.f, 1.f).SetEase(Ease::Linear).SetDelay(0.1f);
    box.value = 5;  // changed after creation
    Frames(3);      // still waiting
    // The setter must not run during the delay, or it would overwrite values set from outside.
    EXPECT_EQ(box.value, 5.f);
    box.value = 6;  // changed during the delay
    Frames(4);      // 0.14 s: past the delay by 0.04 s
    // From 6 to the fixed end 11 is a change of 5, and 0.04 of it has passed: 6.2. A start read at
    // creation would give 1 + 10 * 0.04 = 1.4.
    EXPECT_NEAR(box.value, 6.f + 5.f * 0.04f, 1e-3f);
    EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    Transform& tr = NewTransform();
    tr.SetLocalPosition({0, 1, 0});
    Tween t = TransformTweens::LocalMoveY(tr, 0.25f, 1.f).SetRelative().SetEase(Ease::Linear);
    t.Goto(1.f);
    // 1 + 0.25; an absolute end would have moved the object down to 0.25.
    EXPECT_NEAR(tr.GetLocalPosition().y, 1.25f, 1e-6f);
}

namespace {

// Starts a tween from Update, before the tween stage of the same frame.
class StartsTweenInUpdate : public Behaviour {
public:
    float value = 0;
    // Limits the component to one tween. Otherwise each frame would start another, all writing to
    // the same value.
    bool started = false;
    void Update() override {
        if (started) return;
        started = true;
        Tween::Float(0, 1, 1, [this](float v) { value = v; }).SetEase(Ease::Linear);
    }
};

}  // namespace

TEST_F(TweenTest, TweenCreatedEarlierInTheFrameAdvancesInThatFrame) {
    auto& b = app.GetScene().CreateGameObject("Starter").AddComponent<StartsTweenInUpdate>();
    Frames(1);  // Start, then Update creates the tween, then the tween stage
    ASSERT_TRUE(b.started);
    EXPECT_NEAR(b.value, 0.02f, 1e-5f);
}

TEST_F(TweenTest, TweenCreatedByACallbackStartsInTheNextStep) {
    float second = -1;
    // Lasts less than one frame, so its completion callback creates the second tween while the
    // tween stage is running.
    Tween::Float(0, 1, 0.01f, [](float) {}).OnComplete([&] {
        Tween::Float(0, 1, 1, [&](float v) { second = v; }).SetEase(Ease::Linear);
    });
    Frames(1);
    // A tween born inside the stage waits for the next one, unlike a tween created in Update,
    // which advances in the same frame.
    EXPECT_EQ(second, -1.f);
    Frames(1);
    // The first tween's unused 0.01 s is not handed on, or this would be 0.03.
    EXPECT_NEAR(second, 0.02f, 1e-5f);
}

TEST_F(TweenTest, UnscaledTimeIgnoresTheTimeScale) {
    float scaled = 0, unscaled = 0;
    Tween::Float(0, 1, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tween::Float(0, 1, 1, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUpdate(TweenTime::Unscaled);
    // Set after both tweens exist: the scale acts on each frame's time and is not fixed at
    // creation.
    Time::SetTimeScale(0.5f);
    Frames(10);
    EXPECT_NEAR(scaled, 0.1f, 1e-4f);
    EXPECT_NEAR(unscaled, 0.2f, 1e-4f);
}

TEST_F(TweenTest, IntegerTweensRoundHalvesToEven) {
    int value = -1;
    Tween t = Tween::Int(0, 5, 1, [&](int v) { value = v; }).SetEase(Ease::Linear);
    t.Goto(0.5f);  // 2.5
    // 2.5 and 3.5 are both needed: rounding halves up would give 3 and 4, cutting off the fraction
    // 2 and 3; only rounding to even gives 2 and 4.
    EXPECT_EQ(value, 2);
    t.Goto(1.f);
    EXPECT_EQ(value, 5);
    Tween::Int(0, 7, 1, [&](int v) { value = v; }).SetEase(Ease::Linear).Goto(0.5f);  // 3.5
    EXPECT_EQ(value, 4);
}

TEST_F(TweenTest, GenericTweensOfEveryValueType) {
    Vector2 v2{0};
    Color color = Color::Black();
    Quaternion q = Quat::Identity();
    Tween a =
        Tween::To<Vector2>([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{2, 4}, 1).SetEase(Ease::Linear);
    Tween b = Tween::To<Color>([&] { return color; }, [&](Color c) { color = c; }, Color::White().WithAlpha(0), 1)
                  .SetEase(Ease::Linear);
    Tween c = Tween::To<Quaternion>([&] { return q; }, [&](Quaternion v) { q = v; }, Quat::AngleAxis(90, kVectorUp), 1)
                  .SetEase(Ease::Linear);
    a.Goto(0.5f);
    b.Goto(0.5f);
    c.Goto(0.5f);
    EXPECT_NEAR(v2.x, 1.f, 1e-6f);
    EXPECT_NEAR(v2.y, 2.f, 1e-6f);
    EXPECT_NEAR(color.r, 0.5f, 1e-6f);
    // Alpha is tweened with the other channels, here downward from 1 to 0.
    EXPECT_NEAR(color.a, 0.5f, 1e-6f);
    // Half of the 90 degree turn. The tolerance is in degrees, hence wider than the others.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), 45.f, 1e-2f);
}

TEST_F(TweenTest, CustomCurveEase) {
    Box box;
    Tween t = box.To(10.f, 1.f).SetEase(AnimationCurve::Linear(0, 0, 1, 0.5f));
    t.Goto(1.f);
    // The curve ends at 0.5, so the tween ends at half its change. Reaching the end must not snap
    // the value to 10.
    EXPECT_NEAR(box.value, 5.f, 1e-5f);
}

TEST_F(TweenTest, PauseRestartAndComplete) {
    Box box;
    // Auto-kill is turned off so that the handle stays usable after completion and Restart has
    // something to restart.
    Tween t = box.To(1.f, 1.f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete(Note("complete"));
    Frames(10);
    t.Pause();
    float paused = box.value;
    Frames(5);
    EXPECT_EQ(box.value, paused);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Frames(1);
    EXPECT_GT(box.value, paused);
    t.Complete();
    EXPECT_EQ(box.value, 1.f);
    EXPECT_TRUE(t.IsActive());  // auto-kill off
    EXPECT_TRUE(t.IsComplete());
    t.Restart();
    // Restart writes the start value at once, without waiting for a frame.
    EXPECT_EQ(box.value, 0.f);
    EXPECT_TRUE(t.IsPlaying());
    Frames(1);
    EXPECT_NEAR(box.value, 0.02f, 1e-5f);
    EXPECT_EQ(log, (std::vector<std::string>{"complete"}));
}

// ---- Targets and killing ----

TEST_F(TweenTest, DestroyedTargetKillsTheTweenWithoutTouchingIt) {
    GameObject& go = app.GetScene().CreateGameObject("Doomed");
    Transform& tr = go.GetTransform();
    Tween move = TransformTweens::LocalMove(tr, {5, 0, 0}, 1).OnKill(Note("kill")).OnUpdate(Note("update"));
    Frames(2);
    Scene::Active().Destroy(go);
    Frames(1);  // destroyed at the end of this frame; the tween still ran this frame
    // Drops the updates logged while the target was alive, so that any entry below comes from
    // after its destruction.
    log.clear();
    Frames(1);
    EXPECT_FALSE(move.IsActive());
    // No update accompanies the kill, so the tween was dropped without another step on the dead
    // transform.
    EXPECT_EQ(log, (std::vector<std::string>{"kill"}));

    // A tween waiting for its delay, with a target that never gets to play.
    GameObject& other = app.GetScene().CreateGameObject("Other");
    Tween later = TransformTweens::Scale(other.GetTransform(), 2.f, 1).SetDelay(1);
    Scene::Active().DestroyImmediate(other);
    Frames(1);
    // The target is checked during the delay too; the tween does not wait a second to find it
    // gone.
    EXPECT_FALSE(later.IsActive());
}

TEST_F(TweenTest, KillByTargetTellsTransformComponentAndGameObjectApart) {
    GameObject& go = app.GetScene().CreateGameObject("Target");
    Transform& tr = go.GetTransform();
    auto& behaviour = go.AddComponent<StartsTweenInUpdate>();
    Tween onTransform = TransformTweens::LocalMoveX(tr, 1, 1);
    Tween onObject = Tween::Float(0, 1, 1, [](float) {}).SetTarget(&go);
    Tween onComponent = Tween::Float(0, 1, 1, [](float) {}).SetTarget(&behaviour);
    // Uses the object's address as an id and not as a target, so that one Kill call has to match
    // both.
    Tween byObjectId = Tween::Float(0, 1, 1, [](float) {}).SetId(&go);

    EXPECT_EQ(Tweens::Kill(&behaviour), 1);
    EXPECT_FALSE(onComponent.IsActive());
    // A transform, its game object and a component beside it are separate keys; killing by one
    // leaves tweens on the others alone.
    EXPECT_TRUE(onTransform.IsActive());
    EXPECT_EQ(Tweens::Kill(&go), 2);  // its target and its id
    EXPECT_FALSE(onObject.IsActive());
    EXPECT_FALSE(byObjectId.IsActive());
    EXPECT_TRUE(Tweens::IsTweening(&tr));
    EXPECT_EQ(Tweens::Kill(&tr), 1);
    EXPECT_FALSE(Tweens::IsTweening(&tr));
}

TEST_F(TweenTest, KillById) {
    Tween a = Tween::Float(0, 1, 1, [](float) {}).SetId(7);
    Tween b = Tween::Float(0, 1, 1, [](float) {}).SetId("speed");
    Tween c = Tween::Float(0, 1, 1, [](float) {}).SetId(8);
    EXPECT_EQ(Tweens::KillById(7), 1);
    EXPECT_EQ(Tweens::KillById("speed"), 1);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_TRUE(c.IsActive());
    // Only c is left to count, as tweens already killed are not counted again.
    EXPECT_EQ(Tweens::KillAll(), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillingFromInsideCallbacksIsSafe) {
    Transform& tr = NewTransform();
    int updates = 0;
    // Kills itself from its own update.
    Tween self;
    // The callback captures the handle variable itself, which is assigned before any frame can run
    // the callback. Kill(true) fires the update once more, so the callback enters itself and calls
    // Kill again; that inner call must do nothing, or it would recurse without end.
    self = Tween::Float(0, 1, 1, [](float) {}).OnUpdate([&] {
        ++updates;
        self.Kill(true);
    });
    // Kills every tween of a target (itself among them) from its completion.
    TransformTweens::LocalMoveY(tr, 1, 1);
    // Ends on the second frame (0.04 s). Its callback completes and kills the other tweens of the
    // transform, and itself, in the middle of the step.
    Tween killer = TransformTweens::LocalMoveX(tr, 1, 0.03f).OnComplete([&] { Tweens::Kill(&tr, true); });
    // Overlapping tweens on one target.
    for (int i = 0; i < 5; ++i) TransformTweens::Scale(tr, 1.f + i, 0.5f);
    // Kills everything from another tween's callback during the step, after two frames.
    int frames = 0;
    Tween::Float(0, 1, 10, [](float) {}).OnUpdate([&] {
        // The fourth update falls inside the later Frames(2). It kills this very tween too, while
        // its callback is still running.
        if (++frames == 4) Tweens::KillAll();
    });

    Frames(2);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(updates, 2);  // the first update, then the one fired by Kill(true)
    Frames(1);
    EXPECT_FALSE(killer.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(&tr) && tr.GetLocalPosition().y < 1.f);
    EXPECT_NEAR(tr.GetLocalPosition().y, 1.f, 1e-6f);  // completed by the kill
    Frames(2);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Frames(2);  // killed slots are recycled safely
}

TEST_F(TweenTest, KillAndRecreateEveryFrameReusesThePool) {
    // The camera and speed pattern: kill the running tween and start a new one each frame.
    float value = 0;
    Tween current;
    for (int i = 0; i < 20; ++i) {
        // On the first turn the handle is still empty, and Kill must accept that.
        current.Kill();
        // The start is passed by value, so each new tween sets out from where the last one
        // stopped. The first frame covers 1 - 0.98 * 0.98 = 0.0396 of the way to 10.
        current = Tween::Float(value, 10, 1, [&](float v) { value = v; });
        Frames(1);
    }
    EXPECT_GT(value, 0.f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    Tween stale = current;
    current.Kill();
    // Gives the killed tween's slot a step in which to be released, so the next tween can take it.
    Frames(1);
    Tween fresh = Tween::Float(0, 1, 1, [](float) {});  // may reuse the slot
    EXPECT_FALSE(stale.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    // Handles must differ even when they share a slot, or an old handle could kill a tween it
    // never referred to.
    EXPECT_FALSE(stale == fresh);
}
