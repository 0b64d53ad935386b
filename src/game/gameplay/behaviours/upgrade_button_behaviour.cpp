/*
 * Sells one upgrade for coins and keeps its button in step with what the player can afford.
 * UpdateUI turns the stored level into a price in _cost, which both the per-frame affordability
 * check and the click handler compare with the coins. A purchase writes coins and level to
 * PlayerData, saves them, then calls UpdateUI again so that _cost becomes the next level's price.
 */
#include "src/game/gameplay/behaviours/upgrade_button_behaviour.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/tween/transform_tweens.h"
#include "src/game/gameplay/controllers/crayon_stack_controller.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/sound/game_feedback.h"

namespace crayon {

void UpgradeButtonBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_button", _button);
    visitor.Visit("_levelText", _levelText);
    visitor.Visit("_costText", _costText);
    visitor.Visit("_type", _type);
    visitor.Visit("_costMultiplier", _costMultiplier);
}

int UpgradeButtonBehaviour::UpgradeLevel() const {
    switch (_type) {
        case UpgradeTypes::PencilPiece: return PlayerData::Instance().PencilPieceLevel();
        case UpgradeTypes::Income: return PlayerData::Instance().IncomeLevel();
    }
    engine::Debug::LogError("UpgradeButtonBehaviour: no upgrade of type " + std::to_string(static_cast<int>(_type)));
    return 0;
}

void UpgradeButtonBehaviour::SetUpgradeLevel(int level) {
    switch (_type) {
        case UpgradeTypes::PencilPiece: PlayerData::Instance().SetPencilPieceLevel(level); break;
        case UpgradeTypes::Income: PlayerData::Instance().SetIncomeLevel(level); break;
    }
}

// The cast drops the fraction, so 337.5 at level 4 becomes 337. Level 0, which UpgradeLevel
// returns for an unknown type, gives 66 with a multiplier of 1.5.
int UpgradeButtonBehaviour::CostFor(int level, float costMultiplier) {
    return static_cast<int>(std::pow(costMultiplier, static_cast<float>(level - 1)) * 100.f);
}

void UpgradeButtonBehaviour::Awake() {
    if (engine::Button* button = _button.Get()) _clickToken = button->AddClickListener([this] { OnButtonClick(); });
}

// The listener captures `this`, so it is removed by its token before the object goes away.
void UpgradeButtonBehaviour::OnDestroy() {
    if (engine::Button* button = _button.Get()) button->RemoveClickListener(_clickToken);
}

void UpgradeButtonBehaviour::OnEnable() { UpdateUI(); }

void UpgradeButtonBehaviour::UpdateUI() {
    const int level = UpgradeLevel();
    if (engine::Text* text = _levelText.Get()) text->SetText("LEVEL " + std::to_string(level));
    _cost = CostFor(level, _costMultiplier);
    if (level < GameConfig::MaxUpgradeLevel) {
        if (engine::Text* text = _costText.Get()) text->SetText(std::to_string(_cost));
    } else {
        // Update reads this flag and then leaves the button alone; otherwise enough coins would
        // make it clickable again.
        _maxed = true;
        if (engine::Button* button = _button.Get()) button->SetInteractable(false);
        if (engine::Text* text = _costText.Get()) text->SetText("MAX");
    }
}

void UpgradeButtonBehaviour::Update() {
    const int coins = PlayerData::Instance().CurrencyAmount();
    ScheduleScale(coins < _cost ? 0.f : 1.f);
    if (!_maxed)
        if (engine::Button* button = _button.Get()) button->SetInteractable(coins >= _cost);
}

void UpgradeButtonBehaviour::ScheduleScale(float scale) {
    // Exact comparison works because Update passes only 0 or 1. The initial -1 matches neither, so
    // the first frame schedules a scale.
    if (scale == _scaleTarget) return;
    _scaleTarget = scale;
    // Drops a scale still waiting out its 0.25 s, so coins that cross the price and return in that
    // time don't start the outdated one.
    _scaleDelay.Kill();
    engine::Transform* t = &GetTransform();
    _scaleDelay = engine::Tween::DelayedCall(0.25f, [t, scale] {
                      engine::TransformTweens::Scale(*t, scale, 0.25f).SetEase(engine::Ease::OutBack);
                  }).SetTarget(t);
}

void UpgradeButtonBehaviour::OnButtonClick() {
    const int coins = PlayerData::Instance().CurrencyAmount();
    // Checked again here because the button's state dates from the last Update. With 200 coins at
    // level 2, 150 is paid, 50 remain and the next price is 225.
    if (coins < _cost) return;
    const int paid = _cost;
    PlayerData::Instance().SetCurrencyAmount(coins - paid);
    SetUpgradeLevel(UpgradeLevel() + 1);
    // The coins paid and the level bought are stored together, before the purchase is announced.
    PlayerStats::SaveDirtyStats();
    engine::Debug::Log("SpentCoin: " + std::to_string(paid));
    GameFeedback::Play(GameSound::UpgradeBought);
    Upgraded.Invoke();
    UpdateUI();
    if (_type != UpgradeTypes::PencilPiece) return;
    Upgraded.Invoke();
    // Looked up at the first pencil piece purchase and reused while the reference holds.
    if (!_crayonStackController)
        _crayonStackController.Reset(GetGameObject().GetScene().FindObjectOfType<CrayonStackController>());
    if (CrayonStackController* stack = _crayonStackController.Get()) stack->OnPencilPieceUpgrade();
}

}  // namespace crayon
