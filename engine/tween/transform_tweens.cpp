/*
 * Builds tweens that read and write one property of a transform through small lambdas. Most go
 * through Tween::To, while jumps and paths take a specialised core from the manager and fill its
 * fields by hand. The public functions mostly choose between world and local space or pick an
 * axis, then forward to a shared builder. Nothing here moves the transform: the lambdas run later,
 * when the tween is updated.
 */
#include "engine/tween/transform_tweens.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace engine::TransformTweens {

using detail::TweenAccess;

namespace {

// Getters and setters capture only the transform pointer: they fit std::function's inline
// storage, and the tween never calls them once its target (the transform) is gone.

enum class Axis { X, Y, Z };

// Returns a reference into `v`, so one helper serves for reading and writing; `v` must outlive its
// use.
float& Component(Vector3& v, Axis axis) { return axis == Axis::X ? v.x : (axis == Axis::Y ? v.y : v.z); }

// Tweens a single float. The setter reads the whole position again each time and replaces one
// coordinate, so tweens on other axes, or code moving the object along them, can run at the same
// time.
Tween MoveAxis(Transform& transform, Axis axis, float end, float duration, bool snapping, bool local) {
    Transform* t = &transform;
    Tween tween;
    if (local) {
        tween = Tween::To<float>(
            t,
            [t, axis] {
                Vector3 p = t->GetLocalPosition();
                return Component(p, axis);
            },
            [t, axis](float v) {
                Vector3 p = t->GetLocalPosition();
                Component(p, axis) = v;
                t->SetLocalPosition(p);
            },
            end, duration);
    } else {
        tween = Tween::To<float>(
            t,
            [t, axis] {
                Vector3 p = t->GetPosition();
                return Component(p, axis);
            },
            [t, axis](float v) {
                Vector3 p = t->GetPosition();
                Component(p, axis) = v;
                t->SetPosition(p);
            },
            end, duration);
    }
    return tween.SetSnapping(snapping);
}

// Interpolates the three angles as a plain vector and builds a quaternion only when applying,
// which is what lets a rotation go past 180 degrees or make full turns.
Tween RotateEuler(Transform& transform, const Vector3& end, float duration, RotateMode mode, bool local) {
    Transform* t = &transform;
    Tween tween = local ? Tween::To<Vector3>(
                              t, [t] { return t->GetLocalEulerAngles(); },
                              [t](Vector3 e) { t->SetLocalRotation(Quat::Euler(e)); }, end, duration)
                        : Tween::To<Vector3>(
                              t, [t] { return t->GetEulerAngles(); },
                              [t](Vector3 e) { t->SetRotation(Quat::Euler(e)); }, end, duration);
    // The cast holds because both branches above create a Vector3 value tween. From 350 to 10
    // degrees, Fast turns 20 forward, while FastBeyond360 turns 340 back.
    if (auto* core = static_cast<detail::ValueTween<Vector3>*>(TweenAccess::Resolve(tween)))
        core->shortestAngles = mode == RotateMode::Fast;
    return tween;
}

// The hop is one child tween inside a sequence. The child must be complete before Append, which
// copies its duration into the sequence's timeline; later changes to it would not be seen there.
Sequence MakeJump(Transform& transform, const Vector3& end, float power, int hops, float duration, bool snapping,
                  bool local) {
    Transform* t = &transform;
    auto& jump = TweenManager::Instance().Create<detail::JumpTween>();
    if (local) {
        jump.getter = [t] { return t->GetLocalPosition(); };
        jump.setter = [t](Vector3 p) { t->SetLocalPosition(p); };
    } else {
        jump.getter = [t] { return t->GetPosition(); };
        jump.setter = [t](Vector3 p) { t->SetPosition(p); };
    }
    jump.end = end;
    jump.power = power;
    // Zero or negative counts still make one hop, and a negative duration becomes zero.
    jump.hops = std::max(1, hops);
    jump.duration = std::max(0.f, duration);
    // The sequence carries the ease. An eased child would have the curve applied twice.
    jump.ease = Ease::Linear;
    jump.snapping = snapping;
    // Tween::To is bypassed, so the target must be registered here. Without it the tween would not
    // notice that the transform is gone, and the lambdas would use a dangling pointer.
    jump.target.Reset(t);
    jump.hasTarget = true;
    Tween child = TweenAccess::Make<Tween>(jump);
    // The sequence gets the target as well, because Tweens::Kill compares each tween's own target.
    // The default ease is read now, so changing it later leaves this jump alone.
    return Sequence::Create().Append(child).SetTarget(t).SetEase(TweenManager::Instance().DefaultEase());
}

// Follows the given points in world or local space. Unlike MakeJump it returns the tween itself
// and leaves the ease as the core was created with.
Tween MakePath(Transform& transform, std::span<const Vector3> points, float duration, bool local) {
    Transform* t = &transform;
    auto& path = TweenManager::Instance().Create<detail::PathTween>();
    if (local) {
        path.getter = [t] { return t->GetLocalPosition(); };
        path.setter = [t](Vector3 p) { t->SetLocalPosition(p); };
    } else {
        path.getter = [t] { return t->GetPosition(); };
        path.setter = [t](Vector3 p) { t->SetPosition(p); };
    }
    // Copied, because the span only borrows the caller's memory and the tween outlives this call.
    path.points.assign(points.begin(), points.end());
    // One extra place for the current position, which may be put in front of the points.
    path.path.reserve(points.size() + 1);
    path.lengths.reserve(points.size() + 1);
    path.duration = std::max(0.f, duration);
    path.target.Reset(t);
    path.hasTarget = true;
    return TweenAccess::Make<Tween>(path);
}

}  // namespace

// Writes all three coordinates on every update, so other movement of the object is overwritten;
// MoveX and its siblings leave the other two alone.
Tween Move(Transform& transform, const Vector3& end, float duration, bool snapping) {
    Transform* t = &transform;
    return Tween::To<Vector3>(
               t, [t] { return t->GetPosition(); }, [t](Vector3 p) { t->SetPosition(p); }, end, duration)
        .SetSnapping(snapping);
}

// The axis is the world's. Under a rotated parent, changing world x alone can change several local
// coordinates.
Tween MoveX(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, Axis::X, end, duration, snapping, false);
}
Tween MoveY(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, Axis::Y, end, duration, snapping, false);
}
Tween MoveZ(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, Axis::Z, end, duration, snapping, false);
}

// Works relative to the parent, so the object is carried along if the parent moves during the
// tween.
Tween LocalMove(Transform& transform, const Vector3& end, float duration, bool snapping) {
    Transform* t = &transform;
    return Tween::To<Vector3>(
               t, [t] { return t->GetLocalPosition(); }, [t](Vector3 p) { t->SetLocalPosition(p); }, end, duration)
        .SetSnapping(snapping);
}

Tween LocalMoveX(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, Axis::X, end, duration, snapping, true);
}
Tween LocalMoveY(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, Axis::Y, end, duration, snapping, true);
}
Tween LocalMoveZ(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, Axis::Z, end, duration, snapping, true);
}

// Starts from the world angles and sets the world rotation, so a parent's turning is compensated
// at each update.
Tween Rotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    return RotateEuler(t, endEuler, duration, mode, false);
}

Tween LocalRotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    return RotateEuler(t, endEuler, duration, mode, true);
}

// Interpolates the rotation itself rather than its angles, so the turn follows one arc, but a full
// turn cannot be expressed: its end equals its start.
Tween LocalRotateQuaternion(Transform& transform, const Quaternion& end, float duration) {
    Transform* t = &transform;
    return Tween::To<Quaternion>(
        t, [t] { return t->GetLocalRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, end, duration);
}

Tween Scale(Transform& transform, const Vector3& end, float duration) {
    Transform* t = &transform;
    return Tween::To<Vector3>(
        t, [t] { return t->GetLocalScale(); }, [t](Vector3 s) { t->SetLocalScale(s); }, end, duration);
}

// Uniform scaling, done by passing the number as a vector to the overload above.
Tween Scale(Transform& transform, float end, float duration) { return Scale(transform, Vector3(end), duration); }

Sequence Jump(Transform& t, const Vector3& end, float power, int hops, float duration, bool snapping) {
    return MakeJump(t, end, power, hops, duration, snapping, false);
}

Sequence LocalJump(Transform& t, const Vector3& end, float power, int hops, float duration, bool snapping) {
    return MakeJump(t, end, power, hops, duration, snapping, true);
}

// World-space points; the local version reads them in the parent's space.
Tween Path(Transform& t, std::span<const Vector3> points, float duration) {
    return MakePath(t, points, duration, false);
}
Tween LocalPath(Transform& t, std::span<const Vector3> points, float duration) {
    return MakePath(t, points, duration, true);
}

}  // namespace engine::TransformTweens
