#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace crayon {

// Base of a scene component type T of which one instance is expected:
//   class GameController : public SingletonBehaviour<GameController> { ... };
// Instance() binds the first live T found in the scene on demand; a second T that wakes while
// another is bound destroys its own scene object. A subclass that overrides Awake calls
// SingletonBehaviour<T>::Awake() first.
template <class T>
class SingletonBehaviour : public engine::Behaviour {
public:
    // The bound instance; searches the scene when none is bound (or it was destroyed). Logs an
    // error and returns null when the scene holds none.
    static T* Instance() {
        if (T* bound = Bound()) return bound;
        if (T* found = Search()) return found;
        engine::Debug::LogError("An instance of " + FullTypeName() + " is needed in the scene, but there is none.");
        return nullptr;
    }
    // Rebinds (null unbinds); OnAwake is not called.
    static void SetInstance(T* instance) { s_instance.Reset(instance); }
    static bool HasInstance() { return Bound() != nullptr; }
    // The bound instance or the first live one in the scene, without logging when there is none.
    static T* FindInstance() {
        if (T* bound = Bound()) return bound;
        return Search();
    }

    void Awake() override {
        T* bound = Instance();
        if (!bound) bound = Search();
        if (bound && bound != static_cast<T*>(this)) engine::Destroy(GetGameObject());
    }

protected:
    // Called once for an instance when it becomes the bound one.
    virtual void OnAwake() {}

private:
    static T* Bound() {
        T* bound = s_instance.Get();
        return bound && !bound->IsDestroyRequested() ? bound : nullptr;
    }
    static T* Search() {
        if (!engine::Scene::HasActive()) return nullptr;
        T* found = engine::Scene::Active().template FindObjectOfType<T>();
        if (!found) return nullptr;
        s_instance.Reset(found);
        static_cast<SingletonBehaviour*>(found)->OnAwake();
        return found;
    }
    static std::string FullTypeName() {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                    std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
    }

    static inline engine::ObjectRef<T> s_instance;
};

}  // namespace crayon
