#pragma once

#include "engine/assets/template.h"
#include "engine/core/game_object.h"

namespace engine {

// Creates the template's objects under `parent` (or as a root of the active scene), fills every
// serialized field, points references at the new objects, then activates the tree: Awake and
// OnEnable run once everything is filled in. The root is named after the template's root with
// "(Clone)" appended. Returns the root, or null (with a logged error) when nothing was created.
GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Deep copy of a live object tree into the original's scene: objects, transforms, every
// registered component with its serialized fields. References to objects inside the original
// tree point at their counterparts in the copy; references outside it are kept. Without a
// parent the copy is a root at the original's world pose; with one it keeps the local pose.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace engine
