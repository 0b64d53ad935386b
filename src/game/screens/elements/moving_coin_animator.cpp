/*
 * Plays a burst of coins that pop out around the animator, fly into a landing point and report the
 * first and last arrival. Move resets the coins and starts a staggered spread tween on each; that
 * tween's completion calls Fly, whose completion calls Land, which hides the coin and runs the
 * callbacks. The stages are joined by completions holding a reference to the animator and the
 * burst number, so a completion from a replaced burst does nothing. With no coin to move, a
 * delayed call delivers both callbacks instead.
 */
#include "src/game/screens/elements/moving_coin_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "src/game/gameplay/sound/game_feedback.h"

namespace crayon {

void MovingCoinAnimator::Fields(engine::FieldVisitor& visitor) {
    visitor.VisitRefs("_coins", _coins);
    visitor.Visit("_targetPosition", _targetPosition);
    visitor.Visit("duration", duration);
    visitor.Visit("_targetPositionOffset", _targetPositionOffset);
    visitor.Visit("_arcHeight", _arcHeight);
}

void MovingCoinAnimator::Start() {
    for (auto& coin : _coins)
        if (engine::GameObject* go = coin.Get()) go->SetActive(false);
}

// The flight's step function holds a raw pointer to the coin's transform, and its tween is
// targeted at that transform, so killing by that target ends it.
void MovingCoinAnimator::OnDestroy() {
    for (auto& coin : _coins)
        if (engine::GameObject* go = coin.Get()) engine::Tweens::Kill(&go->GetTransform());
}

void MovingCoinAnimator::StopCoin(engine::GameObject& coin) {
    engine::Tweens::Kill(&coin.GetTransform());
    engine::Tweens::Kill(&coin);
}

void MovingCoinAnimator::Move(std::function<void()> onFirstCoinCollected, std::function<void()> onLastCoinCollected) {
    // Raised before the coins are stopped, so a completion of the old burst that still arrives
    // compares unequal and is ignored.
    ++_burst;
    for (auto& coin : _coins)
        if (engine::GameObject* go = coin.Get()) {
            StopCoin(*go);
            go->GetTransform().SetLocalPosition(engine::Vector3(0));
            go->GetTransform().SetLocalScale(engine::Vector3(1));
        }
    // Calling an empty std::function throws, so both callbacks are wrapped and Land can call them
    // without a test.
    _firstCoinCollected = [callback = std::move(onFirstCoinCollected)] {
        if (callback) callback();
    };
    _lastCoinCollected = [callback = std::move(onLastCoinCollected)] {
        if (callback) callback();
    };

    engine::ObjectRef<MovingCoinAnimator> self(this);
    _firstIndex = _lastIndex = -1;
    // Empty slots are skipped: with coins in slots 1 and 2 of four, the first index is 1 and the
    // last 2.
    for (int i = 0; i < static_cast<int>(_coins.size()); ++i)
        if (_coins[static_cast<size_t>(i)].Get()) {
            if (_firstIndex < 0) _firstIndex = i;
            _lastIndex = i;
        }
    if (_firstIndex < 0) {
        // Nothing to fly: the reward must still arrive, at the time a single coin would land.
        const unsigned burst = _burst;
        // LandingTime(0) is 0.05 + 0.5 + 0.2 + 1 = 1.75 s.
        engine::Tween::DelayedCall(
            LandingTime(0),
            [self, burst] {
                MovingCoinAnimator* animator = self.Get();
                if (!animator || animator->_burst != burst) return;
                // Copied because first() may call Move, which replaces both members before last()
                // runs.
                auto first = animator->_firstCoinCollected;
                auto last = animator->_lastCoinCollected;
                first();
                last();
            },
            false)
            .SetTarget(this);
        return;
    }
    // The delay follows the slot number, not the count of coins present, to match LandingTime:
    // slot 3 waits 0.2 s and starts its flight stage at 0.7 s.
    for (int i = 0; i < static_cast<int>(_coins.size()); ++i) {
        engine::GameObject* go = _coins[static_cast<size_t>(i)].Get();
        if (!go) continue;
        const int a = engine::Random::Range(-SpreadRange, SpreadRange);
        const int b = engine::Random::Range(-SpreadRange, SpreadRange);
        go->SetActive(true);
        const unsigned burst = _burst;
        engine::TransformTweens::LocalMove(go->GetTransform(), engine::Vector3(a, b, 0), SpreadSeconds)
            .SetDelay(StaggerSeconds * (i + 1))
            .OnComplete([self, i, burst] {
                MovingCoinAnimator* animator = self.Get();
                if (animator && animator->_burst == burst) animator->Fly(i);
            });
    }
}

void MovingCoinAnimator::Fly(int index) {
    engine::GameObject* go = _coins[static_cast<size_t>(index)].Get();
    if (!go) return;
    // Overrides the loaded value, so the flight takes the time that LandingTime counts on.
    duration = FlightSeconds;
    engine::Transform& coin = go->GetTransform();
    // The landing point is read when the flight starts, as the counter may have moved.
    const engine::Vector3 end =
        (_targetPosition ? _targetPosition->GetPosition() : GetTransform().GetPosition()) + _targetPositionOffset;
    engine::Transform* coinPtr = &coin;
    engine::ObjectRef<MovingCoinAnimator> self(this);
    const unsigned burst = _burst;
    // The start is read at the flight's first step, after its pause, like any tween's.
    auto start = std::make_shared<engine::Vector3>(0);
    // Shared storage, because the step function's own captures are const and a copy of it must see
    // the same start.
    auto started = std::make_shared<bool>(false);
    const float arc = _arcHeight;
    engine::Tween::Float(0.f, 1.f, duration,
                         [coinPtr, start, started, end, arc](float t) {
                             if (!*started) {
                                 *start = coinPtr->GetPosition();
                                 *started = true;
                             }
                             engine::Vector3 position = *start + (end - *start) * t;
                             if (arc != 0) {
                                 // Bow to the left of the direction of flight, most at mid-flight, none at either end.
                                 engine::Vector3 along = end - *start;
                                 // A quarter turn to the left: along (300, 400) gives side (-400,
                                 // 300) of length 500, so an arc of 50 shifts the coin by (-40,
                                 // 30) at t = 0.5.
                                 engine::Vector3 side(-along.y, along.x, 0);
                                 float length = std::sqrt(side.x * side.x + side.y * side.y);
                                 // A start that coincides with the end has no direction; the test
                                 // avoids dividing by zero.
                                 if (length > 1e-3f)
                                     position += side / length * (arc * std::sin(engine::Mathf::PI * t));
                             }
                             coinPtr->SetPosition(position);
                         })
        .SetEase(engine::Ease::InSine)
        .SetDelay(PauseSeconds)
        .SetTarget(&coin)
        .OnComplete([self, index, burst] {
            MovingCoinAnimator* animator = self.Get();
            if (animator && animator->_burst == burst) animator->Land(index);
        });
}

void MovingCoinAnimator::Land(int index) {
    // A quick run of ticks, each a little higher, starting again every five coins.
    GameFeedback::Play(GameSound::CoinLanded, std::max(0, index - _firstIndex) % 5);
    // Hidden before the callbacks run, since a callback that starts a new burst activates this
    // coin again and hiding it later would undo that.
    if (engine::GameObject* go = _coins[static_cast<size_t>(index)].Get()) {
        go->SetActive(false);
        StopCoin(*go);
    }
    // The callbacks may start another burst; keep this one's alive while they run.
    auto first = _firstCoinCollected;
    auto last = _lastCoinCollected;
    // Read before first() runs, because a new burst may change _lastIndex. A lone coin is both
    // first and last, and reports in that order.
    const bool isLast = index == _lastIndex;
    if (index == _firstIndex) first();
    if (isLast) last();
}

// Moves the landing object itself, once; it does not follow the target afterwards. A flight that
// has begun keeps the end point it read.
void MovingCoinAnimator::SetTargetPosition(const engine::Transform& target) {
    if (engine::Transform* landing = _targetPosition.Get()) landing->SetPosition(target.GetPosition());
}

}  // namespace crayon
