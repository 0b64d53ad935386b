#pragma once

#include "engine/core/event.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"

namespace crayon {

// A button that shrinks while pressed and clicks on release over itself. The scale is the press
// feedback; the engine button's own press tints are not run.
class TalButton : public engine::Button {
public:
    std::string_view TypeName() const override { return "TalButton"; }
    // The engine button's fields, then "isTargeted" and "isPressed".
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float kPressedScale = 0.9f;
    static constexpr float kScaleDuration = 0.2f;

    bool isTargeted = false;
    bool isPressed = false;

    // Raised for every press of any such button, just before its click listeners run (the
    // game plays its button sound on it).
    static engine::Event<>& AnyPressed;

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    void OnPointerClick(const engine::PointerEventData& eventData) override;
    void OnPointerEnter(const engine::PointerEventData& eventData) override;
    void OnPointerExit(const engine::PointerEventData& eventData) override;

    void OnDisable() override;
    void OnDestroy() override;

private:
    void EndInteraction();
    void ScaleTo(float scale);

    engine::Tween _scaleTween;
};

}  // namespace crayon
