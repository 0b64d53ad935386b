/*
 * Keeps a tree of local poses and works out the world matrix, rotation and position from them on
 * demand. The local setters store a value and mark this transform and its descendants dirty; the
 * getters climb through the parent, which refreshes its own caches on the way. World-space setters
 * convert into the parent's space and end in the local setters. Sibling order lives in the
 * parent's child list or, for a root, in the scene's root list. The const getters fill mutable
 * caches, so even reads must not run on two threads at once.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

// The visitor is handed the members themselves, past the setters and their comparison, so the
// caches are dropped whether or not a value changed.
void Transform::Fields(FieldVisitor& v) {
    v.Visit("localPosition", _localPosition);
    v.Visit("localRotation", _localRotation);
    v.Visit("localScale", _localScale);
    MarkDirty();
}

void Transform::MarkDirty() {
    if (_dirty && _rotationDirty && _positionDirty) return;  // descendants are dirty already
    _dirty = _rotationDirty = _positionDirty = true;
    // Cached inverses and outside caches compare this number, so it has to rise before anyone can
    // read the new pose.
    ++_worldVersion;
    for (Transform* child : _children) child->MarkDirty();
}

namespace {

// Bit for bit: a value set again unchanged leaves every world value as it is (a zero of the
// other sign, or another NaN, is a change).
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// Setting the pose it already has changes nothing: the world values and WorldVersion stay, so
// the caches that compare it (the colliders' shapes) are not rebuilt.
void Transform::SetLocalPosition(const Vector3& p) {
    if (Same(p, _localPosition)) return;
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalised before the comparison because the stored value is normalised too: (0, 0, 0, 2)
    // counts as unchanged when (0, 0, 0, 1) is held.
    const Quaternion n = glm::normalize(q);
    if (Same(n, _localRotation)) return;
    _localRotation = n;
    MarkDirty();
}

Vector3 Transform::GetLocalEulerAngles() const { return Quat::ToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(Quat::Euler(d)); }

void Transform::SetLocalScale(const Vector3& s) {
    if (Same(s, _localScale)) return;
    _localScale = s;
    MarkDirty();
}

namespace {

// glm's 4x4 product, a column of four floats at a time: the same multiplications and additions
// in the same order, so the same floats, in a third of the instructions.
typedef float Column __attribute__((vector_size(16)));

// Each result column is the columns of a weighted by the four numbers in the same column of b.
glm::mat4 Multiply(const glm::mat4& a, const glm::mat4& b) {
    Column a0, a1, a2, a3;
    // Copied rather than cast: a glm matrix need not have the 16-byte alignment that Column
    // requires.
    std::memcpy(&a0, &a[0], sizeof a0);
    std::memcpy(&a1, &a[1], sizeof a1);
    std::memcpy(&a2, &a[2], sizeof a2);
    std::memcpy(&a3, &a[3], sizeof a3);
    glm::mat4 result;
    for (int j = 0; j < 4; ++j) {
        const Column column = a0 * b[j][0] + a1 * b[j][1] + a2 * b[j][2] + a3 * b[j][3];
        std::memcpy(&result[j], &column, sizeof column);
    }
    return result;
}

}  // namespace

const glm::mat4& Transform::LocalToWorldMatrix() const {
    if (_dirty) {
        // Scale applies first, then rotation, then translation: with position (1, 0, 0), no
        // rotation and scale 2, the local point (1, 0, 0) lands on (3, 0, 0).
        glm::mat4 local =
            Multiply(Multiply(glm::translate(glm::mat4(1), _localPosition), glm::mat4_cast(_localRotation)),
                     glm::scale(glm::mat4(1), _localScale));
        _localToWorld = _parent ? Multiply(_parent->LocalToWorldMatrix(), local) : local;
        // Called for its effect, the filled rotation cache: once the matrix is clean, rotation and
        // position are clean as well.
        GetRotation();
        _worldPosition = Vector3(_localToWorld[3]);
        _dirty = _positionDirty = false;
    }
    return _localToWorld;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    const glm::mat4& toWorld = LocalToWorldMatrix();
    // The same world version is the same matrix (a change after the matrix was made raises
    // it), so its inverse is the one kept.
    if (_worldToLocalVersion != _worldVersion) {
        // Needs an invertible matrix, so no zero scale here or in a parent.
        _worldToLocal = glm::inverse(toWorld);
        _worldToLocalVersion = _worldVersion;
    }
    return _worldToLocal;
}

// Cleans the position only; the matrix stays dirty, and WorldVersion stays 0, until the matrix
// itself is asked for.
Vector3 Transform::GetPosition() const {
    if (!_positionDirty) return _worldPosition;
    // The matrix's last column alone, float for float: the local matrix's last column is the
    // position as translate() leaves it (a zero turns +0) and 1, whatever the rotation and
    // scale, as long as they are finite (0 times an infinity is not 0).
    const Vector3& p = _localPosition;
    const Vector3& s = _localScale;
    const Quaternion& q = _localRotation;
    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(s.x) &&
                        std::isfinite(s.y) && std::isfinite(s.z) && std::isfinite(q.w) && std::isfinite(q.x) &&
                        std::isfinite(q.y) && std::isfinite(q.z);
    if (!finite) return Vector3(LocalToWorldMatrix()[3]);
    const glm::vec4 column(p.x + 0.f, p.y + 0.f, p.z + 0.f, 1.f);
    if (_parent) {
        const glm::mat4& m = _parent->LocalToWorldMatrix();
        // A parent at (10, 0, 0) with scale 2 and no rotation puts local (1, 0, 0) at (12, 0, 0).
        _worldPosition = Vector3(m[0] * column[0] + m[1] * column[1] + m[2] * column[2] + m[3] * column[3]);
    } else {
        _worldPosition = Vector3(column);
    }
    _positionDirty = false;
    return _worldPosition;
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p); }

Quaternion Transform::GetRotation() const {
    if (_rotationDirty) {
        // Renormalised at each level so that rounding errors do not build up down a deep tree.
        _worldRotation = _parent ? glm::normalize(_parent->GetRotation() * _localRotation) : _localRotation;
        _rotationDirty = false;
    }
    return _worldRotation;
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the local one is the parent's inverse times q, in that
    // order.
    SetLocalRotation(_parent ? glm::inverse(_parent->GetRotation()) * q : q);
}

Vector3 Transform::GetEulerAngles() const { return Quat::ToEuler(GetRotation()); }
void Transform::SetEulerAngles(const Vector3& d) { SetRotation(Quat::Euler(d)); }

// A per-axis product up to the root, uncached. It leaves rotation out, so it is only approximate
// under a rotated parent with uneven scale.
Vector3 Transform::GetLossyScale() const { return _parent ? _parent->GetLossyScale() * _localScale : _localScale; }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::Forward() const { return GetRotation() * kVectorForward; }
Vector3 Transform::Right() const { return GetRotation() * kVectorRight; }
Vector3 Transform::Up() const { return GetRotation() * kVectorUp; }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(LocalToWorldMatrix() * glm::vec4(p, 1)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(WorldToLocalMatrix() * glm::vec4(p, 1));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return GetRotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(GetRotation()) * d; }
// The 0 as fourth component drops the translation; TransformPoint passes 1 to keep it.
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(LocalToWorldMatrix() * glm::vec4(v, 0)); }

void Transform::Translate(const Vector3& delta, Space space) {
    if (space == Space::World) SetPosition(GetPosition() + delta);
    else SetPosition(GetPosition() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    Quaternion r = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) SetLocalRotation(_localRotation * r);
    else SetRotation(r * GetRotation());
}

// Swings the offset from the point, then turns the object by the same rotation: 180 degrees about
// the up axis through the origin takes (1, 0, 0) to (-1, 0, 0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion r = Quat::AngleAxis(degrees, axis);
    SetPosition(point + r * (GetPosition() - point));
    SetRotation(r * GetRotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    Vector3 f = worldPoint - GetPosition();
    // A target on top of the object gives no direction, so the rotation is kept.
    if (glm::length(f) < 1e-6f) return;
    SetRotation(Quat::LookRotation(f, up));
}

Transform* Transform::GetChild(int index) const {
    // The range is the caller's duty: with NDEBUG defined the assert is gone and nothing checks
    // the index.
    assert(index >= 0 && index < ChildCount() && "Transform child index out of bounds");
    return _children[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
    size_t slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (Transform* child : _children) {
        if (child->GetGameObject().GetName() == head) {
            if (slash == std::string_view::npos) return child;
            // A failed branch does not end the search: for "a/b" with two children named "a", the
            // second is tried when the first has no "b".
            if (Transform* found = child->Find(name.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

std::vector<Transform*>& Transform::SiblingList() const {
    if (_parent) return _parent->_children;
    return GetGameObject().GetScene().RootList();
}

// The list and the old parent's version are reached through _parent, so it is cleared last.
// Afterwards the transform is on no sibling list until the caller adds it to one.
void Transform::DetachFromParent() {
    auto& list = SiblingList();
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
    if (_parent) ++_parent->_hierarchyVersion;
    GameObject::NoteTreeChanged(GetGameObject());
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Setting the same parent again also keeps the place among the siblings.
    if (parent == _parent) return;
    assert((!parent || !parent->IsChildOf(*this)) && "SetParent would make a cycle");
    // Read while the old parent is still linked; after the detach these would give other values.
    Vector3 worldPos = GetPosition();
    Quaternion worldRot = GetRotation();
    Vector3 worldScale = GetLossyScale();
    bool wasActive = GetGameObject().ActiveInHierarchy();

    DetachFromParent();
    _parent = parent;
    // With _parent already switched, this is the new parent's list, or the scene's roots for null;
    // the transform goes last.
    SiblingList().push_back(this);
    if (_parent) ++_parent->_hierarchyVersion;
    GameObject::NoteTreeChanged(GetGameObject());
    _dirty = _rotationDirty = _positionDirty = false;  // so that MarkDirty reaches the children
    MarkDirty();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 parentScale = _parent ? _parent->GetLossyScale() : Vector3(1);
        Vector3 s = worldScale;
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's
        // scale is 0 the world value is taken as it is, avoiding a division by zero.
        for (int i = 0; i < 3; ++i) s[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : worldScale[i];
        SetLocalScale(s);
    }
    // Comes last so that anything it triggers sees the new parent and the final pose.
    if (wasActive != GetGameObject().ActiveInHierarchy()) GetGameObject().GetScene().RefreshActivation(GetGameObject());
}

int Transform::GetSiblingIndex() const {
    auto& list = SiblingList();
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the erase, so the index is the final place: moving A to 2 in [A, B, C] leaves
    // [B, C], and inserting at 2 gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    if (_parent) ++_parent->_hierarchyVersion;
    GameObject::NoteTreeChanged(GetGameObject());
}

// The size is one past the last place, and SetSiblingIndex clamps it: 3 becomes 2 in a list of
// three.
void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size())); }

}  // namespace engine
