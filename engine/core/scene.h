#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

// Owns every GameObject. One scene is active at a time (Scene::Active()); the frame driver
// steps it. Destroy is deferred to the end of the frame; objects marked keep-alive survive
// LoadScene.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene& Active();
    static bool HasActive();

    GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);

    // Deferred to the end of the frame. The object (and its children) stays readable until then.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Immediate: callbacks run and memory is freed now. Not for use inside its own callbacks.
    void DestroyImmediate(GameObject& object);
    void DontDestroyOnLoad(GameObject& object);
    // Frees every object not kept alive, then runs `build` to create the new scene's content.
    void LoadScene(const std::function<void(Scene&)>& build);

    // While suspended, components added and objects created receive no Awake/OnEnable; they
    // get them (for what is active) at Resume. Used while a template is being filled in.
    // Suspensions nest; the last Resume activates `root` and everything touched meanwhile.
    void SuspendActivation() { ++_activationSuspended; }
    void ResumeActivation(GameObject* root);
    bool ActivationSuspended() const { return _activationSuspended > 0; }

    // Queries, in creation order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& go : _objects) {
            if (!go || go->IsDestroyRequested()) continue;
            if (!includeInactive && !go->ActiveInHierarchy()) continue;
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& go : _objects) {
            if (!go || go->IsDestroyRequested()) continue;
            if (!includeInactive && !go->ActiveInHierarchy()) continue;
            go->GetComponents(out);
        }
        return out;
    }
    GameObject* Find(std::string_view name) const;  // an active object by name, or a root path "a/b"
    size_t ObjectCount() const;
    std::vector<Transform*>& RootList() { return _roots; }

    // Frame driver side.
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroyQueue();
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    // Quit notice to all, then OnDisable, then OnDestroy for everything.
    void Quit();

    // Activation bookkeeping after SetActive or re-parenting (engine side).
    void RefreshActivation(GameObject& object);

private:
    friend class GameObject;
    friend class Behaviour;
    void Track(Behaviour& behaviour);
    // Takes a behaviour that is being freed off the lists (its places turn into holes).
    void Untrack(Behaviour& behaviour);
    void QueueStart(Behaviour& behaviour);
    void StopRoutines(Behaviour& behaviour);
    // Stops the behaviour's routines and delivers OnDisable if it is enabled.
    void DisableBehaviour(Behaviour& behaviour);
    void DisableBehaviours(GameObject& object);
    void DeliverActivation(GameObject& object);
    void RefreshRecursive(GameObject& object, bool parentActive, bool redeliver = false);
    void NoteSuspended(GameObject& object);
    void MarkDestroy(GameObject& object);
    void FreeObject(GameObject& object);
    void DisableAndDestroyCallbacks(GameObject& object);
    template <class F>
    void ForEachBehaviour(std::vector<Behaviour*>& list, F&& f);

    std::vector<std::unique_ptr<GameObject>> _objects;  // creation order, null holes until compacted
    std::vector<Transform*> _roots;
    std::vector<Behaviour*> _behaviours;  // creation order, null holes until compacted
    // The behaviours whose class has a FixedUpdate, Update, LateUpdate of its own, each in the
    // order of _behaviours (so in the same order a walk of all of them would call them), with
    // null holes until compacted. The frame's calls walk these instead of every behaviour.
    std::array<std::vector<Behaviour*>, 3> _callLists;
    std::vector<ObjectRef<Behaviour>> _pendingStarts;
    // Weak: an object may be freed before the queue runs (LoadScene, DestroyImmediate).
    std::vector<ObjectRef<GameObject>> _destroyQueue;
    std::vector<ObjectRef<Component>> _componentDestroyQueue;
    int _activationSuspended = 0;
    int _walking = 0;  // behaviour walks in progress; the list is not compacted meanwhile
    std::vector<ObjectRef<GameObject>> _touchedWhileSuspended;
    std::vector<Transform*> _walkedChildren;  // RefreshRecursive's copies of the children it walks
    // ProcessDestroyQueue's turn of the queues.
    std::vector<ObjectRef<Component>> _destroyingComponents;
    std::vector<ObjectRef<GameObject>> _destroyingObjects;
    bool _processingDestroys = false;
    bool _needsCompaction = false;
    bool _quitting = false;
};

// Deferred destroy through the object's own scene.
inline void Destroy(GameObject& object) { object.GetScene().Destroy(object); }
inline void Destroy(Component& component) { component.GetGameObject().GetScene().Destroy(component); }

}  // namespace engine
