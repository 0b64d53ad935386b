#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace engine {
class Transform;
}

namespace crayon {

class BaseStat;

enum class CoinBarPos { None = 0, CoinBarLeft = 1, CoinBarRight = 2 };

// The coin counter in the corner of the screen. It counts (1 s) to the player's balance whenever
// the balance changes and wiggles when the player cannot afford something.
class CurrencyElement : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "CurrencyElement"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float CountSeconds = 1.f;
    static constexpr float SlideDistance = 300.f;

    void OnCoinChanged() { UpdateCoin(); }
    // Counts the text from the shown balance to the current one.
    void UpdateCoin();
    // Three quick turns from +5 to -5 degrees about z.
    void ShakeElement();
    // Slide the counter out of the way to the left or right marker.
    void TweenLeftCoinView();
    void TweenRightCoinView();

    int CurrentCoin() const { return _currentCoin; }
    CoinBarPos GetCoinBarPos() const { return _coinBarPos; }
    engine::Text* CurrencyText() const { return _currencyText.Get(); }
    engine::Transform* CoinContainer() const { return _coinContainer.Get(); }

    void Start() override;
    void OnDestroy() override;

    engine::ObjectRef<engine::Text> _currencyText;
    engine::ObjectRef<engine::Transform> _coinContainer;
    engine::ObjectRef<engine::Transform> _tweenLeftParent;
    engine::ObjectRef<engine::Transform> _tweenRightParent;

private:
    void Slide(CoinBarPos side, float distance, engine::Transform* marker);

    CoinBarPos _coinBarPos = CoinBarPos::None;
    int _currentCoin = 0;
    // The stat object it listens to; loading replaces stat objects, so it is held weakly.
    std::weak_ptr<BaseStat> _coinStat;
    engine::EventToken _coinToken;
    engine::EventToken _insufficientFundsToken;
};

}  // namespace crayon
