#include "engine/physics/collider.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/physics/lanes.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_tests.h"

namespace engine {

// Each padded member is followed by its zero (lanes::LoadPadded, lanes::StorePadded).
static_assert(offsetof(WorldShape, centerPad) == offsetof(WorldShape, center) + sizeof(Vector3));
static_assert(offsetof(WorldShape, halfExtentsPad) == offsetof(WorldShape, halfExtents) + sizeof(Vector3));
static_assert(offsetof(WorldShape, boundsMinPad) == offsetof(WorldShape, boundsMin) + sizeof(Vector3));
static_assert(offsetof(WorldShape, boundsMaxPad) == offsetof(WorldShape, boundsMax) + sizeof(Vector3));

void Collider::Fields(FieldVisitor& visitor) {
    // A visitor may write any of the sizes (every collider's Fields come through here).
    ShapeChanged();
    visitor.Visit("_isTrigger", _isTrigger);
    visitor.Visit("_center", _center);
    visitor.Visit("_continuous", _continuous);
}

void Collider::OnEnable() { PhysicsWorld::Instance().Add(*this); }
void Collider::OnDisable() { PhysicsWorld::Instance().Remove(*this); }

WorldShape Collider::ComputeWorldShape() const {
    WorldShape shape;
    BuildShape(shape);
    return shape;
}

const WorldShape& Collider::KeptWorldShape() const {
    const uint64_t version = GetGameObject().GetTransform().WorldVersion();
    if (version == 0 || version != _keptVersion) RebuildKeptShape();
    return _kept;
}

void Collider::RebuildKeptShape() const {
    // A collider's build always writes the same members, so what it leaves alone keeps its
    // default from the first build.
    BuildShape(_kept);
    // Building read the world matrix, so the transform is up to date now.
    _keptVersion = GetGameObject().GetTransform().WorldVersion();
}

Vector3 Collider::ClosestPoint(const Vector3& worldPoint) const {
    return shapes::ClosestPoint(ComputeWorldShape(), worldPoint);
}

namespace {

// Mirrored objects have negative scale, which would otherwise give negative extents and radii.
Vector3 AbsScale(const Transform& t) {
    Vector3 s = t.GetLossyScale();
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

using lanes::Lanes;

// q * kVectorRight, q * kVectorUp and q * kVectorForward into axes: glm's rotation of a vector,
// v + ((uv * w) + uuv) * 2 with uv = cross(q.xyz, v) and uuv = cross(q.xyz, uv), its x, y and
// z in lanes 0 to 2; a cross product's component is a.y * b.z - b.y * a.z shifted along.
void RotateUnitAxes(const Quaternion& q, Lanes out[3]) {
    const Lanes qv{q.x, q.y, q.z, 0};
    const Lanes qNext = lanes::Next(qv), qAfterNext = lanes::AfterNext(qv);
    const Lanes units[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int k = 0; k < 3; ++k) {
        const Lanes v = units[k];
        const Lanes uv = qNext * lanes::AfterNext(v) - lanes::Next(v) * qAfterNext;
        const Lanes uuv = qNext * lanes::AfterNext(uv) - lanes::Next(uv) * qAfterNext;
        out[k] = v + ((uv * q.w) + uuv) * 2.f;
    }
}

// Needs s.radius set first; a sphere passes its centre twice.
void SphereBounds(WorldShape& s, const Vector3& a, const Vector3& b) {
    s.boundsMin = glm::min(a, b) - Vector3(s.radius);
    s.boundsMax = glm::max(a, b) + Vector3(s.radius);
}

}  // namespace

void BoxCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Visit("_size", _size);
}

void BoxCollider::BuildShape(WorldShape& s) const {
    // What the transform gives first, then the arithmetic.
    const Transform& t = GetGameObject().GetTransform();
    const Quaternion rotation = t.GetRotation();
    const Vector3 center = t.TransformPoint(Center());
    const Vector3 scale = AbsScale(t);
    Lanes axes[3];
    RotateUnitAxes(rotation, axes);
    s.kind = WorldShape::Kind::Box;
    s.center = center;
    for (int i = 0; i < 3; ++i) s.axes[i] = lanes::ToVector3(axes[i]);
    s.halfExtents = glm::abs(_size) * 0.5f * scale;
    // The half extents along the world axes, summed from zero as glm would.
    Lanes extent{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) extent = extent + lanes::GlmAbs(axes[i]) * s.halfExtents[i];
    const Lanes middle = lanes::LoadPadded(s.center);
    lanes::StorePadded(s.boundsMin, middle - extent);
    lanes::StorePadded(s.boundsMax, middle + extent);
}

void SphereCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Visit("_radius", _radius);
}

void SphereCollider::BuildShape(WorldShape& s) const {
    const Transform& t = GetGameObject().GetTransform();
    Vector3 scale = AbsScale(t);
    s.kind = WorldShape::Kind::Sphere;
    s.center = t.TransformPoint(Center());
    s.radius = std::abs(_radius) * std::max({scale.x, scale.y, scale.z});
    s.segmentA = s.segmentB = s.center;
    SphereBounds(s, s.center, s.center);
}

void CapsuleCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Visit("_radius", _radius);
    visitor.Visit("_height", _height);
    visitor.Visit("_direction", _direction);
    // BuildShape indexes the scale with this value, so whatever the visitor leaves here must end
    // up within 0 to 2.
    _direction = std::clamp(_direction, 0, 2);
}

void CapsuleCollider::SetDirection(int axis) {
    assert(axis >= 0 && axis <= 2 && "CapsuleCollider::SetDirection: axis is 0 (x), 1 (y) or 2 (z)");
    _direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}

void CapsuleCollider::BuildShape(WorldShape& s) const {
    const Transform& t = GetGameObject().GetTransform();
    Vector3 scale = AbsScale(t);
    int d = _direction;
    float along = scale[d];
    float across = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    Vector3 localAxis(0);
    localAxis[d] = 1;
    s.kind = WorldShape::Kind::Capsule;
    s.center = t.TransformPoint(Center());
    s.radius = std::abs(_radius) * across;
    float halfSegment = std::max(0.f, std::abs(_height) * along * 0.5f - s.radius);
    Vector3 axis = t.GetRotation() * localAxis;
    s.segmentA = s.center - axis * halfSegment;
    s.segmentB = s.center + axis * halfSegment;
    SphereBounds(s, s.segmentA, s.segmentB);
}

}  // namespace engine
