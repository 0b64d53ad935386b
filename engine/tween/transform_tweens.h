#pragma once

#include <span>

#include "engine/core/mathf.h"
#include "engine/tween/tween.h"

namespace engine {

class Transform;

// How an Euler rotation tween gets from the current angles to the end angles.
enum class RotateMode {
    Fast,           // each axis the shorter way round (at most 180 degrees)
    FastBeyond360,  // exactly end - start, so 0 -> 360 is one full turn
};

// Tweens of a transform. Each tween's target is the transform itself (not its game object or
// a component), so Tweens::Kill(&transform) stops them. Start values are read at the first
// update; SetRelative() makes the end an offset from them.
namespace TransformTweens {

// Positions. `snapping` rounds every applied coordinate to a whole unit.
Tween Move(Transform& transform, const Vector3& end, float duration, bool snapping = false);
Tween MoveX(Transform& transform, float end, float duration, bool snapping = false);
Tween MoveY(Transform& transform, float end, float duration, bool snapping = false);
Tween MoveZ(Transform& transform, float end, float duration, bool snapping = false);
Tween LocalMove(Transform& transform, const Vector3& end, float duration, bool snapping = false);
Tween LocalMoveX(Transform& transform, float end, float duration, bool snapping = false);
Tween LocalMoveY(Transform& transform, float end, float duration, bool snapping = false);
Tween LocalMoveZ(Transform& transform, float end, float duration, bool snapping = false);

// Rotations by Euler angles in degrees; the start angles are the current ones, read back in
// [0, 360).
Tween Rotate(Transform& transform, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& transform, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
// Spherical interpolation to a local rotation.
Tween LocalRotateQuaternion(Transform& transform, const Quaternion& end, float duration);

// Local scale.
Tween Scale(Transform& transform, const Vector3& end, float duration);
Tween Scale(Transform& transform, float end, float duration);

// Hops to `end`: a sequence (eased with the global default ease) whose x and z move linearly
// while y rises `power` above the line from start to end and comes back, `hops` times.
Sequence Jump(Transform& transform, const Vector3& end, float power, int hops, float duration, bool snapping = false);
Sequence LocalJump(Transform& transform, const Vector3& end, float power, int hops, float duration,
                   bool snapping = false);

// Along the polyline through `points` at constant speed (the eased progress is mapped to
// distance). The current position is prepended unless it equals the first point.
Tween Path(Transform& transform, std::span<const Vector3> points, float duration);
Tween LocalPath(Transform& transform, std::span<const Vector3> points, float duration);

}  // namespace TransformTweens

}  // namespace engine
