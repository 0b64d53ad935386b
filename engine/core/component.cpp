/*
 * Flips a behaviour's enabled flag and delivers OnEnable or OnDisable to match, and hands out the
 * class numbers that index the cast tables. One flag holds what was asked for, another what was
 * delivered.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

namespace detail {
void (*g_stopRoutinesOf)(Behaviour*) = nullptr;

uint16_t NewComponentTypeSlot() {
    static uint16_t last = 0;
    // Numbers end at 1023, the table's last index: with last at 1023, 1024 >= 1024 gives 0.
    if (last + 1u >= kComponentTypeSlots) return 0;  // unknown: such classes are cast the slow way
    return ++last;
}
}  // namespace detail

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }

bool Behaviour::IsActiveAndEnabled() const { return _enabled && _enabledState; }

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    GameObject& go = GetGameObject();
    GameObject::NoteTreeChanged(go);
    if (go.GetScene().ActivationSuspended()) go.GetScene().NoteSuspended(go);
    if (go.GetScene().ActivationSuspended() || !go._activatedState) return;
    if (enabled) {
        if (!_enabledState) {
            // Set before the callback, so a SetEnabled(false) made inside OnEnable still finds it
            // and delivers OnDisable.
            _enabledState = true;
            OnEnable();
            if (!_started) go.GetScene().QueueStart(*this);
        }
    } else if (_enabledState) {
        _enabledState = false;
        OnDisable();
    }
}

}  // namespace engine
