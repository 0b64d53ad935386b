/*
 * Lowers the alpha of meshes according to where the camera and the object it follows are. Start
 * records each mesh renderer below the object with its bounds and original alpha. LateUpdate then
 * works out two opacities per mesh, one from its distance to the camera and one from how far the
 * followed object is past it, and applies the smaller. Materials are touched only when that result
 * changes.
 */
#include "src/game/gameplay/behaviours/camera_proximity_fade.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/virtual_camera.h"

namespace crayon {

void CameraProximityFade::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_nearDistance", _nearDistance);
    visitor.Visit("_farDistance", _farDistance);
    visitor.Visit("_passedFadeLength", _passedFadeLength);
}

float CameraProximityFade::OpacityAt(float distance) const {
    // With no range to fade over, this becomes a hard step at the near distance, which also avoids
    // dividing by zero.
    if (_farDistance <= _nearDistance) return distance < _nearDistance ? 0.f : 1.f;
    const float x = engine::Mathf::Clamp01((distance - _nearDistance) / (_farDistance - _nearDistance));
    // Smoothstep, level at both ends. With near 1 and far 3, a distance of 1.5 gives x = 0.25 and
    // an opacity of about 0.16.
    return x * x * (3 - 2 * x);
}

float CameraProximityFade::OpacityPassed(float passed) const {
    if (_passedFadeLength <= 0) return passed > 0 ? 0.f : 1.f;
    // A negative `passed`, a mesh still beyond the followed object, clamps to 0 and gives full
    // opacity.
    const float x = 1 - engine::Mathf::Clamp01(passed / _passedFadeLength);
    return x * x * (3 - 2 * x);
}

void CameraProximityFade::Start() {
    _faded.clear();
    // The list stays empty when fading is off here, so turning it on later fades nothing until
    // Start runs again.
    if (!s_fading) return;
    std::vector<engine::MeshRenderer*> renderers;
    GetGameObject().GetComponentsInChildren(renderers);
    _faded.reserve(renderers.size());
    for (engine::MeshRenderer* renderer : renderers) {
        Faded f;
        f.renderer.Reset(renderer);
        if (const auto& mesh = renderer->GetMesh()) mesh->Bounds(f.boundsMin, f.boundsMax);
        f.centre = (f.boundsMin + f.boundsMax) * 0.5f;
        // Its own copy of the material now, while the level loads, not when the camera comes.
        f.baseAlpha = renderer->GetMaterial().GetColor().a;
        _faded.push_back(f);
    }
}

void CameraProximityFade::LateUpdate() {
    if (!s_fading) return;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Vector3 eye = camera->GetTransform().GetPosition();
    // The way from the camera to what it follows, across the ground.
    const engine::VirtualCamera* live = engine::VirtualCamera::Live();
    const engine::Transform* followed = live ? live->GetFollow() : nullptr;
    engine::Vector3 ahead{0};
    float followedAt = 0;
    if (followed) {
        engine::Vector3 flat = followed->GetPosition() - eye;
        flat.y = 0;
        // With the camera straight above or below the followed object there is no ground direction
        // to normalise; followedAt stays 0 and only distance fades.
        if (glm::length(flat) > 1e-4f) {
            ahead = flat / glm::length(flat);
            followedAt = glm::length(flat);
        }
    }
    for (Faded& f : _faded) {
        engine::MeshRenderer* renderer = f.renderer.Get();
        if (!renderer) continue;
        // The nearest point of the mesh's box to the camera, worked out in the mesh's own space.
        const engine::Transform& t = renderer->GetTransform();
        const glm::mat4& toWorld = t.LocalToWorldMatrix();
        if (t.WorldVersion() != f.toLocalVersion || f.toLocalVersion == 0) {
            f.toLocal = t.WorldToLocalMatrix();
            f.toLocalVersion = t.WorldVersion();
        }
        const engine::Vector3 local = engine::Vector3(f.toLocal * glm::vec4(eye, 1));
        // An eye inside the box clamps to itself, so the distance is 0. The point goes back to
        // world space below, so the object's scale counts in the distance.
        const engine::Vector3 nearest = glm::clamp(local, f.boundsMin, f.boundsMax);
        const float distance = glm::length(engine::Vector3(toWorld * glm::vec4(nearest, 1)) - eye);
        float opacity = OpacityAt(distance);
        if (followedAt > 0) {
            const float at = glm::dot(engine::Vector3(toWorld * glm::vec4(f.centre, 1)) - eye, ahead);
            // Meshes with their centre behind the camera skip this test. With followedAt 5, at 4.5
            // and a fade length of 1, the opacity is 0.5.
            if (at > 0) opacity = std::min(opacity, OpacityPassed(followedAt - at));
        }
        // An exact comparison is enough, as clamping yields exactly 0 or 1 outside the fade
        // ranges.
        if (opacity == f.opacity) continue;
        f.opacity = opacity;
        engine::Material& material = renderer->GetMaterial();
        // Scaling the recorded alpha, not the current one, keeps successive frames from
        // compounding: 0.8 at half opacity is 0.4 each time.
        material.SetColor(material.GetColor().WithAlpha(f.baseAlpha * opacity));
        renderer->SetEnabled(opacity > 0);
    }
}

}  // namespace crayon
