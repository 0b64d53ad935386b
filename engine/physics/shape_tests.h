#pragma once

#include "engine/core/mathf.h"
#include "engine/physics/collider.h"

namespace engine::shapes {

// Narrow phase: whether two world shapes overlap (touching counts).
bool Overlap(const WorldShape& a, const WorldShape& b);
// The same for two boxes.
bool BoxOverlap(const WorldShape& a, const WorldShape& b);

// Closest point of a shape to a point (the point itself when inside).
Vector3 ClosestPoint(const WorldShape& shape, const Vector3& point);

// Ray (unit direction) against a shape: the entry distance in [0, maxDistance] and the surface
// normal there. A ray starting inside hits at distance 0 with the normal facing back along it.
bool Raycast(const WorldShape& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
             float& distance, Vector3& normal);

// Helpers shared with tests.
Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);
float SegmentSegmentDistanceSq(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2);

}  // namespace engine::shapes
