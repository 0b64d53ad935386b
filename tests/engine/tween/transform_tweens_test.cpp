/*
 * Tests the tweens that drive a transform: jumps, moves, rotations, scales and paths. Nearly all
 * of them place the tween with Goto, which applies the value at once, and compare the transform
 * with numbers worked out by hand. Eases are mostly set to Linear so that time and progress are
 * the same. The last test runs on frames.
 */
#include "engine/core/transform.h"
#include "tests/engine/tween/tween_fixture.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST_F(TweenTest, JumpMatchesTheReferenceExample) {
    Transform& tr = NewTransform();
    Sequence jump = TransformTweens::Jump(tr, {4, 0, 0}, 2, 1, 1);
    jump.Goto(0.25f);
    // The default ease turns 0.25 into 0.4375 of the timeline, so x = 4 * 0.4375 = 1.75. The rise
    // lasts until 0.5 and is itself outQuad: 0.4375 / 0.5 = 0.875, and 2 * (1 - 0.125 * 0.125) =
    // 1.96875.
    ExpectNear(tr.GetPosition(), {1.75f, 1.96875f, 0});
    jump.Goto(0.5f);
    // Eased to 0.75, halfway down: the fall mirrors the rise, so y = 2 * outQuad(0.5) = 1.5.
    ExpectNear(tr.GetPosition(), {3, 1.5f, 0});
    jump.Goto(1.f);
    ExpectNear(tr.GetPosition(), {4, 0, 0});
    // The sequence carries the transform as its target, so it can be found by that pointer.
    EXPECT_EQ(jump.Target(), &tr);
}

TEST_F(TweenTest, JumpAddsTheHeightChangeAndHopsSeveralTimes) {
    Transform& tr = NewTransform();
    tr.SetLocalPosition({0, 1, 0});
    // Linear replaces the jump's own ease, so the timeline equals the time. Each of the two hops
    // takes 0.5 s.
    Sequence jump = TransformTweens::LocalJump(tr, {0, 3, 2}, 1, 2, 1).SetEase(Ease::Linear);
    jump.Goto(0.25f);  // top of the first hop; height change outQuad(0.25) = 0.4375
    ExpectNear(tr.GetLocalPosition(), {0, 1 + 1 + 2 * 0.4375f, 0.5f});
    jump.Goto(0.5f);  // between hops
    // The hop adds nothing here. Only the height change is left: 1 + 2 * outQuad(0.5) = 2.5.
    ExpectNear(tr.GetLocalPosition(), {0, 1 + 2 * 0.75f, 1});
}

TEST_F(TweenTest, MovesWithAxesAndSnapping) {
    Transform& parent = NewTransform("Parent");
    parent.SetPosition({10, 0, 0});
    Transform& tr = NewTransform("Child");
    // With false the child keeps its local position, so it sits at x = 10 in the world.
    tr.SetParent(&parent, false);

    Tween x = TransformTweens::LocalMoveX(tr, 5, 1, true).SetEase(Ease::Linear);
    x.Goto(0.5f);
    EXPECT_EQ(tr.GetLocalPosition().x, 2.f);  // 2.5 snapped, halves to even
    x.Kill();

    Tween world = TransformTweens::Move(tr, {20, 4, 0}, 1).SetEase(Ease::Linear);
    world.Goto(0.5f);
    ExpectNear(tr.GetPosition(), {16, 2, 0});  // from (12, 0, 0) world
    world.Kill();

    Tween z = TransformTweens::LocalMoveZ(tr, -2, 1).SetEase(Ease::Linear);
    z.Goto(1.f);
    EXPECT_FLOAT_EQ(tr.GetLocalPosition().z, -2.f);
    EXPECT_NEAR(tr.GetLocalPosition().y, 2.f, 1e-5f);  // left where the world move put it
}

TEST_F(TweenTest, RotationsFastAndBeyondOneTurn) {
    Transform& tr = NewTransform();
    // The mode keeps the full 360 degrees. As plain orientations, start and end would be the same
    // and nothing would turn.
    Tween spin = TransformTweens::LocalRotate(tr, {0, 360, 0}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    spin.Goto(0.5f);
    EXPECT_NEAR(tr.GetLocalEulerAngles().y, 180.f, 1e-3f);
    spin.Goto(0.75f);
    EXPECT_NEAR(tr.GetLocalEulerAngles().y, 270.f, 1e-3f);
    spin.Kill();

    // The spin left the transform at 270 degrees, and the next tween starts from wherever it finds
    // it.
    tr.SetLocalRotation(Quat::Identity());
    Tween shortWay = TransformTweens::LocalRotate(tr, {0, 350, 0}, 1).SetEase(Ease::Linear);
    shortWay.Goto(0.5f);
    EXPECT_NEAR(tr.GetLocalEulerAngles().y, 355.f, 1e-3f);  // the 10-degree way round
    shortWay.Kill();

    tr.SetLocalRotation(Quat::Identity());
    Tween q = TransformTweens::LocalRotateQuaternion(tr, Quat::Euler({90, 0, 0}), 1).SetEase(Ease::Linear);
    q.Goto(0.5f);
    EXPECT_NEAR(tr.GetLocalEulerAngles().x, 45.f, 1e-2f);
}

TEST_F(TweenTest, ScaleVectorAndUniform) {
    Transform& tr = NewTransform();
    TransformTweens::Scale(tr, Vector3{2, 3, 4}, 1).SetEase(Ease::Linear).Goto(0.5f);
    ExpectNear(tr.GetLocalScale(), {1.5f, 2, 2.5f});
    // Drops the half-played tween by its target, so that only the next one drives the scale.
    Tweens::Kill(&tr);
    TransformTweens::Scale(tr, 0.f, 1).SetEase(Ease::Linear).Goto(1.f);
    ExpectNear(tr.GetLocalScale(), {0, 0, 0});
}

TEST_F(TweenTest, PathWalksAtConstantSpeed) {
    Transform& tr = NewTransform();
    std::vector<Vector3> points{{1, 0, 0}, {1, 3, 0}};
    // From the current position (0, 0, 0): 1 unit along x, then 3 along y.
    Tween path = TransformTweens::Path(tr, points, 1).SetEase(Ease::Linear);
    path.Goto(0.5f);
    // The path is 4 units long, so half the time covers 2: one along x, then one up.
    ExpectNear(tr.GetPosition(), {1, 1, 0});
    path.Goto(0.125f);
    ExpectNear(tr.GetPosition(), {0.5f, 0, 0});
    path.Kill();

    // Already on the first point: nothing is prepended.
    tr.SetPosition({1, 0, 0});
    Tween onFirst = TransformTweens::Path(tr, points, 1).SetEase(Ease::Linear);
    onFirst.Goto(0.5f);
    // Only the 3 units along y remain, and half of them is 1.5. The start is not repeated.
    ExpectNear(tr.GetPosition(), {1, 1.5f, 0});
}

TEST_F(TweenTest, TransformTweensRunWithFrames) {
    Transform& tr = NewTransform();
    TransformTweens::LocalMoveY(tr, 0.25f, 0.1f).SetRelative().SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
    float highest = 0;
    // 30 frames are 0.6 s, three full trips up and down of 0.2 s each. The top is reached at 0.1
    // s, on a frame, so the highest reading is the full offset.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        highest = std::max(highest, tr.GetLocalPosition().y);
        EXPECT_GE(tr.GetLocalPosition().y, -1e-6f);
    }
    EXPECT_NEAR(highest, 0.25f, 1e-3f);
}
