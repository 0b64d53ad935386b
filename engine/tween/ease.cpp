/*
 * Turns normalised time into eased progress with closed formulas, holding no state, so equal input
 * gives equal output. The in-out curves double t and join two half-height pieces at the midpoint,
 * and the three bounce eases share one helper through mirroring. Keyframed curves take a separate
 * path that stretches t over the curve's own time span.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/core/mathf.h"

namespace engine {

namespace {

constexpr float kBackOvershoot = 1.70158f;
constexpr float kHalfPi = Mathf::PI * 0.5f;

// Four parabolas that meet at 1. Since 7.5625 is 2.75 squared, the first reaches 1 at t = 1/2.75.
// The later ones are shifted to their own centres and dip to 0.75, 0.9375 and 0.984375.
float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

float EvaluateEase(Ease ease, float t) {
    constexpr float s = kBackOvershoot;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -(std::cos(Mathf::PI * t) - 1) * 0.5f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2);
        case Ease::InOutQuad: {
            t *= 2;
            if (t < 1) return 0.5f * t * t;
            t -= 1;
            // At t = 0.75 the shifted value is 0.5, giving -0.5 * (-0.75 - 1) = 0.875.
            return -0.5f * (t * (t - 2) - 1);
        }
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            t *= 2;
            if (t < 1) return 0.5f * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t + 2);
        }
        // The power never reaches zero: at t = 0 it would give 2^-10, about 0.001, and the tween
        // would start with a small jump.
        case Ease::InExpo: return t == 0 ? 0.f : std::pow(2.f, 10 * (t - 1));
        case Ease::OutExpo: return t == 1 ? 1.f : 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo: {
            if (t == 0) return 0;
            if (t == 1) return 1;
            t *= 2;
            if (t < 1) return 0.5f * std::pow(2.f, 10 * (t - 1));
            return 0.5f * (2 - std::pow(2.f, -10 * (t - 1)));
        }
        // Negative until t = s / (s + 1), about 0.63, which is the pull back before the move.
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, so a larger constant makes up for the smaller
            // swing.
            constexpr float s2 = s * 1.525f;
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((s2 + 1) * t - s2));
            t -= 2;
            return 0.5f * (t * t * ((s2 + 1) * t + s2) + 2);
        }
        // Mirrors OutBounce in both time and value, so the small bounces come first.
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) * 0.5f : OutBounce(2 * t - 1) * 0.5f + 0.5f;
    }
    // Reached only for a value outside the enum, which is treated as linear.
    return t;
}

// A curve without keys acts as linear. Otherwise, with the last key at time 2, t = 0.5 reads the
// curve at 1; this relies on the last key being the latest.
float EvaluateEaseCurve(const AnimationCurve& curve, float t) {
    const auto& keys = curve.Keys();
    if (keys.empty()) return t;
    return curve.Evaluate(t * keys.back().time);
}

}  // namespace engine
