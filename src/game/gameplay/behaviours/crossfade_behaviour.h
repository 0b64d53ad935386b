#pragma once

#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

namespace crayon {

// The full-screen cover between levels: fades in over CrossfadeIn, out over CrossfadeOut (scaled
// by how covered the screen is), both on real time.
class CrossfadeBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "CrossfadeBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static CrossfadeBehaviour* Instance() { return s_instance.Get(); }

    void BeginTransition(std::function<void()> transitionActiveCallback = {});
    void EndTransition(std::function<void()> transitionCompleteCallback = {});

    float CrossfadeIn = 0.35f;
    float CrossfadeOut = 0.5f;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Image* GetImage();

    static inline engine::ObjectRef<CrossfadeBehaviour> s_instance;
    engine::Image* _image = nullptr;
    engine::Color _openColor;
    engine::Color _closeColor;
    bool _triggered = false;
    engine::Tween _tween;
};

}  // namespace crayon
