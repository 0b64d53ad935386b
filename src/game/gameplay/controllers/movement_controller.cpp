/*
 * Drives a spline follower forward while the pointer is down and shifts a transform sideways by
 * the drag. Start finds the follower and subscribes to the input, level and track-end events; from
 * then on the handlers do the work. Presses, releases and boost changes set the speed through
 * SetSpeed, whose tween feeds ChangeSpeed, so the follower ramps instead of jumping. Level
 * completion, the end of the track and disabling each unsubscribe.
 */
#include "src/game/gameplay/controllers/movement_controller.h"

#include "engine/core/content_check.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"

namespace crayon {

void MovementController::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_transform", _transform);
    visitor.Visit("_inputSensitivity", _inputSensitivity);
    visitor.Visit("_normalSpeed", _normalSpeed);
    visitor.Visit("_boostSpeed", _boostSpeed);
    visitor.Visit("_playerCam", _playerCam);
    visitor.Visit("_moveRange", _moveRange);
}

void MovementController::CheckContent(engine::ContentCheck& check) const {
    // Zero is allowed here and merely stops sideways motion, while the speeds and the range have
    // to be above zero.
    check.NotNegative("_inputSensitivity", _inputSensitivity);
    check.Positive("_normalSpeed", _normalSpeed);
    check.Positive("_boostSpeed", _boostSpeed);
    check.Positive("_moveRange", _moveRange);
}

void MovementController::Start() {
    engine::Screen::SetTargetFrameRate(-1);
    engine::Screen::SetVSyncCount(0);
    // Has to come before Subscribe, which hooks EndReached on the follower found here.
    _splineController.Reset(GetGameObject().GetComponent<engine::SplineFollower>());
    _currentSpeed = _normalSpeed;
    Subscribe();
}

void MovementController::Update() { Position = GetTransform().GetPosition().z; }

void MovementController::OnDisable() { Unsubscribe(); }

void MovementController::Subscribe() {
    // A second subscription would overwrite the tokens and leave the first handlers attached. They
    // capture this, so they must be removed before the component goes.
    if (_subscribed) return;
    _subscribed = true;
    _downToken = InputController::PointerDown.Add([this](engine::Vector2 p) { StartToMove(p); });
    _upToken = InputController::PointerUp.Add([this] { StopMove(); });
    _dragToken = InputController::ScaledDragging.Add([this](engine::Vector3 p, engine::Vector3 d) { ChangePos(p, d); });
    _completeToken = LevelBehaviour::OnComplete.Add([this] { OnFail(); });
    if (engine::SplineFollower* follower = _splineController.Get())
        _endToken = follower->EndReached.Add([this] { OnEndReached(); });
}

void MovementController::Unsubscribe() {
    if (!_subscribed) return;
    _subscribed = false;
    InputController::PointerDown.Remove(_downToken);
    InputController::PointerUp.Remove(_upToken);
    InputController::ScaledDragging.Remove(_dragToken);
    LevelBehaviour::OnComplete.Remove(_completeToken);
    if (engine::SplineFollower* follower = _splineController.Get()) follower->EndReached.Remove(_endToken);
}

void MovementController::StartToMove(const engine::Vector2&) {
    _isMoving = true;
    if (TutorialController* tutorials = TutorialController::Instance()) tutorials->StopActiveTutorial();
    SetSpeed(_currentSpeed);
}

void MovementController::StopMove() {
    _isMoving = false;
    _speedTween.Kill();
    SetSpeed(0);
}

float MovementController::ForwardSpeed() const {
    engine::SplineFollower* follower = _splineController.Get();
    return follower ? follower->GetSpeed() : 0.f;
}

void MovementController::SetSpeed(float speed) {
    // Two live tweens would both write the speed. The new one starts from the follower's present
    // speed: a press while it has slowed to 1.5 ramps from 1.5 to 4, without a jump.
    _speedTween.Kill();
    _speedTween =
        engine::Tween::Float(ForwardSpeed(), speed, 0.5f, [this](float v) { ChangeSpeed(v); }).SetTarget(this);
}

void MovementController::ChangeSpeed(float value) {
    if (engine::SplineFollower* follower = _splineController.Get()) follower->SetSpeed(value);
}

void MovementController::ChangePos(const engine::Vector3&, const engine::Vector3& delta) {
    engine::Transform* t = _transform.Get();
    if (!t) return;
    engine::Vector3 local = t->GetLocalPosition();
    // With the range at 2.2, a shift of 0.1 from 2.15 stops at 2.2; y and z stay as they were.
    local.x = engine::Mathf::Clamp(local.x + delta.x * engine::Time::DeltaTime() * _inputSensitivity, -_moveRange,
                                   _moveRange);
    t->SetLocalPosition(local);
}

void MovementController::SetBoostMode(bool isBoostMode) {
    // Kept even when the finger is up, for the next press to ramp to.
    _currentSpeed = isBoostMode ? _boostSpeed : _normalSpeed;
    if (_isMoving) SetSpeed(_currentSpeed);
}

void MovementController::OnFail() {
    // Unsubscribing removes event handlers, not the tween, so the half-second slowdown still plays
    // out.
    SetSpeed(0);
    Unsubscribe();
}

void MovementController::OnEndReached() {
    if (engine::VirtualCamera* cam = _playerCam.Get()) cam->SetEnabled(false);
    // Disabled outright, with no ramp down as in OnFail.
    if (engine::SplineFollower* follower = _splineController.Get()) follower->SetEnabled(false);
    Unsubscribe();
}

}  // namespace crayon
