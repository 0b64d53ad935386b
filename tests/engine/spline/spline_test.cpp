/*
 * Checks curves through control points, and the components that ride or sit on them, against
 * lengths, positions and frames that can be worked out by hand or by brute force. Each test builds
 * its own track and, where needed, a rider in a headless app's scene. The geometry tests question
 * the spline directly, by distance, percent or nearest point; the follower tests step the app and
 * compare the rider's transform with what the spline answers at the same distance. The expected
 * travel rests on a frame of 0.02 s: a speed of 4 moves 0.08 per frame.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/engine_components.h"
#include "engine/core/game_object.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

// A winding track in the ground plane with unevenly spaced points.
const std::vector<Vector3> kWinding = {
    {0, 0, 0}, {0, 0, 5}, {3, 0, 9}, {3.5f, 0, 10}, {0, 0, 16}, {-4, 0, 20}, {-4, 0, 30},
};

// gtest builds a new fixture for each test, so objects do not carry over from one test to the
// next. The helpers return references to components owned by their game objects in the app's
// scene: they are good only while the object lives, which matters in the test that destroys its
// track.
class SplineTest : public ::testing::Test {
protected:
    // The member app is constructed before this body runs, so one frame has already passed when a
    // test creates its first object.
    SplineTest() : app(testing_support::HeadlessTestConfig()) { app.Step(); }

    // The settings go through the same public setters a game would use, after the component is on
    // its object. Each call makes a separate track, so a test can hold several side by side.
    Spline& MakeSpline(const std::vector<Vector3>& points, bool closed = false,
                       SplineType type = SplineType::Centripetal) {
        Spline& s = app.GetScene().CreateGameObject("Track").AddComponent<Spline>();
        s.SetPoints(points);
        s.SetClosed(closed);
        s.SetSplineType(type);
        return s;
    }
    // The default speed of 0 suits tests that place the rider through SetDistance or SetPercent;
    // those that step frames to see it travel pass a speed.
    SplineFollower& MakeFollower(Spline& spline, float speed = 0) {
        auto& f = app.GetScene().CreateGameObject("Rider").AddComponent<SplineFollower>();
        f.SetSpline(&spline);
        f.SetSpeed(speed);
        return f;
    }

    Application app;
};

}  // namespace

// The line is the 3-4-5 triangle's long side, so its length is exactly 5. The ring has a
// circumference of 62.83 and a tolerance of 0.126. Straight chords between its 24 points would add
// up to about 62.65, which is 0.18 short, so the check passes only if the bulge of the curve
// between points is measured.
TEST_F(SplineTest, LengthMatchesKnownShapes) {
    Spline& line = MakeSpline({{0, 0, 0}, {3, 0, 4}}, false, SplineType::Linear);
    EXPECT_NEAR(line.Length(), 5.f, 1e-4f);

    std::vector<Vector3> circle;
    const float r = 10;
    for (int i = 0; i < 24; ++i) {
        float a = 2 * Mathf::PI * i / 24.f;
        circle.push_back({r * std::cos(a), 0, r * std::sin(a)});
    }
    // The first point is not repeated at the end of the list: closing the spline adds the span
    // from point 23 back to point 0.
    Spline& ring = MakeSpline(circle, true);
    EXPECT_NEAR(ring.Length(), 2 * Mathf::PI * r, 2 * Mathf::PI * r * 0.002f);
    // The curve passes through its control points.
    for (int i = 0; i < 24; ++i) {
        // By symmetry all 24 spans are equally long, so point i lies at i/24 of the length. With
        // uneven spacing, percent and point index would not line up like this.
        SplineSample s = ring.EvaluateAtPercent(i / 24.f);
        EXPECT_NEAR(glm::length(s.position - circle[i]), 0.f, 0.05f) << i;
    }
}

// The third case has only finite coordinates, yet the step from 3e38 to -3e38 is 6e38, beyond the
// float limit of about 3.4e38, so it is the length that overflows. The fourth has enough points,
// but they all coincide.
TEST_F(SplineTest, ACurveThatCannotBeEvaluatedSaysWhyAndEvaluatesWithoutCasting) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        std::vector<Vector3> points;
        const char* why;
    } cases[] = {
        {{{0, 0, 0}, {0, 0, inf}, {0, 0, 20}}, "point 1 is not finite"},
        {{{0, 0, 0}, {0, 0, std::nanf("")}}, "point 1 is not finite"},
        {{{0, 0, 0}, {3e38f, 0, 10}, {-3e38f, 0, 20}}, "length is not finite"},
        {{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, "has no length"},
        {{{1, 0, 1}}, "at least two points"},
    };
    for (const auto& c : cases) {
        Spline& s = MakeSpline(c.points);
        std::string why;
        EXPECT_FALSE(s.IsSound(why));
        // Only a part of the message is compared, so the text around the reason may change without
        // breaking the test.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // Evaluating such a curve gives some point, never undefined behaviour; a path of it is empty.
        (void)s.EvaluateAtDistance(5);
        (void)s.EvaluateAtDistance(std::nanf(""));
        std::vector<Vector3> path;
        s.SamplePath(0.5f, path);
        // The cases without a length and with a single point have a finite length, and what their
        // path holds is left open here.
        if (!std::isfinite(s.Length())) {
            EXPECT_TRUE(path.empty());
        }
    }
    std::string why;
    EXPECT_TRUE(MakeSpline(kWinding).IsSound(why)) << why;
}

// The points of the track are between about 1.1 and 10 apart, so stepping evenly in the curve's
// own parameter would give very uneven travel. Each step of 0.08 is measured as 16 short chords
// and may be off by 1 percent, 0.0008.
TEST_F(SplineTest, EqualDistanceStepsAreEqualStepsAlongTheCurve) {
    for (SplineType type : {SplineType::Centripetal, SplineType::CatmullRom}) {
        Spline& s = MakeSpline(kWinding, false, type);
        const float step = 0.08f;  // 4 units per second at 0.02 s frames
        // The curve length between consecutive steps, measured with fine chords (a chord alone
        // is shorter than the arc on the tightest bends).
        for (float d = 0; d + step <= s.Length(); d += step) {
            float arc = 0;
            Vector3 prev = s.PositionAtDistance(d);
            for (int i = 1; i <= 16; ++i) {
                // Each sample is worked out from d instead of adding up small increments, so
                // rounding does not build up within a step.
                Vector3 p = s.PositionAtDistance(d + step * i / 16.f);
                arc += glm::length(p - prev);
                prev = p;
            }
            EXPECT_NEAR(arc, step, step * 0.01f) << "at distance " << d << " type " << static_cast<int>(type);
        }
        EXPECT_NEAR(glm::length(s.PositionAtDistance(s.Length()) - kWinding.back()), 0.f, 1e-3f);
        EXPECT_NEAR(glm::length(s.PositionAtDistance(0) - kWinding.front()), 0.f, 1e-4f);
    }
}

TEST_F(SplineTest, FrameIsStableAndOrthonormalOnAFlatTrack) {
    Spline& s = MakeSpline(kWinding);
    for (float d = 0; d <= s.Length(); d += 0.25f) {
        SplineSample p = s.EvaluateAtDistance(d);
        EXPECT_NEAR(p.up.y, 1.f, 1e-4f) << d;
        EXPECT_NEAR(glm::dot(p.forward, p.up), 0.f, 1e-4f);
        EXPECT_NEAR(glm::length(p.forward), 1.f, 1e-4f);
        // The rotation looks along the tangent with the frame's up.
        Vector3 f = p.rotation * kVectorForward;
        Vector3 u = p.rotation * kVectorUp;
        EXPECT_NEAR(glm::length(f - p.forward), 0.f, 1e-3f);
        EXPECT_NEAR(glm::length(u - p.up), 0.f, 1e-3f);
    }
    // Left-handed: travelling along +z, right is +x.
    SplineSample start = s.EvaluateAtDistance(0.f);
    EXPECT_NEAR(start.right.x, 1.f, 1e-3f);
}

// The last span climbs straight up, where the tangent is parallel to world up and a cross product
// of the two gives no sideways direction. The frame has to carry its up through from the earlier
// spans. A positive dot product with the previous up means it turned by less than 90 degrees in a
// step of 0.1, so it did not flip.
TEST_F(SplineTest, VerticalStretchKeepsItsUpWithoutFlipping) {
    Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 5}, {0, 5, 6}, {0, 10, 6}}, false, SplineType::Linear);
    Vector3 prev = s.EvaluateAtDistance(0).up;
    for (float d = 0.1f; d <= s.Length(); d += 0.1f) {
        Vector3 up = s.EvaluateAtDistance(d).up;
        EXPECT_GT(glm::dot(up, prev), 0.f) << d;
        EXPECT_NEAR(glm::length(up), 1.f, 1e-4f);
        prev = up;
    }
}

// Every change comes after a Length call, so a table kept from before it would give the old
// number. The new point lies 10 to the side of the last one, taking 20 to 30, and the scale of 2
// doubles that to 60.
TEST_F(SplineTest, TableFollowsPointAndTransformChanges) {
    Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 10}}, false, SplineType::Linear);
    EXPECT_NEAR(s.Length(), 10.f, 1e-4f);
    s.SetPoint(1, {0, 0, 20});
    EXPECT_NEAR(s.Length(), 20.f, 1e-4f);
    s.AddPoint({10, 0, 20});
    EXPECT_NEAR(s.Length(), 30.f, 1e-3f);
    // Distances and positions are in world space.
    s.GetTransform().SetPosition({5, 0, 0});
    EXPECT_NEAR(s.PositionAtDistance(0).x, 5.f, 1e-5f);
    s.GetTransform().SetLocalScale(Vector3(2));
    EXPECT_NEAR(s.Length(), 60.f, 1e-2f);
}

// A spline changed after it was evaluated answers exactly as one built with the final settings:
// nothing kept from before the change (knots, the table) leaks into the answers.
TEST_F(SplineTest, ChangesAfterEvaluationAnswerAsAFreshSpline) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // spline to change as its argument.
        void (*change)(Spline&);
    };
    const Case cases[] = {
        {"type", [](Spline& s) { s.SetSplineType(SplineType::CatmullRom); }},
        {"one point",
         [](Spline& s) {
             s.SetPoint(2, {5, 0, 8});
         }},
        {"closed", [](Spline& s) { s.SetClosed(true); }},
        {"added point",
         [](Spline& s) {
             s.AddPoint({-8, 0, 36});
         }},
        {"parent moved",
         [](Spline& s) {
             // Only the parent moves here, and no setter of the spline is called, so the spline
             // has to notice the change through its transform.
             s.GetTransform().GetParent()->SetPosition({2, 1, -3});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& parent = app.GetScene().CreateGameObject("Parent");
        Spline& used = MakeSpline(kWinding);
        // The parent is attached before the first evaluation, so that in the parent case the move
        // is the only thing that happens afterwards.
        used.GetTransform().SetParent(&parent.GetTransform());
        (void)used.EvaluateAtDistance(7.f);
        (void)used.Project({1, 0, 12});
        c.change(used);

        GameObject& freshParent = app.GetScene().CreateGameObject("FreshParent");
        freshParent.GetTransform().SetPosition(parent.GetTransform().GetPosition());
        Spline& fresh = MakeSpline(used.Points(), used.IsClosed(), used.GetSplineType());
        // The fresh parent already stands at its final place, so the child has to take on its
        // offset. If it kept its world position instead, it would stay at the origin while the
        // used spline has moved by (2, 1, -3).
        fresh.GetTransform().SetParent(&freshParent.GetTransform(), false);
        // Compared exactly, not within a tolerance: the same settings go through the same
        // arithmetic, so even a tiny difference points to something left over from before the
        // change.
        EXPECT_EQ(used.Length(), fresh.Length());
        for (float d : {0.f, 3.3f, 11.f, 19.5f, used.Length()}) {
            const SplineSample a = used.EvaluateAtDistance(d), b = fresh.EvaluateAtDistance(d);
            EXPECT_EQ(a.position, b.position) << d;
            EXPECT_EQ(a.up, b.up) << d;
        }
        const Vector3 probe{-2, 0.5f, 24};
        EXPECT_EQ(used.Project(probe).distance, fresh.Project(probe).distance);
    }
}

// The open line clamps -3 to 0 and 13 to 10. The closed square has four sides of 10, counting the
// one back to the start, so 45 wraps to 5 and -5 to 35.
TEST_F(SplineTest, DistancesClampOnOpenAndWrapOnClosed) {
    Spline& open = MakeSpline({{0, 0, 0}, {0, 0, 10}}, false, SplineType::Linear);
    EXPECT_FLOAT_EQ(open.NormalizeDistance(-3), 0.f);
    EXPECT_FLOAT_EQ(open.NormalizeDistance(13), 10.f);
    Spline& closed = MakeSpline({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, true, SplineType::Linear);
    EXPECT_NEAR(closed.Length(), 40.f, 1e-3f);
    EXPECT_NEAR(closed.NormalizeDistance(45), 5.f, 1e-3f);
    EXPECT_NEAR(closed.NormalizeDistance(-5), 35.f, 1e-3f);
}

TEST_F(SplineTest, ProjectFindsTheNearestPoint) {
    Spline& s = MakeSpline(kWinding);
    for (float d : {0.5f, 7.3f, 12.f, 21.9f, 30.f}) {
        SplineSample on = s.EvaluateAtDistance(d);
        // The offset is square to the tangent, so the point it starts from stays the nearest one
        // as long as the offset is small against the bend's radius.
        Vector3 beside = on.position + on.right * 0.7f + on.up * 0.2f;
        SplineSample found = s.Project(beside);
        EXPECT_NEAR(found.distance, d, 0.02f) << d;
        EXPECT_NEAR(glm::length(found.position - on.position), 0.f, 0.02f);
        EXPECT_NEAR(found.percent, d / s.Length(), 1e-3f);
    }
    // Beyond the ends of an open spline the ends are nearest.
    EXPECT_NEAR(s.Project({0, 0, -5}).distance, 0.f, 1e-3f);
    // This probe is 10 beyond the last point, straight on along the final span.
    EXPECT_NEAR(s.Project({-4, 0, 40}).distance, s.Length(), 1e-3f);
}

// A long track that winds back near itself, with many chords: wherever the point lies (beside
// it, between two of its bends, far off), what Project finds is as near as the nearest of a
// dense sampling of the curve, so no chord that holds the nearest point is passed over.
TEST_F(SplineTest, ProjectOnALongWindingTrackIsNeverFartherThanTheNearestSample) {
    std::vector<Vector3> points;
    for (int i = 0; i < 60; ++i)
        points.push_back({8.f * std::sin(static_cast<float>(i) * 0.9f), 0.3f * static_cast<float>(i % 3),
                          static_cast<float>(i) * 1.5f});
    Spline& s = MakeSpline(points);
    std::vector<Vector3> dense;
    for (float d = 0; d <= s.Length(); d += 0.01f) dense.push_back(s.PositionAtDistance(d));
    for (float x = -14; x <= 14; x += 3.5f)
        for (float z = -6; z <= 96; z += 7.f)
            for (float y : {0.f, 2.f, 25.f}) {
                const Vector3 p{x, y, z};
                float nearest = INFINITY;
                for (const Vector3& q : dense) nearest = std::min(nearest, glm::length(q - p));
                EXPECT_LE(glm::length(s.Project(p).position - p), nearest + 1e-3f) << x << " " << y << " " << z;
            }
}

TEST_F(SplineTest, SamplePathForTheTrackRibbon) {
    Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 10}}, false, SplineType::Linear);
    s.GetTransform().SetPosition({0, 0, 100});
    std::vector<Vector3> world, local;
    s.SamplePath(1.f, world);
    s.SamplePath(1.f, local, Space::Self);
    // A length of 10 at a spacing of 1 gives 10 gaps and so 11 points, with both ends included.
    ASSERT_EQ(world.size(), 11u);
    EXPECT_NEAR(world.front().z, 100.f, 1e-4f);
    EXPECT_NEAR(world.back().z, 110.f, 1e-4f);
    EXPECT_NEAR(local.back().z, 10.f, 1e-4f);
}

// With one point every distance gives that point, and a rider with a speed of 4 stays at 0 because
// there is no length to travel.
TEST_F(SplineTest, FewerThanTwoPointsIsHarmless) {
    Spline& s = MakeSpline({{1, 2, 3}});
    EXPECT_EQ(s.Length(), 0.f);
    EXPECT_EQ(s.EvaluateAtDistance(5).position, Vector3(1, 2, 3));
    SplineFollower& f = MakeFollower(s, 4);
    app.StepFrames(3);
    EXPECT_EQ(f.GetDistance(), 0.f);
}

// ---- Follower ----

TEST_F(SplineTest, FollowerMovesAtItsSpeedInGameTime) {
    Spline& s = MakeSpline(kWinding);
    SplineFollower& f = MakeFollower(s, 4);
    Transform& t = f.GetTransform();
    EXPECT_FLOAT_EQ(f.GetSpeed(), 4.f);
    Vector3 prev = t.GetPosition();
    for (int i = 0; i < 100; ++i) {
        app.Step();
        Vector3 p = t.GetPosition();
        // The straight distance between two frames is a little shorter than the arc travelled in a
        // bend, hence the 2 percent of slack.
        EXPECT_NEAR(glm::length(p - prev), 0.08f, 0.08f * 0.02f) << "frame " << i;
        prev = p;
    }
    EXPECT_NEAR(f.GetDistance(), 8.f, 1e-3f);
    // Speed can be changed at any time; half the time scale halves the travel.
    f.SetSpeed(2);
    Time::SetTimeScale(0.5f);
    // Ten frames of 0.02 s at half time scale and speed 2 add 10 * 0.02 * 0.5 * 2 = 0.2, taking 8
    // to 8.2.
    app.StepFrames(10);
    // The scale is set through a static call and not on this rider, so it is put back as soon as
    // the frames are done.
    Time::SetTimeScale(1);
    EXPECT_NEAR(f.GetDistance(), 8.2f, 1e-3f);
    // The object faces along the track.
    EXPECT_NEAR(glm::length(t.Forward() - s.ForwardAtDistance(f.GetDistance())), 0.f, 1e-3f);
}

// No frame is stepped in this test: the setters themselves have to move the transform. On this
// open track a distance of -4 clamps to the start.
TEST_F(SplineTest, SettingThePositionPlacesTheObjectAtOnce) {
    Spline& s = MakeSpline(kWinding);
    SplineFollower& f = MakeFollower(s);
    f.SetDistance(12.5f);
    EXPECT_NEAR(glm::length(f.GetTransform().GetPosition() - s.PositionAtDistance(12.5f)), 0.f, 1e-5f);
    EXPECT_NEAR(f.GetPercent(), 12.5f / s.Length(), 1e-6f);
    f.SetPercent(0.5f);
    EXPECT_NEAR(f.GetDistance(), s.Length() * 0.5f, 1e-4f);
    EXPECT_NEAR(glm::length(f.GetTransform().GetPosition() - s.EvaluateAtPercent(0.5f).position), 0.f, 1e-5f);
    f.SetDistance(-4);
    EXPECT_EQ(f.GetDistance(), 0.f);
}

TEST_F(SplineTest, MotionOffsetAndRotationOptions) {
    Spline& s = MakeSpline({{0, 0, 0}, {10, 0, 0}}, false, SplineType::Linear);  // along +x
    SplineFollower& f = MakeFollower(s);
    // The first number goes along the track's right, the second along its up. Changing the
    // placement shows at the next time the rider is placed, which is why a SetDistance follows
    // each change.
    f.Placement().motionOffset = {1, 0.5f};
    f.SetDistance(4);
    Transform& t = f.GetTransform();
    // Travelling along +x in a left-handed frame, right is -z.
    EXPECT_NEAR(glm::length(t.GetPosition() - Vector3(4, 0.5f, -1)), 0.f, 1e-4f);
    EXPECT_NEAR(Quat::ToEuler(t.GetRotation()).y, 90.f, 1e-2f);

    f.Placement().applyRotation = false;
    // The earlier placement left a yaw of 90. Starting from no rotation shows that the next
    // SetDistance leaves the rotation alone.
    t.SetRotation(Quat::Identity());
    f.SetDistance(5);
    EXPECT_NEAR(Quat::Angle(t.GetRotation(), Quat::Identity()), 0.f, 1e-3f);

    f.Placement().applyRotation = true;
    f.Placement().rotationOffset = {0, 90, 0};
    // The distance is the same as before, yet the rider must be placed again to pick up the new
    // offset: 90 from the track plus 90 of its own gives 180.
    f.SetDistance(5);
    EXPECT_NEAR(Quat::ToEuler(t.GetRotation()).y, 180.f, 1e-2f);
}

// At 0.08 per frame the end at 1 is met in frame 13 of the 32. The frames after it stay clamped
// there and must not raise the notice again.
TEST_F(SplineTest, EndNoticeIsRaisedOnceWhenClamped) {
    Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 1}}, false, SplineType::Linear);
    SplineFollower& f = MakeFollower(s, 4);
    int ends = 0;
    f.EndReached.Add([&] { ++ends; });
    app.StepFrames(12);  // reaches the end after 12.5 frames... and well past
    app.StepFrames(20);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(f.GetDistance(), 1.f);
    // Leaving the end re-arms the notice.
    f.SetDistance(0.5f);
    // From 0.5 the end is 6.25 frames away, so these twenty cover one more arrival and a wait at
    // the end.
    app.StepFrames(20);
    EXPECT_EQ(ends, 2);
}

TEST_F(SplineTest, WrapAndPingPongRaiseTheNoticeAtEveryArrival) {
    Spline& s = MakeSpline({{0, 0, 0}, {0, 0, 1}}, false, SplineType::Linear);
    SplineFollower& wrap = MakeFollower(s, 5);  // 0.1 per frame: one lap per 10 frames
    wrap.SetWrapMode(SplineWrapMode::Wrap);
    SplineFollower& pingPong = MakeFollower(s, 5);
    pingPong.SetWrapMode(SplineWrapMode::PingPong);
    int wrapEnds = 0, ppEnds = 0, ppStarts = 0;
    wrap.EndReached.Add([&] { ++wrapEnds; });
    pingPong.EndReached.Add([&] { ++ppEnds; });
    pingPong.BeginningReached.Add([&] { ++ppStarts; });
    // 35 frames cover 3.5 lengths, stopping midway between two arrivals, so rounding in the sum of
    // 0.1 steps cannot change the counts.
    app.StepFrames(35);
    EXPECT_EQ(wrapEnds, 3);
    EXPECT_NEAR(wrap.GetDistance(), 0.5f, 1e-3f);
    EXPECT_EQ(ppEnds, 2);  // ends at frames 10 and 30, start at 20
    EXPECT_EQ(ppStarts, 1);
    EXPECT_NEAR(pingPong.GetDistance(), 0.5f, 1e-3f);
    // The rider is on its way back at this point, yet its speed still reads as the positive value
    // that was set.
    EXPECT_FLOAT_EQ(pingPong.GetSpeed(), 5.f);
}

TEST_F(SplineTest, DisabledFollowerDoesNotMove) {
    Spline& s = MakeSpline(kWinding);
    SplineFollower& f = MakeFollower(s, 4);
    app.StepFrames(5);
    float d = f.GetDistance();
    f.SetEnabled(false);
    app.StepFrames(10);
    EXPECT_FLOAT_EQ(f.GetDistance(), d);
    // Moved aside while disabled, it goes back on the track when enabled again.
    f.GetTransform().SetPosition({100, 0, 0});
    f.SetEnabled(true);
    // Checked before the next step, so enabling alone must put it back. The step after adds only
    // 0.08: the ten frames spent disabled are not caught up.
    EXPECT_NEAR(glm::length(f.GetTransform().GetPosition() - s.PositionAtDistance(d)), 0.f, 1e-5f);
    app.Step();
    EXPECT_NEAR(f.GetDistance(), d + 0.08f, 1e-4f);
}

TEST_F(SplineTest, FollowerOfADestroyedSplineStaysPut) {
    Spline& s = MakeSpline(kWinding);
    SplineFollower& f = MakeFollower(s, 4);
    Destroy(s.GetGameObject());
    // The rider may still move during this frame, so its resting position is read only afterwards.
    // From here on s refers to a freed component and must not be used.
    app.Step();  // freed at the end of this frame
    Vector3 p = f.GetTransform().GetPosition();
    app.StepFrames(3);
    EXPECT_EQ(f.GetSpline(), nullptr);
    EXPECT_EQ(f.GetTransform().GetPosition(), p);
}

// Unlike the follower, the positioner has no speed: it moves when a distance or percent is set,
// and frames passing leave it where it is.
TEST_F(SplineTest, PositionerPlacesOnceAtItsDistance) {
    Spline& s = MakeSpline(kWinding);
    auto& pos = app.GetScene().CreateGameObject("Obstacle").AddComponent<SplinePositioner>();
    pos.SetSpline(&s);
    pos.SetDistance(9);
    Vector3 expected = s.PositionAtDistance(9);
    EXPECT_NEAR(glm::length(pos.GetTransform().GetPosition() - expected), 0.f, 1e-5f);
    app.StepFrames(5);
    EXPECT_NEAR(glm::length(pos.GetTransform().GetPosition() - expected), 0.f, 1e-5f);
    pos.SetPercent(1);
    EXPECT_NEAR(glm::length(pos.GetTransform().GetPosition() - kWinding.back()), 0.f, 1e-3f);
}

TEST_F(SplineTest, ComponentsAreRegisteredWithTheirFields) {
    engine::RegisterEngineComponents();
    for (const char* name : {"Spline", "SplineFollower", "SplinePositioner"}) {
        const ComponentRegistration* r = ComponentRegistry::Find(name);
        // This has to be an ASSERT, which ends the test for an unknown name, because the next line
        // reads through the pointer.
        ASSERT_NE(r, nullptr) << name;
        EXPECT_NE(r->add, nullptr) << name;
    }
}
