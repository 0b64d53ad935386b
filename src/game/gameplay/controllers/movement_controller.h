#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/render/virtual_camera.h"
#include "engine/spline/spline_follower.h"
#include "engine/tween/tween.h"

namespace crayon {

// Carries the crayon along the level's track: the spline follower on the same object moves it
// forward while the finger is down; the scaled drag shifts `_transform` sideways within
// ±`_moveRange`.
class MovementController : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "MovementController"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    // World z of the crayon, refreshed every frame (cutters retire behind it).
    static inline float Position = 0;

    // Input
    void StartToMove(const engine::Vector2& position);
    void StopMove();
    void ChangePos(const engine::Vector3& position, const engine::Vector3& delta);
    // Level end
    void OnFail();
    // From the crayon stack: the target speed while the finger is down.
    void SetBoostMode(bool isBoostMode);
    // End of the track (the follower's end notice).
    void OnEndReached();

    bool IsMoving() const { return _isMoving; }
    float CurrentSpeed() const { return _currentSpeed; }
    float NormalSpeed() const { return _normalSpeed; }
    float BoostSpeed() const { return _boostSpeed; }
    float MoveRange() const { return _moveRange; }
    // The forward speed the follower moves at now.
    float ForwardSpeed() const;
    engine::SplineFollower* Follower() const { return _splineController.Get(); }
    engine::Transform* LateralTransform() const { return _transform.Get(); }

    void Start() override;
    void Update() override;
    void OnDisable() override;

    engine::ObjectRef<engine::Transform> _transform;
    float _inputSensitivity = 200;
    float _normalSpeed = 4;
    float _boostSpeed = 6;
    float _currentSpeed = 4;
    engine::ObjectRef<engine::VirtualCamera> _playerCam;
    float _moveRange = 2.2f;

private:
    void SetSpeed(float speed);
    void ChangeSpeed(float value);
    void Subscribe();
    void Unsubscribe();

    engine::ObjectRef<engine::SplineFollower> _splineController;
    engine::Tween _speedTween;
    bool _isMoving = false;
    bool _subscribed = false;
    engine::EventToken _downToken, _upToken, _dragToken, _completeToken, _endToken;
};

}  // namespace crayon
