#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class FieldVisitor;
class ContentCheck;
class Routine;
struct RoutineHandle;

// A piece of a GameObject. The object owns its components and frees them with itself.
class Component : public Object {
public:
    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;

    // The registered type name (assets, debug console).
    virtual std::string_view TypeName() const { return "Component"; }
    // Declares the serialized fields, in order (see FieldVisitor).
    virtual void Fields(FieldVisitor&) {}
    // Tests the values just read from content against the ranges they can take (a duration
    // above 0, an index within its table...); what it records fails the asset's load.
    virtual void CheckContent(ContentCheck&) const {}

    // Whether this is a Behaviour, without a cast.
    bool IsBehaviour() const { return _isBehaviour; }
    // The number of its concrete class (see ComponentCast); 0 when not known.
    uint16_t TypeSlot() const { return _typeSlot; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class Behaviour;
    GameObject* _gameObject = nullptr;
    uint16_t _typeSlot = 0;
    bool _isBehaviour = false;
};

// A component with an enabled flag and the engine's calls. Routines started by a behaviour
// belong to it and stop when its object is deactivated or destroyed (not when only the
// behaviour is disabled).
class Behaviour : public Component {
public:
    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return _started; }

    // Routines (defined by the routines kit).
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Engine calls. Awake and OnEnable run inside instantiation or activation; Start once before
    // the first Update; OnDestroy only for behaviours that were ever awake.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // Which of FixedUpdate, Update and LateUpdate a behaviour's class has its own body for; the
    // scene calls a behaviour only for those (see detail::UpdateCallsOf).
    enum UpdateCall : uint8_t { kFixedUpdateCall = 1, kUpdateCall = 2, kLateUpdateCall = 4, kAllUpdateCalls = 7 };
    uint8_t UpdateCalls() const { return _updateCalls; }

protected:
    Behaviour() { _isBehaviour = true; }

private:
    friend class GameObject;
    friend class Scene;
    uint8_t _updateCalls = kAllUpdateCalls;  // all three unless its class is known
    size_t _callIndex[3] = {};               // positions in the scene's lists of each call
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledState = false;  // OnEnable delivered and OnDisable not yet
    bool _started = false;
    size_t _sceneIndex = 0;  // position in the scene's behaviour list
};

namespace detail {
// Installed by the routines kit: stops every routine owned by a behaviour.
extern void (*g_stopRoutinesOf)(Behaviour*);

// True when T's call is provably Behaviour's own empty body. An override T keeps private or
// protected cannot be seen from here and counts as a body of its own (it is called).
template <class T>
concept InheritsFixedUpdate = requires {
    requires std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>;
};
template <class T>
concept InheritsUpdate = requires {
    requires std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
};
template <class T>
concept InheritsLateUpdate = requires {
    requires std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
};

template <class T>
constexpr uint8_t UpdateCallsOf() {
    uint8_t calls = 0;
    if (!InheritsFixedUpdate<T>) calls |= Behaviour::kFixedUpdateCall;
    if (!InheritsUpdate<T>) calls |= Behaviour::kUpdateCall;
    if (!InheritsLateUpdate<T>) calls |= Behaviour::kLateUpdateCall;
    return calls;
}

// Concrete component classes are numbered as they are first created (1, 2, ...; 0 once the
// numbers run out), and for each type asked about, a table says per number whether that
// class is one: 1 yes, -1 no, 0 not asked yet.
constexpr size_t kComponentTypeSlots = 1024;
uint16_t NewComponentTypeSlot();
template <class T>
uint16_t ComponentTypeSlotOf() {
    static const uint16_t slot = NewComponentTypeSlot();
    return slot;
}
template <class T>
inline std::array<int8_t, kComponentTypeSlots> g_componentIsA{};
}  // namespace detail

// dynamic_cast<T*>(component), answered from a table once the component's class has been
// asked about: component look-ups are frequent, and a failed dynamic_cast walks the class
// tree comparing type names. For a type that is not a component (an interface) only the
// "no" is taken from the table; a "yes" still casts.
template <class T>
T* ComponentCast(Component* component) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, Component>) {
        return component;
    } else {
        const uint16_t slot = component->TypeSlot();
        if (slot == 0) return dynamic_cast<T*>(component);
        int8_t& known = detail::g_componentIsA<U>[slot];
        if constexpr (std::is_base_of_v<Component, U>) {
            if (known == 0) known = dynamic_cast<U*>(component) ? 1 : -1;
            return known > 0 ? static_cast<T*>(component) : nullptr;
        } else {
            if (known < 0) return nullptr;
            T* cast = dynamic_cast<T*>(component);
            known = cast ? 1 : -1;
            return cast;
        }
    }
}
template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<const T>(const_cast<Component*>(component));
}

inline Behaviour* AsBehaviour(Component* component) {
    return component->IsBehaviour() ? static_cast<Behaviour*>(component) : nullptr;
}

}  // namespace engine
