// Check values for the engine's math helpers and random ranges.
#include <cmath>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/mathf.h"
#include "engine/core/random.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::Random;
using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Vec = engine::Vec;

// The velocity is read and written by each call and carries the motion over to the next, so the
// three values are one chain: an error in the first step shows in the later ones too.
TEST(MathfTest, SmoothDampMatchesTheReferenceSteps) {
    float velocity = 0;
    float x = 0;
    const float expected[] = {0.0795717f, 0.2947245f, 0.6104155f};
    for (float e : expected) {
        x = Mathf::SmoothDamp(x, 10.f, velocity, 0.3f, INFINITY, 0.02f);
        EXPECT_NEAR(x, e, 1e-6f);
    }
}

TEST(MathfTest, SmoothDampDoesNotOvershoot) {
    float velocity = 100;
    // At speed 100 a step of 0.02 would cover about 2 units with 0.1 left to go. The result stops
    // exactly on the target and the velocity is cleared.
    float out = Mathf::SmoothDamp(9.9f, 10.f, velocity, 0.3f, INFINITY, 0.02f);
    EXPECT_EQ(out, 10.f);
    EXPECT_EQ(velocity, 0.f);
}

TEST(MathfTest, RoundSendsHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    // 10.5 goes down to 10 and 11.5 up to 12, both to the even neighbour; 2.4 and 2.6 simply go to
    // the nearest.
    const Case cases[] = {{10.5f, 10}, {11.5f, 12}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {2.4f, 2}, {2.6f, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
}

TEST(MathfTest, ClampChecksMinFirstAndNeverSwapsBounds) {
    EXPECT_EQ(Mathf::Clamp(5, 0, 10), 5);
    EXPECT_EQ(Mathf::Clamp(-1, 0, 10), 0);
    EXPECT_EQ(Mathf::Clamp(11, 0, 10), 10);
    // Inverted bounds: below min gives min, otherwise above max gives max.
    EXPECT_EQ(Mathf::Clamp(5, 10, 0), 10);
    // std::clamp has undefined behaviour for inverted bounds, so it cannot replace this function.
    EXPECT_EQ(Mathf::Clamp(20, 10, 0), 0);
}

TEST(MathfTest, NormalisingATinyVectorGivesZero) {
    EXPECT_EQ(Vec::Normalized(Vector3(1e-5f, 0, 0)), Vector3(0));
    EXPECT_EQ(Vec::Normalized(Vector3(0)), Vector3(0));
    // Length 5e-5 is still normalised, while 1e-5 above counts as zero. The sides 3, 4 and 5 give
    // 0.6 and 0.8.
    Vector3 n = Vec::Normalized(Vector3(3e-5f, 4e-5f, 0));
    EXPECT_NEAR(n.x, 0.6f, 1e-5f);
    EXPECT_NEAR(n.y, 0.8f, 1e-5f);
}

TEST(MathfTest, AngleBetweenVectorsEdgeCases) {
    EXPECT_EQ(Vec::Angle(Vector3(0), Vector3(1, 0, 0)), 0.f);
    EXPECT_NEAR(Vec::Angle({1, 0, 0}, {0, 1, 0}), 90.f, 1e-4f);
    EXPECT_NEAR(Vec::Angle({1, 0, 0}, {-1, 0, 0}), 180.f, 1e-4f);
    // Rounding can push the cosine above 1; the angle stays a number.
    float a = Vec::Angle({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f});
    EXPECT_FALSE(std::isnan(a));
    // The tolerance is wide because acos is steep near 1: a cosine off by 6e-8 already gives about
    // 0.02 degrees.
    EXPECT_NEAR(a, 0.f, 0.05f);
    // The vectors are perpendicular, but their lengths multiply to 1e-16, so the answer is 0 and
    // not 90.
    EXPECT_EQ(Vec::Angle({1e-8f, 0, 0}, {0, 1e-8f, 0}), 0.f);  // |a||b| below 1e-15
}

TEST(MathfTest, DeltaAngleIsTheShortestSignedTurn) {
    // The plain difference is -340; a full turn added makes it 20.
    EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(0, 180), 180, 1e-4f);
}

// Euler angles and angle-axis rotations give the quaternions of the full trigonometry bit for
// bit, zero angles (of either sign) and the unit axes included: replays depend on it.
TEST(MathfTest, EulerAndAngleAxisMatchTheFullTrigonometryBitForBit) {
    using engine::Quaternion;
    using engine::Vector3;
    auto full = [](float degrees, const Vector3& axis) {
        return glm::angleAxis(degrees * engine::Mathf::Deg2Rad, engine::Vec::Normalized(axis));
    };
    // Compares bytes because == takes 0 and -0 as equal and would hide a changed sign.
    auto same = [](const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // -1e-30 is tiny but not zero, and 720 is a whole number of turns whose sine need not come out
    // as exactly zero; neither may be treated as a zero angle.
    const float angles[] = {0.f, -0.f, 90.f, -90.f, 180.f, 37.5f, -1e-30f, 720.f};
    // The last two axes are not of unit length and have to be normalised first.
    const Vector3 axes[] = {engine::kVectorUp, engine::kVectorRight, engine::kVectorForward, Vector3(0, -2, 0),
                            Vector3(1, 1, 0)};
    for (float x : angles)
        for (float y : angles)
            for (float z : angles) {
                // Quaternion products do not commute: this order turns about z first, then x, then
                // y.
                const Quaternion expected =
                    full(y, engine::kVectorUp) * full(x, engine::kVectorRight) * full(z, engine::kVectorForward);
                EXPECT_TRUE(same(engine::Quat::Euler({x, y, z}), expected)) << x << " " << y << " " << z;
            }
    for (float a : angles)
        for (const Vector3& axis : axes) EXPECT_TRUE(same(engine::Quat::AngleAxis(a, axis), full(a, axis))) << a;
}

TEST(AnimationCurveTest, HermiteBetweenKeysAndClampedOutside) {
    AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 10);
    EXPECT_NEAR(linear.Evaluate(1), 5, 1e-5f);
    EXPECT_EQ(linear.Evaluate(-1), 0);
    EXPECT_EQ(linear.Evaluate(5), 10);

    // Tangents are scaled by the key distance: s = 0.5, h10 = 0.125, dt = 2, out-tangent 1.
    AnimationCurve curve({Keyframe{0, 0, 0, 1}, Keyframe{2, 1, 0, 0}});
    // Gives 0.75; without the key distance of 2 it would be 0.625.
    EXPECT_NEAR(curve.Evaluate(1), 0.5f + 0.125f * 2 * 1, 1e-5f);
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    AnimationCurve single({Keyframe{1, 7, 0, 0}});
    EXPECT_EQ(single.Evaluate(0), 7);
    EXPECT_EQ(single.Evaluate(2), 7);
}

TEST(RandomTest, IntegerRangeIncludesMinAndExcludesMax) {
    Random::InitState(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(100, 105);
        ASSERT_GE(v, 100);
        ASSERT_LT(v, 105);
        seen.insert(v);
    }
    // 2000 draws over five values: each must turn up, 100 and 104 included.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(7, 7), 7);
    // An empty or inverted range returns min.
    EXPECT_EQ(Random::Range(7, 3), 7);
    // Here max minus min is 4294967295, too large for int though it fits 32 unsigned bits.
    for (int i = 0; i < 100; ++i) {
        int v = Random::Range(-2147483647 - 1, 2147483647);
        (void)v;  // the full span must not overflow
    }
}

TEST(RandomTest, FloatRangeStaysInsideBothEnds) {
    Random::InitState(7);
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Range(-1.f, 1.f);
        ASSERT_GE(v, -1.f);
        // Unlike the integer range, the float range may return max itself.
        ASSERT_LE(v, 1.f);
        engine::Vector2 p = Random::InsideUnitCircle();
        ASSERT_LE(glm::length(p), 1.f + 1e-6f);
    }
    EXPECT_EQ(Random::Range(3.f, 3.f), 3.f);
}

TEST(RandomTest, SeedMakesSequencesRepeat) {
    Random::InitState(5);
    int a[5];
    for (int& v : a) v = Random::Range(0, 1000);
    // Setting the same seed again must restart the sequence from its first value.
    Random::InitState(5);
    for (int v : a) EXPECT_EQ(Random::Range(0, 1000), v);
}

}  // namespace
