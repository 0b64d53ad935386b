#pragma once

#include <optional>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/routines/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "src/kit/utils/helpers/singleton_behaviour.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// How a drag position becomes a direction.
enum class InputType {
    LocalJoystick = 0,      // current − press position (pixels)
    ScreenSpace = 1,        // current − screen centre (pixels)
    ScaledScreenSpace = 2,  // current ÷ screen size, each axis 0 … 1
};

// Turns the pointer events on a full-screen invisible catcher into the game's input events.
class InputController : public SingletonBehaviour<InputController>,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler,
                        public engine::IInitializePotentialDragHandler {
public:
    std::string_view TypeName() const override { return "InputController"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static inline bool IsPressed = false;
    static inline engine::Event<bool>& Pressed = *new engine::Event<bool>();
    static inline engine::Event<engine::Vector2>& PointerDown = *new engine::Event<engine::Vector2>();
    static inline engine::Event<>& PointerUp = *new engine::Event<>();
    static inline engine::Event<engine::Vector3>& DragBegin = *new engine::Event<engine::Vector3>();
    static inline engine::Event<engine::Vector2, engine::Vector2>& Dragging =
        *new engine::Event<engine::Vector2, engine::Vector2>();
    static inline engine::Event<engine::Vector3, engine::Vector3>& DragInProgress =
        *new engine::Event<engine::Vector3, engine::Vector3>();
    static inline engine::Event<engine::Vector3, engine::Vector3>& ScaledDragging =
        *new engine::Event<engine::Vector3, engine::Vector3>();
    static inline engine::Event<const engine::PointerEventData&>& DragEnd =
        *new engine::Event<const engine::PointerEventData&>();

    static constexpr float InitialInputTreshold = 0.005f;  // inches
    static constexpr const char* WaitJoystickCoroutineKey = "WaitForJoystick";

    void Toggle(bool on);
    void Reset();
    engine::Vector2 CalculateInputDirection(const engine::PointerEventData& eventData) const;

    engine::Camera* MainCamera();
    bool Idle() const { return _idle; }
    bool IsActive() const { return _active; }

    // Engine callbacks on the catcher.
    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    void OnBeginDrag(const engine::PointerEventData& eventData) override;
    void OnDrag(const engine::PointerEventData& eventData) override;
    void OnEndDrag(const engine::PointerEventData& eventData) override;
    // The game measures its own threshold in inches; the event system's pixel threshold is off.
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;

    void Start() override;

    InputType _inputType = InputType::ScaledScreenSpace;
    engine::ObjectRef<engine::Image> _raycastCatcher;

private:
    engine::Routine WaitForJoystick();
    // The wait for the joystick is over: the drag that began it starts.
    void JoystickReady();

    engine::ObjectRef<engine::Camera> _mainCamera;
    bool _active = true;
    engine::Vector2 _dragStart{0};
    engine::Vector2 _halfScreen{0};
    bool _joystickEnabled = false;
    bool _idle = false;
    std::optional<engine::PointerEventData> _cachedEvent;
    std::optional<engine::PointerEventData> _lastBeginEvent;
    engine::PointerEventData _pendingBegin;  // the drag the joystick is waited for
    engine::Vector3 _lastScaledDragPos{0};
    TalLog _log{"InputController", DebugLevels::Info};
};

}  // namespace crayon
