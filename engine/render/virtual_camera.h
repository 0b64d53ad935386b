#pragma once

#include "engine/core/component.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

enum class FollowBinding : uint8_t {
    WorldSpace,               // the offset is in world axes
    LockToTargetWithWorldUp,  // the offset turns with the follow target's yaw
};

// A virtual camera of the follow-camera rig. Each frame after LateUpdate the live virtual camera
// (enabled and active, highest priority, the most recently enabled among equals) moves to its
// follow target plus the follow offset, turns to its look-at target, and places the main camera
// there. With no follow target it stays where it is; with no look-at target it keeps its
// rotation. Damping is the time in seconds to close most of the gap (0: at once).
class VirtualCamera : public Behaviour {
public:
    std::string_view TypeName() const override { return "VirtualCamera"; }
    void Fields(FieldVisitor& visitor) override;

    int priority = 10;
    Vector3 followOffset{0, 5, -10};
    FollowBinding binding = FollowBinding::LockToTargetWithWorldUp;
    Vector3 damping{1, 1, 1};  // per axis of the binding's frame
    float lookAtDamping = 0;

    Transform* GetFollow() const { return _follow.Get(); }
    void SetFollow(Transform* target) { _follow.Reset(target); }
    Transform* GetLookAt() const { return _lookAt.Get(); }
    void SetLookAt(Transform* target) { _lookAt.Reset(target); }
    const Vector3& GetFollowOffset() const { return followOffset; }
    void SetFollowOffset(const Vector3& offset) { followOffset = offset; }

    // The next update jumps to the target without damping.
    void SnapNextUpdate() { _hasState = false; }

    // The live virtual camera, or null.
    static VirtualCamera* Live();
    // Moves the live virtual camera and the main camera; the frame driver calls it once a
    // frame after LateUpdate, with the game delta time.
    static void UpdateCameras(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void UpdateState(float deltaTime);

    ObjectRef<Transform> _follow;
    ObjectRef<Transform> _lookAt;
    bool _hasState = false;
    uint64_t _enableOrder = 0;
};

}  // namespace engine
