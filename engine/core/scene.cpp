/*
 * Owns the game objects and drives their life from creation through activation and per-frame calls
 * to destruction. Objects and behaviours know their slot in the scene's lists; removal leaves a
 * null hole, so walks in progress keep their place, and ProcessDestroyQueue closes the holes
 * later. RefreshRecursive compares the wanted state with the one already delivered, runs Awake and
 * OnEnable through DeliverActivation, and leaves Start to RunPendingStarts. Destroy only marks and
 * queues. The state flags change before their callbacks run, so a callback that re-enters the
 * scene does not get the same one delivered twice.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
// The first scene constructed takes this place and keeps it until its destructor; another built
// meanwhile does not replace it.
Scene* g_active = nullptr;
}

Scene::Scene() {
    if (!g_active) g_active = this;
    // Room for a busy frame's destroys (an obstacle's pieces, a level's pick-ups), so that
    // queueing them does not allocate in play.
    constexpr size_t kDestroys = 256;
    _destroyQueue.reserve(kDestroys);
    _componentDestroyQueue.reserve(kDestroys);
    // ProcessDestroyQueue swaps these with the two queues above, so both sides of each swap need
    // the room.
    _destroyingObjects.reserve(kDestroys);
    _destroyingComponents.reserve(kDestroys);
}

Scene::~Scene() {
    GameObject::NoteTreeChanged();
    // Tear down as an unload does: callbacks first, then memory.
    ++_activationSuspended;
    // With activation suspended, objects that a callback creates or toggles are only noted, not
    // awakened. The walk starts at roots and reaches children by recursion.
    for (auto& go : _objects)
        if (go && !go->GetTransform().GetParent()) DisableAndDestroyCallbacks(*go);
    // These lists hold bare pointers into the objects, so they are emptied before the objects are
    // freed.
    _roots.clear();
    _behaviours.clear();
    for (auto& list : _callLists) list.clear();
    _objects.clear();
    if (g_active == this) g_active = nullptr;
}

Scene& Scene::Active() {
    assert(g_active && "No active scene");
    return *g_active;
}

bool Scene::HasActive() { return g_active != nullptr; }

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& go = *owned;
    go._sceneIndex = _objects.size();
    _objects.push_back(std::move(owned));
    Transform& t = go.GetTransform();
    if (parent) {
        t._parent = parent;
        parent->_children.push_back(&t);
        ++parent->_hierarchyVersion;
    } else {
        _roots.push_back(&t);
    }
    GameObject::NoteTreeChanged(go);
    // Comes after the object is linked in, because its active state depends on its parent's.
    RefreshActivation(go);
    return go;
}

// Bit k of _updateCalls puts the behaviour in call list k: 0 for FixedUpdate, 1 for Update, 2 for
// LateUpdate. A value of 5 (bits 0 and 2) enters the first and third lists.
void Scene::Track(Behaviour& behaviour) {
    behaviour._sceneIndex = _behaviours.size();
    _behaviours.push_back(&behaviour);
    for (size_t k = 0; k < _callLists.size(); ++k) {
        if (!(behaviour._updateCalls & (1u << k))) continue;
        behaviour._callIndex[k] = _callLists[k].size();
        _callLists[k].push_back(&behaviour);
    }
}

// Nulls the slots instead of erasing them, which would shift entries under a running walk and make
// the other stored indices wrong. Comparing each slot with &b keeps a stale index from clearing
// another behaviour's entry.
void Scene::Untrack(Behaviour& b) {
    if (b._sceneIndex < _behaviours.size() && _behaviours[b._sceneIndex] == &b) _behaviours[b._sceneIndex] = nullptr;
    for (size_t k = 0; k < _callLists.size(); ++k) {
        std::vector<Behaviour*>& list = _callLists[k];
        if ((b._updateCalls & (1u << k)) && b._callIndex[k] < list.size() && list[b._callIndex[k]] == &b)
            list[b._callIndex[k]] = nullptr;
    }
    _needsCompaction = true;
}

// A behaviour enabled twice before its Start can be queued twice; RunPendingStarts skips the
// second entry by its _started flag.
void Scene::QueueStart(Behaviour& behaviour) {
    if (!behaviour._started) _pendingStarts.emplace_back(&behaviour);
}

void Scene::StopRoutines(Behaviour& behaviour) {
    if (detail::g_stopRoutinesOf) detail::g_stopRoutinesOf(&behaviour);
}

void Scene::RefreshActivation(GameObject& object) {
    if (_activationSuspended > 0) {
        NoteSuspended(object);
        return;
    }
    Transform* parent = object.GetTransform().GetParent();
    RefreshRecursive(object, parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

// Only the last entry is compared, so touching A, A, B, A stores A, B, A. The repeats cost a walk
// but no second callback, since the delivery flags already stand.
void Scene::NoteSuspended(GameObject& object) {
    if (_touchedWhileSuspended.empty() || _touchedWhileSuspended.back().Get() != &object)
        _touchedWhileSuspended.emplace_back(&object);
}

void Scene::ResumeActivation(GameObject* root) {
    assert(_activationSuspended > 0 && "ResumeActivation without SuspendActivation");
    if (root) NoteSuspended(*root);
    if (--_activationSuspended > 0) return;
    // Objects that were already active may have gained components or enabled behaviours while
    // suspended, so their callbacks are delivered again (each is delivered at most once).
    std::vector<ObjectRef<GameObject>> touched;
    // Taken into a local list so that callbacks which suspend activation again note their objects
    // in a fresh one, not the one being walked.
    touched.swap(_touchedWhileSuspended);
    for (auto& ref : touched) {
        GameObject* go = ref.Get();
        if (!go) continue;
        Transform* parent = go->GetTransform().GetParent();
        RefreshRecursive(*go, parent ? parent->GetGameObject().ActiveInHierarchy() : true, true);
    }
}

// Awake reaches disabled behaviours too, while OnEnable needs _enabled. The object's state is
// tested again after Awake and on each turn, because a callback may have deactivated the object,
// and the remaining behaviours must then wait.
void Scene::DeliverActivation(GameObject& go) {
    // Index loop: Awake may add components.
    for (size_t i = 0; i < go._components.size() && go._activatedState; ++i) {
        Behaviour* b = AsBehaviour(go._components[i].get());
        if (!b) continue;
        if (!b->_awoken) {
            b->_awoken = true;
            b->Awake();
            b->OnApplicationPause(false);
        }
        if (go._activatedState && b->_enabled && !b->_enabledState) {
            b->_enabledState = true;
            b->OnEnable();
            QueueStart(*b);
        }
    }
}

void Scene::RefreshRecursive(GameObject& go, bool parentActive, bool redeliver) {
    // An object marked for destruction cannot become active any more, but one that is already
    // active stays so until its teardown.
    bool active = parentActive && go._activeSelf && !(go.IsDestroyRequested() && !go._activatedState);
    if (redeliver && active && go._activatedState) {
        // Behaviours switched off while activation was suspended still owe their OnDisable, which
        // goes out before the others are enabled.
        for (size_t i = 0; i < go._components.size(); ++i) {
            Behaviour* b = AsBehaviour(go._components[i].get());
            if (b && !b->_enabled && b->_enabledState) {
                b->_enabledState = false;
                b->OnDisable();
            }
        }
        DeliverActivation(go);
    } else if (active != go._activatedState) {
        go._activatedState = active;
        if (active) {
            go._everActive = true;
            DeliverActivation(go);
        } else {
            DisableBehaviours(go);
        }
    } else if (active) {
        // Components added (or enabled) on an already active object while activation was
        // suspended still owe their Awake/OnEnable.
        DeliverActivation(go);
    }
    if (go._transform->_children.empty()) return;
    // The children as they are now (a callback may change the list), on a stack that nested
    // walks share and that keeps its capacity: hiding and showing objects allocates nothing.
    const std::vector<Transform*>& children = go._transform->_children;
    // Nested walks push above this base and may reallocate the stack, so entries are read by index
    // and the resize at the end drops only this level's share.
    const size_t base = _walkedChildren.size(), count = children.size();
    _walkedChildren.insert(_walkedChildren.end(), children.begin(), children.end());
    for (size_t i = 0; i < count; ++i) {
        Transform* child = _walkedChildren[base + i];
        // A callback above may have moved or freed it.
        if (child->_parent == go._transform) RefreshRecursive(child->GetGameObject(), go._activatedState, redeliver);
    }
    _walkedChildren.resize(base);
}

void Scene::MarkDestroy(GameObject& go) {
    go._destroyRequested = true;
    for (auto& c : go._components) c->_destroyRequested = true;
    for (Transform* child : go._transform->_children) MarkDestroy(child->GetGameObject());
}

// Marks the whole subtree but queues only its top; a later Destroy on a child returns early, as
// the child is already marked.
void Scene::Destroy(GameObject& object) {
    if (object.IsDestroyRequested()) return;
    GameObject::NoteTreeChanged(object);
    MarkDestroy(object);
    _destroyQueue.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    if (ComponentCast<Transform>(&component)) {
        Destroy(component.GetGameObject());
        return;
    }
    if (component.IsDestroyRequested()) return;
    GameObject::NoteTreeChanged(component.GetGameObject());
    component._destroyRequested = true;
    _componentDestroyQueue.emplace_back(&component);
}

void Scene::DisableBehaviour(Behaviour& b) {
    StopRoutines(b);
    if (b._enabledState) {
        b._enabledState = false;
        b.OnDisable();
    }
}

void Scene::DisableBehaviours(GameObject& go) {
    // Index loop: OnDisable may add components.
    for (size_t i = 0; i < go._components.size(); ++i)
        if (Behaviour* b = AsBehaviour(go._components[i].get())) DisableBehaviour(*b);
}

// Clearing _awoken lets OnDestroy run once even if the object is reached again, and behaviours
// that never woke get none. Routines are stopped a second time because OnDestroy may have started
// some.
void Scene::DisableAndDestroyCallbacks(GameObject& go) {
    ObjectRef<GameObject> ref(&go);
    DisableBehaviours(go);
    for (size_t i = 0; i < go._components.size(); ++i) {
        Behaviour* b = AsBehaviour(go._components[i].get());
        if (b && b->_awoken) {
            b->_awoken = false;
            b->OnDestroy();
            StopRoutines(*b);
        }
    }
    go._activatedState = false;
    std::vector<Transform*> children = go._transform->_children;
    for (Transform* child : children)
        if (child->_parent == go._transform) DisableAndDestroyCallbacks(child->GetGameObject());
}

void Scene::FreeObject(GameObject& go) {
    GameObject::NoteTreeChanged(go);
    while (!go._transform->_children.empty()) FreeObject(go._transform->_children.back()->GetGameObject());
    // The child loop, run by the caller for its own children, relies on this to shrink the list it
    // tests.
    go._transform->DetachFromParent();
    for (auto& c : go._components)
        if (Behaviour* b = AsBehaviour(c.get())) Untrack(*b);
    size_t index = go._sceneIndex;
    _needsCompaction = true;
    _objects[index].reset();  // frees the object and its components
}

void Scene::DestroyImmediate(GameObject& object) {
    MarkDestroy(object);
    DisableAndDestroyCallbacks(object);
    FreeObject(object);
}

void Scene::ProcessDestroyQueue() {
    // The queues are taken in turn by buffers kept for it, so destroying objects in play does
    // not allocate; a nested call (a callback loading a scene) takes them into buffers of its own.
    const bool nested = _processingDestroys;
    _processingDestroys = true;
    std::vector<ObjectRef<Component>> nestedComponents;
    std::vector<ObjectRef<GameObject>> nestedObjects;
    std::vector<ObjectRef<Component>>& components = nested ? nestedComponents : _destroyingComponents;
    std::vector<ObjectRef<GameObject>>& objects = nested ? nestedObjects : _destroyingObjects;
    // Callbacks may destroy more, so this repeats until both queues stay empty.
    while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
        components.swap(_componentDestroyQueue);
        for (auto& ref : components) {
            Component* c = ref.Get();
            if (!c) continue;  // freed with its object already
            GameObject& go = c->GetGameObject();
            if (go.IsDestroyRequested()) continue;  // goes with its object
            if (Behaviour* b = AsBehaviour(c)) {
                DisableBehaviour(*b);
                if (b->_awoken) {
                    b->_awoken = false;
                    b->OnDestroy();
                }
                Untrack(*b);
            }
            // Looked up only after the callbacks, which may have changed the component list.
            auto it = std::find_if(go._components.begin(), go._components.end(),
                                   [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            if (it != go._components.end()) go._components.erase(it);
            GameObject::NoteTreeChanged(go);
        }
        components.clear();
        objects.swap(_destroyQueue);
        // The whole batch gets its callbacks before any of it is freed, so an OnDestroy can still
        // reach the batch's other objects.
        for (auto& ref : objects)
            if (GameObject* go = ref.Get()) DisableAndDestroyCallbacks(*go);
        for (auto& ref : objects)
            if (GameObject* go = ref.Get()) FreeObject(*go);
        objects.clear();
    }
    _processingDestroys = nested;
    // A walk over the behaviours (Update, a notice) may have loaded a scene from a callback:
    // moving entries under it would skip or repeat behaviours, so compaction waits for the
    // next frame end.
    if (_needsCompaction && _walking == 0) {
        _needsCompaction = false;
        // Live entries slide down in order and take their new index: slots A, null, C become A, C,
        // with C's index going from 2 to 1.
        size_t w = 0;
        for (size_t r = 0; r < _objects.size(); ++r) {
            if (!_objects[r]) continue;
            _objects[r]->_sceneIndex = w;
            if (w != r) _objects[w] = std::move(_objects[r]);
            ++w;
        }
        _objects.resize(w);
        w = 0;
        for (size_t r = 0; r < _behaviours.size(); ++r) {
            if (!_behaviours[r]) continue;
            _behaviours[r]->_sceneIndex = w;
            _behaviours[w++] = _behaviours[r];
        }
        _behaviours.resize(w);
        for (size_t k = 0; k < _callLists.size(); ++k) {
            std::vector<Behaviour*>& list = _callLists[k];
            w = 0;
            for (size_t r = 0; r < list.size(); ++r) {
                if (!list[r]) continue;
                list[r]->_callIndex[k] = w;
                list[w++] = list[r];
            }
            list.resize(w);
        }
    }
}

// The flag goes on the root because LoadScene checks only roots, so the whole tree around the
// object survives.
void Scene::DontDestroyOnLoad(GameObject& object) { object.GetTransform().Root().GetGameObject()._keepAlive = true; }

void Scene::LoadScene(const std::function<void(Scene&)>& build) {
    std::vector<Transform*> roots = _roots;
    for (Transform* root : roots) {
        GameObject& go = root->GetGameObject();
        if (!go._keepAlive) {
            MarkDestroy(go);
            DisableAndDestroyCallbacks(go);
            FreeObject(go);
        }
    }
    // Handles what the teardown callbacks queued, before the new scene is built.
    ProcessDestroyQueue();
    if (build) build(*this);
}

// A path such as "A/B/C" matches "A" against root names and hands "B/C" to that root's Find,
// trying the next root of that name on failure. A plain name finds only active objects not marked
// for destruction.
GameObject* Scene::Find(std::string_view name) const {
    size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        for (Transform* root : _roots)
            if (root->GetGameObject().GetName() == name.substr(0, slash))
                if (Transform* t = root->Find(name.substr(slash + 1))) return &t->GetGameObject();
        return nullptr;
    }
    for (auto& go : _objects)
        if (go && !go->IsDestroyRequested() && go->GetName() == name && go->ActiveInHierarchy()) return go.get();
    return nullptr;
}

size_t Scene::ObjectCount() const {
    size_t n = 0;
    for (auto& go : _objects)
        if (go) ++n;
    return n;
}

void Scene::RunPendingStarts() {
    // The size is read on each turn, so behaviours enabled by a Start get theirs in this same
    // pass. Disabled ones are dropped here and queued again when next enabled.
    for (size_t i = 0; i < _pendingStarts.size(); ++i) {
        Behaviour* b = _pendingStarts[i].Get();
        if (!b || b->_started || !b->_enabledState || b->IsDestroyRequested()) continue;
        b->_started = true;
        b->Start();
    }
    _pendingStarts.clear();
}

// Behaviours added during the walk wait for the next one; holes are skipped.
template <class F>
void Scene::ForEachBehaviour(std::vector<Behaviour*>& list, F&& f) {
    // Holds back compaction, so the list does not shrink below n while indices are in use.
    ++_walking;
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (b && b->_started && b->_enabledState && !b->IsDestroyRequested()) f(*b);
    }
    --_walking;
}

void Scene::RunFixedUpdate() {
    ForEachBehaviour(_callLists[0], [](Behaviour& b) { b.FixedUpdate(); });
}
void Scene::RunUpdate() {
    ForEachBehaviour(_callLists[1], [](Behaviour& b) { b.Update(); });
}
void Scene::RunLateUpdate() {
    ForEachBehaviour(_callLists[2], [](Behaviour& b) { b.LateUpdate(); });
}

// Disabled behaviours are told as well, as long as they are awake and their object is active.
void Scene::BroadcastPause(bool paused) {
    ++_walking;
    size_t n = _behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = _behaviours[i]; b && b->_awoken && b->GetGameObject()._activatedState)
            b->OnApplicationPause(paused);
    --_walking;
}

void Scene::BroadcastFocus(bool focused) {
    ++_walking;
    size_t n = _behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = _behaviours[i]; b && b->_awoken && b->GetGameObject()._activatedState)
            b->OnApplicationFocus(focused);
    --_walking;
}

// Runs in three full passes, so each OnApplicationQuit comes before the first OnDisable here, and
// those before the first OnDestroy. No memory is freed; the cleared flags keep the destructor from
// repeating the callbacks.
void Scene::Quit() {
    if (_quitting) return;
    _quitting = true;
    ++_walking;
    size_t n = _behaviours.size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = _behaviours[i]; b && b->_awoken) b->OnApplicationQuit();
    std::vector<Transform*> roots = _roots;
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = _behaviours[i]; b && b->_enabledState) DisableBehaviour(*b);
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = _behaviours[i]; b && b->_awoken) {
            b->_awoken = false;
            b->OnDestroy();
        }
    --_walking;
}

}  // namespace engine
