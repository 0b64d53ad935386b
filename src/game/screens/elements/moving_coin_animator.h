#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

namespace crayon {

// A burst of coins: each coin pops out to a random spot around the animator, then flies into
// the target (the coin counter's icon). Coin i lands 0.05 (i + 1) + 0.5 + 0.2 + 1 s after Move,
// in game time; the first landing and the last are reported.
class MovingCoinAnimator : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "MovingCoinAnimator"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float SpreadSeconds = 0.5f;
    static constexpr float StaggerSeconds = 0.05f;
    static constexpr float PauseSeconds = 0.2f;
    static constexpr float FlightSeconds = 1.f;
    static constexpr int SpreadRange = 150;

    // Starts a burst; a burst still flying is reset and its callbacks dropped.
    void Move(std::function<void()> onFirstCoinCollected = {}, std::function<void()> onLastCoinCollected = {});
    // Puts the landing point at the world position of `target`.
    void SetTargetPosition(const engine::Transform& target);
    float GetDuration() const { return duration; }
    bool HasTarget() const { return _targetPosition.Get() != nullptr; }
    // Seconds after Move at which coin i lands.
    static float LandingTime(int index) {
        return StaggerSeconds * (index + 1) + SpreadSeconds + PauseSeconds + FlightSeconds;
    }

    void Start() override;
    void OnDestroy() override;

    std::vector<engine::ObjectRef<engine::GameObject>> _coins;
    engine::ObjectRef<engine::Transform> _targetPosition;
    float duration = 1.f;
    engine::Vector3 _targetPositionOffset{0};
    // How far (canvas units) the flight bows sideways from the straight line, to the left of the
    // direction of flight (negative: to the right); 0 flies straight. The landing time and place
    // do not depend on it.
    float _arcHeight = 0;

private:
    void Fly(int index);
    void Land(int index);
    void StopCoin(engine::GameObject& coin);

    std::function<void()> _firstCoinCollected;
    std::function<void()> _lastCoinCollected;
    // Each burst gets a number, so callbacks of an earlier burst find it replaced.
    unsigned _burst = 0;
    // The first and last coin of the list that exist.
    int _firstIndex = -1, _lastIndex = -1;
};

}  // namespace crayon
