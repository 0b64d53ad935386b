#pragma once

#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/text_label.h"
#include "engine/tween/tween.h"

namespace crayon {

// A colour key of a gradient: the colour reached at `time` (0 … 1 of the run).
struct GradientColorKey {
    engine::Color color;
    float time = 0;
};

// Two colour operations offered to the game's content (nothing calls them today).
struct ColorExtensions {
    // The same colour with another alpha.
    static engine::Color Alpha(const engine::Color& color, float alpha) { return color.WithAlpha(alpha); }
    // Runs the label's colour through the keys, each reached after its share of `duration`
    // (linear); a first key at time 0 is set at once and the last key takes what time remains.
    static engine::Sequence DOGradientColor(engine::TextLabel& target, const std::vector<GradientColorKey>& keys,
                                            float duration);
};

}  // namespace crayon
