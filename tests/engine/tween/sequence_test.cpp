/*
 * Checks how a sequence lays child tweens, gaps and callbacks on one timeline and plays them. Most
 * tests build children with Track, whose variable shows whether a child is unreached (-1), at its
 * start (0) or under way. Goto then jumps to an exact time, while tests of callbacks, kills and
 * time scale step real frames of 0.02 s. Children are added before the sequence first runs, since
 * it refuses changes after that.
 */
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;

namespace {

// A virtual linear tween writing into `out`; -1 until the sequence reaches it.
Tween Track(float& out, float duration) {
    // -1 lies outside the tween's 0 to 1 range, so it can't be mistaken for a started child. The
    // setter keeps a reference, so the variable must outlive any playing of the tween.
    out = -1;
    return Tween::Float(0, 1, duration, [&out](float v) { out = v; }).SetEase(Ease::Linear);
}

}  // namespace

TEST_F(TweenTest, SequencePlacesAppendJoinInsertAndIntervals) {
    float a, b, c, d;
    Sequence s = Sequence::Create();
    s.Append(Track(a, 1.f))              // [0, 1]
        .Join(Track(b, 0.5f))            // [0, 0.5]
        .AppendInterval(0.5f)            // end 1.5
        .Append(Track(c, 1.f))           // [1.5, 2.5]
        .Insert(0.25f, Track(d, 0.5f));  // [0.25, 0.75]
    // The inserted child ends at 0.75, inside the timeline, so it adds nothing to the length.
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    // d began at 0.25 and lasts 0.5, so at 0.5 it is halfway; b has just ended.
    s.Goto(0.5f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_NEAR(b, 1.f, 1e-5f);
    EXPECT_NEAR(d, 0.5f, 1e-5f);
    EXPECT_EQ(c, -1.f);  // not reached: its start is not even read yet
    s.Goto(2.f);
    EXPECT_NEAR(a, 1.f, 1e-5f);
    EXPECT_NEAR(c, 0.5f, 1e-5f);
}

TEST_F(TweenTest, SequenceJoinFollowsThePreviousInsertion) {
    float a, b, c;
    Sequence s = Sequence::Create();
    // Join takes the start of the inserted b, 2, and not that of the appended a. Joined to a, c
    // would already stand at 1 by 2.5.
    s.Append(Track(a, 1.f)).Insert(2.f, Track(b, 1.f)).Join(Track(c, 1.f));
    s.Goto(2.5f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
    EXPECT_NEAR(c, 0.5f, 1e-5f);
}

TEST_F(TweenTest, SequenceCallbacksFireWhenTheirTimeIsPassed) {
    Sequence s = Sequence::Create();
    // Added out of time order on purpose: the callback at 0.05 goes in after the one at 0.1 but
    // has to fire before it.
    s.InsertCallback(0, Note("at 0"))
        .AppendInterval(0.1f)
        .AppendCallback(Note("at 0.1"))
        .InsertCallback(0.05f, Note("at 0.05"))
        .OnComplete(Note("complete"));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"at 0"}));
    Frames(1);  // 0.04 s
    EXPECT_EQ(log.size(), 1u);
    Frames(1);  // 0.06 s
    EXPECT_EQ(log.back(), "at 0.05");
    Frames(3);  // 0.12 s
    // The last callback sits exactly at the sequence's end and still fires before completion.
    EXPECT_EQ(log, (std::vector<std::string>{"at 0", "at 0.05", "at 0.1", "complete"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedTweensReadTheirStartWhenReached) {
    // Scale up, then back: the second step starts from where the first ended.
    Transform& tr = NewTransform();
    Sequence s = Sequence::Create();
    s.Append(TransformTweens::Scale(tr, 2.f, 0.2f).SetEase(Ease::Linear));
    s.Append(TransformTweens::Scale(tr, 1.f, 0.5f).SetEase(Ease::Linear));
    // One jump crosses the whole first step, so that step must be finished before the second reads
    // its start. (0.45 - 0.2) / 0.5 is halfway from 2 to 1, hence 1.5.
    s.Goto(0.45f);
    EXPECT_NEAR(tr.GetLocalScale().x, 1.5f, 1e-5f);
    s.Goto(0.7f);
    EXPECT_NEAR(tr.GetLocalScale().x, 1.f, 1e-5f);
}

TEST_F(TweenTest, SequenceEaseIsLinearAndMapsTheTimeline) {
    float a;
    Sequence s = Sequence::Create().Append(Track(a, 1.f));
    s.Goto(0.25f);
    EXPECT_NEAR(a, 0.25f, 1e-5f);
    // The ease bends the sequence's own time: OutQuad(0.25) = 1 - 0.75 * 0.75 = 0.4375, and the
    // linear child is then placed at 0.4375 s.
    s.SetEase(Ease::OutQuad).Goto(0.25f);
    EXPECT_NEAR(a, 0.4375f, 1e-5f);
}

TEST_F(TweenTest, SequenceLoopsRewindOrMirrorTheirChildren) {
    float a, b;
    Sequence restart = Sequence::Create().Append(Track(a, 1.f)).Append(Track(b, 1.f)).SetLoops(2);
    restart.Goto(1.5f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
    restart.Goto(2.5f);  // second pass, half into the first child
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    // 0 rather than -1: the child had already started in the first pass, so the new pass puts it
    // back to its start value.
    EXPECT_NEAR(b, 0.f, 1e-5f);  // rewound to its start
    restart.Kill();

    float c, d;
    Sequence yoyo = Sequence::Create().Append(Track(c, 1.f)).Append(Track(d, 1.f)).SetLoops(2, LoopType::Yoyo);
    // One pass lasts 2 s, so 2.5 s maps to 4 - 2.5 = 1.5: c is finished and d is halfway. The jump
    // skips the whole forward pass, yet both children must have been started.
    yoyo.Goto(2.5f);  // backward pass, timeline at 1.5
    EXPECT_NEAR(c, 1.f, 1e-5f);
    EXPECT_NEAR(d, 0.5f, 1e-5f);
    yoyo.Goto(4.f);
    EXPECT_NEAR(c, 0.f, 1e-5f);
    EXPECT_NEAR(d, 0.f, 1e-5f);
}

TEST_F(TweenTest, InfiniteSequenceRepeatsWithFrames) {
    Transform& tr = NewTransform();
    int passes = 0;
    Sequence s = Sequence::Create();
    s.Append(TransformTweens::Scale(tr, 0.9f, 0.1f).SetEase(Ease::Linear))
        .AppendInterval(0.05f)
        .Append(TransformTweens::Scale(tr, 1.f, 0.05f).SetEase(Ease::Linear))
        .SetLoops(-1)
        .OnStepComplete([&] { ++passes; });
    Frames(31);  // 0.62 s: three passes of 0.2 s and a bit
    EXPECT_EQ(passes, 3);
    // 0.02 s into a 0.1 s shrink from 1 to 0.9 leaves the scale near 0.98.
    EXPECT_LT(tr.GetLocalScale().x, 1.f);  // shrinking again in the fourth pass
    s.Kill(true);                          // infinite: only killed
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, KillingASequenceKillsItsChildren) {
    float a;
    // The handle still refers to the same tween after Append, which lets the test watch the child
    // from outside.
    Tween child = Track(a, 1.f).OnKill(Note("child kill"));
    Sequence s = Sequence::Create().Append(child).OnKill(Note("sequence kill"));
    EXPECT_TRUE(child.IsNested());
    child.Kill();  // refused: the sequence controls it
    EXPECT_TRUE(child.IsActive());
    Frames(5);
    s.Kill(true);
    EXPECT_NEAR(a, 1.f, 1e-6f);
    EXPECT_FALSE(child.IsActive());
    // The sequence reports its kill before its children do, and the refused kill above left no
    // entry.
    EXPECT_EQ(log, (std::vector<std::string>{"sequence kill", "child kill"}));
}

TEST_F(TweenTest, NestedTweenWithADestroyedTargetIsSkipped) {
    GameObject& go = app.GetScene().CreateGameObject("Gone");
    float a;
    Sequence s = Sequence::Create().Append(TransformTweens::LocalMoveX(go.GetTransform(), 3, 1)).Join(Track(a, 1.f));
    Frames(2);
    Scene::Active().Destroy(go);
    Frames(10);
    EXPECT_TRUE(s.IsActive());
    // The dead child neither ends the sequence nor stops its clock: 12 * 0.02 s = 0.24 on the
    // linear sibling.
    EXPECT_NEAR(a, 0.24f, 1e-4f);  // twelve frames
}

TEST_F(TweenTest, DelayedCallRunsOnRealTimeByDefault) {
    Time::SetTimeScale(0);
    int real = 0, game = 0;
    Tween::DelayedCall(0.1f, [&] { ++real; });
    // The last argument false puts the call on scaled time.
    Tween::DelayedCall(
        0.1f, [&] { ++game; }, false);
    Frames(4);
    EXPECT_EQ(real, 0);
    Frames(2);  // 0.12 s of real time
    EXPECT_EQ(real, 1);
    Frames(100);
    EXPECT_EQ(game, 0);  // game time stands still
    Time::SetTimeScale(1);
    // The game call's 0.1 s starts counting only now, so six frames (0.12 s) are enough.
    Frames(6);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceCannotChangeOnceStarted) {
    float a, b;
    Sequence s = Sequence::Create().Append(Track(a, 1.f));
    Frames(1);
    // Capturing begins just before the refused Append, whose warning would otherwise be missed.
    LogCapture capture;
    s.Append(Track(b, 1.f));
    EXPECT_FLOAT_EQ(s.Duration(), 1.f);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "cannot be changed"));
}

TEST_F(TweenTest, NestedDelaysShiftAndNestedSequencesPlay) {
    float a, b, c;
    Sequence inner = Sequence::Create().Append(Track(b, 1.f)).Append(Track(c, 1.f));
    Sequence outer = Sequence::Create();
    outer
        .Append(Track(a, 1.f).SetDelay(0.5f))  // [0.5, 1.5]
        .Append(inner);                        // [1.5, 3.5]
    // A nested tween's delay counts towards the length: 0.5 + 1 + 2.
    EXPECT_FLOAT_EQ(outer.Duration(), 3.5f);
    outer.Goto(1.f);
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_EQ(b, -1.f);
    // The inner sequence starts at 1.5, so its own time is 1.5: b is done and c is halfway.
    outer.Goto(3.f);
    EXPECT_NEAR(a, 1.f, 1e-5f);
    EXPECT_NEAR(b, 1.f, 1e-5f);
    EXPECT_NEAR(c, 0.5f, 1e-5f);
}
