/*
 * Builds a tween sequence that walks a text label's colour through a list of gradient keys, one
 * linear tween per key except a first key at time 0 or below, which is set by a callback. An empty
 * list gives an empty sequence. The lambdas hold a raw pointer to the label.
 */
#include "src/game/gameplay/models/color_extensions.h"

namespace crayon {

engine::Sequence ColorExtensions::DOGradientColor(engine::TextLabel& target, const std::vector<GradientColorKey>& keys,
                                                  float duration) {
    engine::Sequence sequence = engine::Sequence::Create();
    sequence.SetTarget(&target);
    engine::TextLabel* label = &target;
    float elapsed = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const GradientColorKey& key = keys[i];
        if (i == 0 && key.time <= 0) {
            const engine::Color first = key.color;
            sequence.AppendCallback([label, first] { label->color = first; });
            continue;
        }
        // Key times are absolute, so the time already used is subtracted. With keys at 0, 0.25 and
        // 1 and a duration of 4, the spans are 1 and then 3. The last key's own time is not read.
        const float span = i + 1 == keys.size() ? duration - elapsed : key.time * duration - elapsed;
        elapsed += span;
        sequence.Append(engine::Tween::To<engine::Color>(
                            label, [label] { return label->color; }, [label](engine::Color c) { label->color = c; },
                            key.color, span > 0 ? span : 0)
                            .SetEase(engine::Ease::Linear));
    }
    return sequence;
}

}  // namespace crayon
