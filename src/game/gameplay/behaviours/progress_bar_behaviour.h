#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/routines/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace crayon {

// The boost bar of the in-game screen: the crayon stack fills it with dot progress and drains
// it with the boost time. Dots touched less than `_comboWaitDuration` apart count up a combo
// shown as "nX".
class ProgressBarBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "ProgressBarBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    // Tweens the fill to `amount` (0.1 s, linear); a dot (isCombo) also counts up the combo.
    void UpdateFillAmount(float amount, bool isCombo);
    void BoostIconToggle(bool toggle);

    int ComboCount() const { return _currentComboCount; }
    float RemainingComboTime() const { return _currentComboWaitDuration; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::ObjectRef<engine::Image> _fill;
    engine::ObjectRef<engine::GameObject> _comboParent;
    engine::ObjectRef<engine::Text> _comboText;
    std::vector<engine::Color> _comboColors;
    engine::ObjectRef<engine::Image> _boostIcon;
    float _comboWaitDuration = 2;

private:
    engine::Routine ComboCountDown();
    void OnLevelComplete();

    engine::Vector3 _boostIconStartScale{1};
    engine::Vector3 _textStartScale{1};
    engine::Tween _comboEffect;
    int _currentComboCount = 0;
    engine::Tween _fillTween;
    float _currentComboWaitDuration = 0;
    engine::EventToken _completeToken;
};

}  // namespace crayon
