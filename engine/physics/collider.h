#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/mathf.h"
#include "engine/physics/lanes.h"

namespace engine {

// A collider's shape in world space, as the physics world tests it. The centre, the half
// extents and the bounds are each followed by a zero, so that the physics world reads each as
// four floats at once (lanes::LoadPadded).
struct WorldShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center{0};
    float centerPad = 0;
    // Box: unit axes and half extents along them.
    Vector3 axes[3] = {kVectorRight, kVectorUp, kVectorForward};
    Vector3 halfExtents{0.5f};
    float halfExtentsPad = 0;
    // Sphere and capsule: radius; capsule: the segment between its two cap centres.
    float radius = 0.5f;
    Vector3 segmentA{0}, segmentB{0};
    // World-aligned bounds (broad phase).
    Vector3 boundsMin{0};
    float boundsMinPad = 0;
    Vector3 boundsMax{0};
    float boundsMaxPad = 0;
};

// A shape on a game object that takes part in trigger contacts and raycasts while it is enabled
// and its object is active in the hierarchy. Contacts are reported only for pairs in which at
// least one collider is a trigger; there is no solid collision response. Sizes are in the
// object's local space, scaled by its world scale.
class Collider : public Behaviour {
public:
    std::string_view TypeName() const override { return "Collider"; }
    void Fields(FieldVisitor& visitor) override;

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool isTrigger) { _isTrigger = isTrigger; }
    // Offset of the shape's centre from the object's origin, local space.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center) {
        _center = center;
        ShapeChanged();
    }

    // A fast mover: besides where it stands, the path it took since the last fixed step is
    // tested, so that a thin collider it crossed in between still meets it (a slow frame moves
    // it further than the depth of the two shapes along its way). The path is tested only for a
    // step that moves it, against another collider, further than their two depths along the
    // motion; every other step is the plain test.
    bool IsContinuous() const { return _continuous; }
    void SetContinuous(bool continuous) { _continuous = continuous; }
    // The next step starts the path where the collider stands then: a move made since the last
    // step is a jump (a teleport), not a way travelled.
    void ResetPath() { _hasLastCenter = false; }

    // Whether the physics world currently tests this collider.
    bool IsInWorld() const { return _worldIndex != kNotInWorld; }
    // The shape as it is now (reads the transform).
    WorldShape ComputeWorldShape() const;
    // The same shape, kept from the last call while neither the transform (Transform::
    // WorldVersion) nor a size of the collider has changed since.
    const WorldShape& KeptWorldShape() const;
    Vector3 ClosestPoint(const Vector3& worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    // Writes the shape's members for this kind of collider (the same members every time).
    virtual void BuildShape(WorldShape& shape) const = 0;
    // Called by every change of what BuildShape reads, other than the transform.
    void ShapeChanged() { _keptVersion = 0; }

private:
    friend class PhysicsWorld;
    void RebuildKeptShape() const;
    static constexpr size_t kNotInWorld = static_cast<size_t>(-1);
    bool _isTrigger = false;
    bool _continuous = false;
    Vector3 _center{0};
    size_t _worldIndex = kNotInWorld;
    // The shape's centre at the last fixed step it took part in (the start of its path).
    lanes::Lanes _lastCenter{0, 0, 0, 0};
    bool _hasLastCenter = false;
    mutable WorldShape _kept;
    mutable uint64_t _keptVersion = 0;  // the transform's WorldVersion _kept was made at; 0: none
};

// An oriented box of `size` (full extents).
class BoxCollider : public Collider {
public:
    std::string_view TypeName() const override { return "BoxCollider"; }
    void Fields(FieldVisitor& visitor) override;
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size) {
        _size = size;
        ShapeChanged();
    }

protected:
    void BuildShape(WorldShape& shape) const override;

private:
    Vector3 _size{1};
};

// A sphere; the radius scales with the largest axis of the object's world scale.
class SphereCollider : public Collider {
public:
    std::string_view TypeName() const override { return "SphereCollider"; }
    void Fields(FieldVisitor& visitor) override;
    float Radius() const { return _radius; }
    void SetRadius(float radius) {
        _radius = radius;
        ShapeChanged();
    }

protected:
    void BuildShape(WorldShape& shape) const override;

private:
    float _radius = 0.5f;
};

// A capsule along a local axis (0 = x, 1 = y, 2 = z); `height` is the full length, caps
// included (a height below twice the radius gives a sphere).
class CapsuleCollider : public Collider {
public:
    std::string_view TypeName() const override { return "CapsuleCollider"; }
    void Fields(FieldVisitor& visitor) override;
    float Radius() const { return _radius; }
    void SetRadius(float radius) {
        _radius = radius;
        ShapeChanged();
    }
    float Height() const { return _height; }
    void SetHeight(float height) {
        _height = height;
        ShapeChanged();
    }
    int Direction() const { return _direction; }
    void SetDirection(int axis);

protected:
    void BuildShape(WorldShape& shape) const override;

private:
    float _radius = 0.5f;
    float _height = 2;
    int _direction = 1;
};

}  // namespace engine
