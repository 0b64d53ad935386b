#pragma once

#include <string_view>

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

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* _gameObject = nullptr;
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

protected:
    Behaviour() = default;

private:
    friend class GameObject;
    friend class Scene;
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledState = false;  // OnEnable delivered and OnDisable not yet
    bool _started = false;
    size_t _sceneIndex = 0;  // position in the scene's behaviour list
};

namespace detail {
// Installed by the routines kit: stops every routine owned by a behaviour.
extern void (*g_stopRoutinesOf)(Behaviour*);
}  // namespace detail

}  // namespace engine
