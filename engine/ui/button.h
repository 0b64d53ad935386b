#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Graphic;

// Tints of the target graphic per state; the disabled tint also halves the alpha.
struct ColorBlock {
    Color normal = Color::White();
    Color highlighted = Color::FromRgba8(245, 245, 245);
    Color pressed = Color::FromRgba8(200, 200, 200);
    Color disabled = Color::FromRgba8(200, 200, 200, 128);
};

// A clickable element. A press and release over it raise the click listeners while it is
// interactable (its own flag and every alpha group above). Its target graphic (the graphic on
// its object unless set) is tinted for the normal, highlighted, pressed and disabled states.
// The pointer handlers are virtual so that a derived button can take over the press visuals.
class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    std::string_view TypeName() const override { return "Button"; }
    void Fields(FieldVisitor& visitor) override;

    bool GetInteractable() const { return _interactable; }
    void SetInteractable(bool value);
    // Own flag and the alpha groups above it.
    bool IsInteractable() const;

    // Click listeners; the token removes exactly that listener.
    EventToken AddClickListener(std::function<void()> listener) { return _onClick.Add(std::move(listener)); }
    bool RemoveClickListener(EventToken token) { return _onClick.Remove(token); }
    void RemoveAllClickListeners() { _onClick.Clear(); }
    size_t ClickListenerCount() const { return _onClick.Count(); }
    Event<>& OnClick() { return _onClick; }
    // A click from code: raises the listeners when active and interactable; false otherwise.
    bool Press();

    Graphic* GetTargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& GetColors() const { return _colors; }
    void SetColors(const ColorBlock& colors);

    State GetState() const;
    bool IsPointerInside() const { return _pointerInside; }
    bool IsPointerDown() const { return _pointerDown; }
    // Re-applies the tint of the current state (after a group above changed).
    void RefreshTransition();

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnPointerEnter(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool _interactable = true;
    ColorBlock _colors;
    ObjectRef<Graphic> _targetGraphic;
    bool _targetSet = false;
    bool _pointerInside = false;
    bool _pointerDown = false;
    Event<> _onClick;
};

}  // namespace engine
