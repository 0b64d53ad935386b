#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/mathf.h"

namespace engine {

enum class Space { World, Self };

// Position, rotation and scale relative to the parent, and the parent/children hierarchy.
// World values are cached and recomputed lazily after a change above them.
class Transform : public Component {
public:
    std::string_view TypeName() const override { return "Transform"; }
    void Fields(FieldVisitor& visitor) override;

    // Local pose
    const Vector3& GetLocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& GetLocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 GetLocalEulerAngles() const;  // each in [0, 360)
    void SetLocalEulerAngles(const Vector3& degrees);
    const Vector3& GetLocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s);

    // World pose
    Vector3 GetPosition() const;
    void SetPosition(const Vector3& p);
    Quaternion GetRotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 GetEulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    Vector3 GetLossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 Forward() const;
    Vector3 Right() const;
    Vector3 Up() const;

    const glm::mat4& LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;  // rotation only
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;  // rotation and scale

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPoint, const Vector3& up = kVectorUp);

    // Hierarchy
    Transform* GetParent() const { return _parent; }
    // Keeps the world pose when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return _children; }
    // Room for that many children, so that parenting objects under this one later (a stack
    // that grows in play) allocates nothing.
    void ReserveChildren(size_t count) { _children.reserve(count); }
    Transform* Find(std::string_view name) const;  // direct child by name, or "a/b/c" path
    Transform& Root();
    bool IsChildOf(const Transform& other) const;  // true for itself too

    // Position among the siblings (or among the scene's roots).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Raised (rarely) after the hierarchy below this transform changed; UI uses it.
    uint32_t HierarchyVersion() const { return _hierarchyVersion; }
    // Stays the same for as long as the world matrix does (nothing moved this transform, a
    // parent, or re-parented it); 0 while a change has not been folded in yet. Caches of
    // world-space data (the colliders' shapes) compare it.
    uint64_t WorldVersion() const { return _dirty ? 0 : _worldVersion; }

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void DetachFromParent();
    std::vector<Transform*>& SiblingList() const;

    Vector3 _localPosition{0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    // The world matrix, rotation and position are each computed when first asked for after a
    // change (the position and the rotation alone cost a fraction of the matrix). A part that
    // is clean here is clean in the parent too, so a transform with all three dirty has every
    // descendant dirty as well.
    mutable glm::mat4 _localToWorld{1};
    mutable Quaternion _worldRotation{1, 0, 0, 0};
    mutable Vector3 _worldPosition{0};
    // The inverse of the world matrix, made when first asked for, and the world version it
    // was made at (0: none yet).
    mutable glm::mat4 _worldToLocal{1};
    mutable uint64_t _worldToLocalVersion = 0;
    mutable bool _dirty = true;  // the matrix
    mutable bool _rotationDirty = true;
    mutable bool _positionDirty = true;
    uint32_t _hierarchyVersion = 0;
    uint64_t _worldVersion = 1;  // raised each time the transform turns dirty
};

}  // namespace engine
