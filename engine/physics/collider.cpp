#include "engine/physics/collider.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_tests.h"

namespace engine {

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
    const uint64_t version = GetTransform().WorldVersion();
    if (version == 0 || version != _keptVersion) {
        _kept = WorldShape();
        BuildShape(_kept);
        // Building read the world matrix, so the transform is up to date now.
        _keptVersion = GetTransform().WorldVersion();
    }
    return _kept;
}

Vector3 Collider::ClosestPoint(const Vector3& worldPoint) const {
    return shapes::ClosestPoint(ComputeWorldShape(), worldPoint);
}

namespace {

Vector3 AbsScale(const Transform& t) {
    Vector3 s = t.GetLossyScale();
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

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
    const Transform& t = GetTransform();
    Quaternion q = t.GetRotation();
    s.kind = WorldShape::Kind::Box;
    s.center = t.TransformPoint(Center());
    s.axes[0] = q * kVectorRight;
    s.axes[1] = q * kVectorUp;
    s.axes[2] = q * kVectorForward;
    s.halfExtents = glm::abs(_size) * 0.5f * AbsScale(t);
    Vector3 extent(0);
    for (int i = 0; i < 3; ++i) extent += glm::abs(s.axes[i]) * s.halfExtents[i];
    s.boundsMin = s.center - extent;
    s.boundsMax = s.center + extent;
}

void SphereCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Visit("_radius", _radius);
}

void SphereCollider::BuildShape(WorldShape& s) const {
    const Transform& t = GetTransform();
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
    _direction = std::clamp(_direction, 0, 2);
}

void CapsuleCollider::SetDirection(int axis) {
    assert(axis >= 0 && axis <= 2 && "CapsuleCollider::SetDirection: axis is 0 (x), 1 (y) or 2 (z)");
    _direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}

void CapsuleCollider::BuildShape(WorldShape& s) const {
    const Transform& t = GetTransform();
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
