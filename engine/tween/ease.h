#pragma once

namespace engine {

class AnimationCurve;

// Easing curves over normalised time t in [0, 1]; every curve gives 0 at 0 and 1 at 1 (the back
// curves overshoot in between). The library's global default is OutQuad.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The eased value of normalised time t.
float EvaluateEase(Ease ease, float t);

// A custom curve used as an ease: t in [0, 1] is mapped onto [0, time of the last key].
float EvaluateEaseCurve(const AnimationCurve& curve, float t);

}  // namespace engine
