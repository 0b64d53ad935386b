/*
 * Moves one virtual camera per frame and copies its position and rotation to the main camera.
 * UpdateCameras asks Live for the winner among the cameras that OnEnable put in RenderWorld, and
 * only the winner is advanced; the others stay where they were. The first update after enabling or
 * SnapNextUpdate jumps to the targets, and later ones close part of the gap through DampShare.
 */
#include "engine/render/virtual_camera.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"

namespace engine {

void VirtualCamera::Fields(FieldVisitor& visitor) {
    visitor.Visit("priority", priority);
    visitor.Visit("followOffset", followOffset);
    visitor.Visit("binding", binding);
    visitor.Visit("damping", damping);
    visitor.Visit("lookAtDamping", lookAtDamping);
    visitor.Visit("follow", _follow);
    visitor.Visit("lookAt", _lookAt);
}

namespace {
uint64_t g_enableCounter = 0;

// Share of the remaining gap closed in deltaTime so that 1% is left after dampTime.
float DampShare(float dampTime, float deltaTime) {
    if (dampTime <= 1e-4f) return 1;
    if (deltaTime <= 0) return 0;
    // -4.60517 is ln(0.01). With dampTime 1 and deltaTime 0.5 the share is 0.9; two such steps
    // leave 0.1 * 0.1 = 0.01, the same as one step of a full second, so the result does not depend
    // on the frame rate.
    return 1 - std::exp(-4.60517f * deltaTime / dampTime);
}

Quaternion YawOf(const Transform& t) { return Quat::Euler({0, t.GetEulerAngles().y, 0}); }
}  // namespace

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : RenderWorld::Instance().virtualCameras) {
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->_enableOrder > best->_enableOrder))
            best = v;
    }
    return best;
}

void VirtualCamera::UpdateCameras(float deltaTime) {
    VirtualCamera* live = Live();
    if (!live) return;
    live->UpdateState(deltaTime);
    if (Camera* cam = Camera::Main()) {
        Transform& t = live->GetTransform();
        cam->GetTransform().SetPositionAndRotation(t.GetPosition(), t.GetRotation());
    }
}

void VirtualCamera::UpdateState(float deltaTime) {
    Transform& self = GetTransform();
    // The snap is spent on this update even with no target set; a target given later is approached
    // with damping.
    bool snap = !_hasState;
    _hasState = true;
    if (Transform* follow = _follow.Get()) {
        Quaternion frame = binding == FollowBinding::WorldSpace ? Quat::Identity() : YawOf(*follow);
        Vector3 desired = follow->GetPosition() + frame * followOffset;
        Vector3 pos = self.GetPosition();
        if (snap) {
            pos = desired;
        } else {
            // The gap is turned into the frame's axes so that each damping component acts on its
            // own axis, then turned back to world.
            Vector3 gap = glm::inverse(frame) * (desired - pos);
            gap = {gap.x * DampShare(damping.x, deltaTime), gap.y * DampShare(damping.y, deltaTime),
                   gap.z * DampShare(damping.z, deltaTime)};
            pos += frame * gap;
        }
        self.SetPosition(pos);
    }
    if (Transform* look = _lookAt.Get()) {
        // Reads the position set just above, so following must come before aiming.
        Vector3 dir = look->GetPosition() - self.GetPosition();
        if (glm::length(dir) > 1e-5f) {
            Quaternion target = Quat::LookRotation(dir, kVectorUp);
            float share = snap ? 1.f : DampShare(lookAtDamping, deltaTime);
            self.SetRotation(share >= 1 ? target : Quat::Slerp(self.GetRotation(), target, share));
        }
    }
}

void VirtualCamera::OnEnable() {
    _enableOrder = ++g_enableCounter;
    _hasState = false;
    RenderWorld::Add(RenderWorld::Instance().virtualCameras, this);
}
void VirtualCamera::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().virtualCameras, this); }
void VirtualCamera::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().virtualCameras, this); }

}  // namespace engine
