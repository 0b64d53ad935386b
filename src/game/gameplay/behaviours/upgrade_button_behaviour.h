#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace crayon {

class CrayonStackController;

enum class UpgradeTypes { PencilPiece = 0, Income = 1 };

// A buy button of one upgrade on the pre-start screen: the pencil piece (a longer start
// crayon) or income (more coins per level). It shrinks away while the player cannot afford it.
class UpgradeButtonBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "UpgradeButtonBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;

    // Raised after every purchase (twice for a pencil piece); nothing listens.
    static inline engine::Event<>& Upgraded = *new engine::Event<>();

    // The stat of `_type`. An unknown type is logged and reads 0; writing it does nothing.
    int UpgradeLevel() const;
    void SetUpgradeLevel(int level);
    // floor(_costMultiplier^(level - 1) * 100): 100, 150, 225, 337, ... 3844 at level 10.
    static int CostFor(int level, float costMultiplier);

    void OnButtonClick();
    void UpdateUI();

    int Cost() const { return _cost; }
    bool IsMaxed() const { return _maxed; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    engine::ObjectRef<engine::Button> _button;
    engine::ObjectRef<engine::Text> _levelText;
    engine::ObjectRef<engine::Text> _costText;
    UpgradeTypes _type = UpgradeTypes::PencilPiece;
    float _costMultiplier = 1.5f;

private:
    void ScheduleScale(float scale);

    bool _maxed = false;
    int _cost = 0;
    engine::ObjectRef<CrayonStackController> _crayonStackController;
    engine::EventToken _clickToken;
    // The scale the button is heading to; a new shrink or grow is scheduled only when the
    // affordability changes, so a steady frame starts nothing.
    float _scaleTarget = -1;
    engine::Tween _scaleDelay;
};

}  // namespace crayon
