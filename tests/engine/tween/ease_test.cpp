/*
 * Checks easing curves as plain functions of normalised time, with no application or frames. A
 * table feeds one parameterised test that compares a curve at a single time with a known value, a
 * loop checks both ends of the enum's curves, and the last test covers a curve built from keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/mathf.h"
#include "engine/tween/ease.h"

using engine::Ease;
using engine::EvaluateEase;

// The name becomes the generated test's suffix, so it must be unique in the table and valid in a
// gtest name.
struct EaseCase {
    const char* name;
    Ease ease;
    float t;
    float expected;
};
// gtest finds this by argument-dependent lookup, so it must stay in EaseCase's namespace;
// otherwise failures print raw bytes.
static void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }

class EaseValues : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, MatchesTheCurve) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-6f);
}

// Some entries mirror others: OutBack at 0.5 is 1 minus InBack at 0.5, and InOutSine at 0.25 is
// half of InSine at 0.5 (0.2928932 / 2).
INSTANTIATE_TEST_SUITE_P(CheckValues, EaseValues,
                         ::testing::Values(EaseCase{"OutQuadHalf", Ease::OutQuad, 0.5f, 0.75f},
                                           EaseCase{"OutBackHalf", Ease::OutBack, 0.5f, 1.0876975f},
                                           EaseCase{"InOutSineQuarter", Ease::InOutSine, 0.25f, 0.1464466f},
                                           EaseCase{"LinearThreeTenths", Ease::Linear, 0.3f, 0.3f},
                                           EaseCase{"InQuadHalf", Ease::InQuad, 0.5f, 0.25f},
                                           EaseCase{"InSineHalf", Ease::InSine, 0.5f, 0.29289322f},
                                           EaseCase{"OutSineHalf", Ease::OutSine, 0.5f, 0.70710678f},
                                           EaseCase{"InBackHalf", Ease::InBack, 0.5f, -0.0876975f},
                                           EaseCase{"InOutBackQuarter", Ease::InOutBack, 0.25f, -0.0996818f},
                                           EaseCase{"InExpoStart", Ease::InExpo, 0.f, 0.f},
                                           EaseCase{"InExpoHalf", Ease::InExpo, 0.5f, 0.03125f},
                                           EaseCase{"OutExpoEnd", Ease::OutExpo, 1.f, 1.f},
                                           EaseCase{"OutExpoHalf", Ease::OutExpo, 0.5f, 0.96875f},
                                           EaseCase{"OutCubicHalf", Ease::OutCubic, 0.5f, 0.875f},
                                           EaseCase{"InCubicHalf", Ease::InCubic, 0.5f, 0.125f}),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.name); });

// Walks the enum by number, so an enumerator added after InOutBounce is not visited.
TEST(Ease, EveryCurveRunsFromZeroToOne) {
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 0.f), 0.f, 1e-6f);
        EXPECT_NEAR(EvaluateEase(static_cast<Ease>(e), 1.f), 1.f, 1e-6f);
    }
}

TEST(Ease, CustomCurveIsStretchedOverItsKeys) {
    // A linear curve over [0, 2] rising to 4: normalised time 0.25 reads the curve at 0.5.
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_NEAR(engine::EvaluateEaseCurve(curve, 0.25f), 1.f, 1e-5f);
    // Only the time is normalised; the curve's value comes back unscaled, 4 and not 1.
    EXPECT_NEAR(engine::EvaluateEaseCurve(curve, 1.f), 4.f, 1e-5f);
}
