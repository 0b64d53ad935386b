#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

// A named, tagged node of the scene with a transform and components. Created by the scene
// (Scene::CreateGameObject); freed by Destroy at the end of the frame.
class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& GetName() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& GetTag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int GetLayer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Transform& GetTransform() { return *_transform; }
    const Transform& GetTransform() const { return *_transform; }
    Scene& GetScene() const { return *_scene; }

    // Adds a component; Awake and OnEnable run at once when the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        static_cast<Component&>(ref)._typeSlot = detail::ComponentTypeSlotOf<T>();
        if constexpr (std::is_base_of_v<Behaviour, T>)
            static_cast<Behaviour&>(ref)._updateCalls = detail::UpdateCallsOf<T>();
        AttachComponent(std::move(component));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyRequested()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : _components)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    // This object first, then its children depth-first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : _transform->Children())
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        GetComponents(out);
        for (Transform* child : _transform->Children())
            child->GetGameObject().GetComponentsInChildren(out, includeInactive);
    }
    // This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = _transform; t; t = t->GetParent())
            if (T* c = t->GetGameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Changes whenever the object trees change shape: an object is created, asked to be
    // destroyed, activated, deactivated, re-parented or reordered, or a component is added,
    // enabled, disabled or asked to be destroyed. Caches of what a tree holds (the UI's
    // raycast targets) compare it instead of walking the tree; others may bump it too.
    static uint64_t TreeVersion() { return s_treeVersion; }
    static void NoteTreeChanged() {
        ++s_treeVersion;
        ++s_watchedTreeVersion;
    }
    // The same, for a change made at `where`: it counts for WatchedTreeVersion only when
    // `where` is a watched object, under one or above one.
    static void NoteTreeChanged(const GameObject& where);

    // Like TreeVersion, but changes only with the changes that touch a watched object's tree
    // (the object, everything under it and everything above it), so a cache of what those
    // trees hold (the UI's raycast targets, of the enabled canvases) is not thrown away when
    // the rest of the scene changes. Watches are kept by pointer: unwatch before freeing.
    static uint64_t WatchedTreeVersion() { return s_watchedTreeVersion; }
    static void Watch(const GameObject& root);
    static void Unwatch(const GameObject& root);
    static void UnwatchAll();

private:
    static bool TouchesWatched(const GameObject& where);
    static inline uint64_t s_treeVersion = 1;
    static inline uint64_t s_watchedTreeVersion = 1;
    static inline std::vector<const GameObject*> s_watched;
    friend class Scene;
    friend class Transform;
    friend class Behaviour;
    GameObject(Scene& scene, std::string name);
    void AttachComponent(std::unique_ptr<Component> component);

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activatedState = false;  // activation callbacks delivered for the current state
    bool _everActive = false;
    bool _keepAlive = false;
    size_t _sceneIndex = 0;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

}  // namespace engine
