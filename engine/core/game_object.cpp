/*
 * Builds a scene node around its transform, attaches components to it and tracks changes to the
 * object trees. SetActive and AttachComponent first record the change through NoteTreeChanged,
 * then turn to the scene. That raises the general version each time, and the watched version only
 * when the changed object shares a line of ancestry with a watched one.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/scene.h"

namespace engine {

// The transform does not pass through AttachComponent, so its owner and type slot are set by hand.
// It becomes the first entry of _components, which owns it.
GameObject::GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {
    auto transform = std::unique_ptr<Transform>(new Transform());
    transform->_gameObject = this;
    transform->_typeSlot = detail::ComponentTypeSlotOf<Transform>();
    _transform = transform.get();
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

bool GameObject::TouchesWatched(const GameObject& where) {
    for (const GameObject* watched : s_watched) {
        // Walking up from both ends costs only the depth of the trees: this loop finds `where` at
        // or under the watched object, the next finds it above.
        for (const Transform* t = where._transform; t; t = t->GetParent())
            if (&t->GetGameObject() == watched) return true;
        for (const Transform* t = watched->_transform; t; t = t->GetParent())
            if (&t->GetGameObject() == &where) return true;
    }
    return false;
}

void GameObject::NoteTreeChanged(const GameObject& where) {
    ++s_treeVersion;
    if (TouchesWatched(where)) ++s_watchedTreeVersion;
}

void GameObject::Watch(const GameObject& root) {
    if (s_watched.capacity() == 0) s_watched.reserve(32);
    s_watched.push_back(&root);
    ++s_watchedTreeVersion;
}

void GameObject::Unwatch(const GameObject& root) {
    // An object watched twice has two entries, and one call removes one of them.
    auto it = std::find(s_watched.begin(), s_watched.end(), &root);
    if (it != s_watched.end()) s_watched.erase(it);
    ++s_watchedTreeVersion;
}

void GameObject::UnwatchAll() {
    s_watched.clear();
    ++s_watchedTreeVersion;
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = _transform; t; t = t->GetParent())
        if (!t->GetGameObject()._activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    NoteTreeChanged(*this);
    _scene->RefreshActivation(*this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    component->_gameObject = this;
    Component* raw = component.get();
    _components.push_back(std::move(component));
    NoteTreeChanged(*this);
    auto* behaviour = AsBehaviour(raw);
    if (!behaviour) return;
    _scene->Track(*behaviour);
    if (_scene->ActivationSuspended()) _scene->NoteSuspended(*this);
    if (_scene->ActivationSuspended() || !_activatedState) return;
    // Awake and the callbacks after it may destroy this component or switch it, so the reference
    // and the flags are read again between calls.
    ObjectRef<Behaviour> ref(behaviour);
    behaviour->_awoken = true;
    behaviour->Awake();
    if (!ref) return;
    behaviour->OnApplicationPause(false);
    if (ref && behaviour->_enabled && !behaviour->_enabledState && _activatedState) {
        behaviour->_enabledState = true;
        behaviour->OnEnable();
        _scene->QueueStart(*behaviour);
    }
}

}  // namespace engine
