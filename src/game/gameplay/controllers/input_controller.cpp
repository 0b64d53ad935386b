/*
 * Turns pointer callbacks into static events that other code can listen to. A begin-drag stores
 * its event and starts a wait; OnDrag ends the wait once the finger has moved far enough, and
 * JoystickReady then raises DragBegin. OnDrag also converts positions by the input type and raises
 * either the scaled event or the pixel and world ones. Lifting the finger or toggling the input
 * stops a wait still pending.
 */
#include "src/game/gameplay/controllers/input_controller.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/render/screen.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

void InputController::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("InputType", _inputType);
    visitor.Visit("_raycastCatcher", _raycastCatcher);
}

void InputController::Start() {
    _halfScreen =
        engine::Vector2(static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())) *
        0.5f;
    _joystickEnabled = false;
    _idle = false;
}

engine::Camera* InputController::MainCamera() {
    if (!_mainCamera) _mainCamera.Reset(engine::Camera::Main());
    return _mainCamera.Get();
}

// On a 1000 by 2000 screen, pressed at (400, 900) and now at (600, 1000), LocalJoystick gives
// (200, 100), ScreenSpace (100, 0) and ScaledScreenSpace (0.6, 0.5).
engine::Vector2 InputController::CalculateInputDirection(const engine::PointerEventData& eventData) const {
    switch (_inputType) {
        case InputType::LocalJoystick: return eventData.position - eventData.pressPosition;
        case InputType::ScreenSpace: return eventData.position - _halfScreen;
        case InputType::ScaledScreenSpace:
            return {eventData.position.x / static_cast<float>(engine::Screen::Width()),
                    eventData.position.y / static_cast<float>(engine::Screen::Height())};
    }
    // Reached only by a number outside the enum.
    return eventData.position;
}

void InputController::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void InputController::OnPointerDown(const engine::PointerEventData& eventData) {
    if (_active) PointerDown.Invoke(eventData.position);
    // Set before Pressed is raised, so its listeners read the new state, and done even when the
    // input is inactive.
    IsPressed = true;
    Pressed.Invoke(true);
}

void InputController::OnPointerUp(const engine::PointerEventData&) {
    if (_active) PointerUp.Invoke();
    if (CoroutineController::IsCoroutineRunning(WaitJoystickCoroutineKey))
        CoroutineController::StopCoroutine(WaitJoystickCoroutineKey);
    IsPressed = false;
    Pressed.Invoke(false);
    _cachedEvent.reset();
}

engine::Routine InputController::WaitForJoystick() {
    // The wait spans frames in which the controller may be destroyed, so it is checked through a
    // reference after each one.
    engine::ObjectRef<InputController> self(this);
    while (self && !self->_joystickEnabled) co_await engine::WaitForNextFrame();
    // A stopped wait (the finger lifted, a newer drag) never comes here.
    if (self) self->JoystickReady();
}

void InputController::JoystickReady() {
    _idle = false;
    if (_active) {
        DragBegin.Invoke({_pendingBegin.pressPosition.x, _pendingBegin.pressPosition.y, 0});
        _lastBeginEvent = _pendingBegin;
    } else {
        // While inactive the beginning is kept back instead of announced; lifting the finger drops
        // it.
        _cachedEvent = _pendingBegin;
    }
}

void InputController::OnBeginDrag(const engine::PointerEventData& eventData) {
    _dragStart = eventData.position;
    if (_inputType == InputType::ScaledScreenSpace) {
        // Sets the base for the first delta, so a new drag does not jump from where the last one
        // ended.
        engine::Vector2 d = CalculateInputDirection(eventData);
        _lastScaledDragPos = {d.x, d.y, 0};
    }
    // Kept here rather than in a callback's captures, so that a drag allocates nothing.
    _pendingBegin = eventData;
    CoroutineController::StartCoroutine(WaitForJoystick(), WaitJoystickCoroutineKey, true);
}

void InputController::OnDrag(const engine::PointerEventData& eventData) {
    if (!_joystickEnabled) {
        // Measured from the press, not from the last event: at 400 dpi the finger has to move more
        // than 2 pixels.
        const float distance = glm::length(eventData.position - eventData.pressPosition);
        if (distance > engine::Screen::Dpi() * InitialInputTreshold) _joystickEnabled = true;
    }
    if (_inputType == InputType::LocalJoystick && !_joystickEnabled) return;
    const engine::Vector2 d = CalculateInputDirection(eventData);
    if (_inputType == InputType::ScaledScreenSpace) {
        const engine::Vector3 previous = _lastScaledDragPos;
        _lastScaledDragPos = {d.x, d.y, 0};
        ScaledDragging.Invoke({d.x, d.y, 0}, {d.x - previous.x, d.y - previous.y, -previous.z});
        return;
    }
    float yaw = 0;
    // The yaw turns the screen direction, laid on the ground plane, to the camera's heading; with
    // no camera it stays unturned.
    if (engine::Camera* cam = MainCamera()) yaw = cam->GetTransform().GetEulerAngles().y;
    const engine::Vector3 w = engine::Vec::RotateAboutUp({d.x, 0, d.y}, yaw);
    if (!_active) return;
    if (_cachedEvent) {
        DragBegin.Invoke({_cachedEvent->pressPosition.x, _cachedEvent->pressPosition.y, 0});
        _cachedEvent.reset();
    }
    Dragging.Invoke(eventData.position, eventData.delta);
    DragInProgress.Invoke(w, {d.x, d.y, 0});
}

void InputController::OnEndDrag(const engine::PointerEventData& eventData) {
    _joystickEnabled = false;
    _idle = true;
    if (_active) DragEnd.Invoke(eventData);
    else _cachedEvent.reset();
}

void InputController::Toggle(bool on) {
    _active = on;
    _joystickEnabled = false;
    if (engine::Image* catcher = _raycastCatcher.Get()) catcher->GetGameObject().SetActive(on);
    if (on && IsPressed) {
        if (_lastBeginEvent) OnDrag(*_lastBeginEvent);
        _cachedEvent = engine::PointerEventData{};
    }
    if (CoroutineController::IsCoroutineRunning(WaitJoystickCoroutineKey))
        CoroutineController::StopCoroutine(WaitJoystickCoroutineKey);
}

// Leaves the input inactive until Toggle(true), and raises Pressed(false) even when nothing was
// pressed.
void InputController::Reset() {
    IsPressed = false;
    Pressed.Invoke(false);
    Toggle(false);
}

// The flag is static and outlives the instances, so without this a press could carry over a
// process-state reset.
ENGINE_PROCESS_STATE_RESET(InputController, engine::ProcessState::kDefault) { InputController::IsPressed = false; }

}  // namespace crayon
