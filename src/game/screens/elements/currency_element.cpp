/*
 * Shows the player's coin amount, counts the text to a new amount, shakes when funds are short and
 * slides the coin bar between two sides. Start writes the first amount and subscribes to the
 * currency stat and to the insufficient-funds event; OnDestroy takes both handlers out again. The
 * shake and the slide animate the same container. Delayed callbacks hold an ObjectRef and check
 * it, since the element may be gone by the time they run.
 */
#include "src/game/screens/elements/currency_element.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "src/game/gameplay/controllers/game_controller.h"
#include "src/game/gameplay/models/base_stat.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/stat_keys.h"
#include "src/game/screens/elements/kilo_formatter.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

void CurrencyElement::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_currencyText", _currencyText);
    visitor.Visit("_coinContainer", _coinContainer);
    visitor.Visit("_tweenLeftParent", _tweenLeftParent);
    visitor.Visit("_tweenRightParent", _tweenRightParent);
    visitor.Visit("_coinBarPos", _coinBarPos);
    visitor.Visit("_currentCoin", _currentCoin);
}

void CurrencyElement::Start() {
    PlayerData& data = PlayerData::Instance();
    _currentCoin = data.CurrencyAmount();
    if (engine::Text* text = _currencyText.Get()) text->SetText(KiloFormatter::KiloFormat(_currentCoin));
    for (const auto& [key, stat] : data.Stats)
        if (key == StatKeys::CurrencyAmount) {
            // Kept as a weak reference, so the counter does not keep the stat alive and OnDestroy
            // can tell whether it still exists.
            _coinStat = stat;
            engine::ObjectRef<CurrencyElement> self(this);
            _coinToken = stat->Changed.Add([self] {
                if (CurrencyElement* element = self.Get()) element->OnCoinChanged();
            });
        }
    engine::ObjectRef<CurrencyElement> self(this);
    _insufficientFundsToken = GameController::InsufficientFundOccured.Add([self] {
        if (CurrencyElement* element = self.Get()) element->ShakeElement();
    });
}

void CurrencyElement::OnDestroy() {
    // If the stat is gone, its event went with it and there is nothing to remove.
    if (auto stat = _coinStat.lock()) stat->Changed.Remove(_coinToken);
    _coinToken = {};
    // The static event outlives every counter; a freed counter must leave no handler in it.
    GameController::InsufficientFundOccured.Remove(_insufficientFundsToken);
    _insufficientFundsToken = {};
}

// _currentCoin keeps the old amount until CountSeconds have passed, so a call made during a count
// starts from that same amount.
void CurrencyElement::UpdateCoin() {
    const int target = PlayerData::Instance().CurrencyAmount();
    engine::ObjectRef<CurrencyElement> self(this);
    // An earlier count still running goes on; both write the text and the later one ends last.
    engine::Tween::Int(_currentCoin, target, CountSeconds, [self](int value) {
        if (CurrencyElement* element = self.Get())
            if (engine::Text* text = element->_currencyText.Get()) text->SetText(KiloFormatter::KiloFormat(value));
    }).SetTarget(this);
    // Reads the amount again instead of using target, so a change made during the count is taken
    // in.
    CoroutineController::DoAfterGivenTime(CountSeconds, [self] {
        if (CurrencyElement* element = self.Get()) element->_currentCoin = PlayerData::Instance().CurrencyAmount();
    });
}

void CurrencyElement::ShakeElement() {
    engine::Transform* container = _coinContainer.Get();
    if (!container) return;
    // Ends a shake still running, so two never turn the container at once. The kill goes by
    // target, so it also reaches a slide on the same container.
    engine::Tweens::Kill(container, true);
    container->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    container->SetLocalEulerAngles(engine::Vector3(0, 0, 5));
    engine::ObjectRef<engine::Transform> target(container);
    // Each loop swings from +5 to -5 degrees in 0.1 seconds and Restart jumps back to +5, so three
    // loops take 0.3 seconds. The last one ends tilted, which is why the callback sets the
    // container upright.
    engine::TransformTweens::LocalRotate(*container, engine::Vector3(0, 0, -5), 0.1f)
        .SetLoops(3, engine::LoopType::Restart)
        .OnComplete([target] {
            if (engine::Transform* t = target.Get()) t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        });
}

void CurrencyElement::TweenLeftCoinView() { Slide(CoinBarPos::CoinBarLeft, -SlideDistance, _tweenLeftParent.Get()); }

void CurrencyElement::TweenRightCoinView() { Slide(CoinBarPos::CoinBarRight, SlideDistance, _tweenRightParent.Get()); }

void CurrencyElement::Slide(CoinBarPos side, float distance, engine::Transform* marker) {
    // The move is relative, so a repeated call for the same side must do nothing or the bar would
    // travel a further SlideDistance.
    if (_coinBarPos == side) return;
    _coinBarPos = side;
    engine::Transform* container = _coinContainer.Get();
    if (!container) return;
    engine::ObjectRef<engine::Transform> target(container);
    engine::ObjectRef<engine::Transform> markerRef(marker);
    engine::TransformTweens::LocalMoveX(*container, container->GetLocalPosition().x + distance, 0.75f, true)
        .SetEase(side == CoinBarPos::CoinBarLeft ? engine::Ease::OutBack : engine::Ease::InBack)
        .OnComplete([target, markerRef] {
            CoroutineController::DoAfterGivenTime(0.1f, [target, markerRef] {
                engine::Transform* t = target.Get();
                engine::Transform* m = markerRef.Get();
                // Places the container exactly on the marker 0.1 seconds after the slide, so small
                // errors of relative moves do not add up. Without a marker it stays where the
                // slide ended.
                if (t && m) t->SetPosition(m->GetPosition());
            });
        });
}

}  // namespace crayon
