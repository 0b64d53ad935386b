#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace crayon {

// Fades out the meshes under its object that stand between the camera and what it follows, so
// that a gate the crayon has passed never covers the screen as the camera goes under or
// through it: a mesh fades out over the first `_passedFadeLength` units the followed object is
// past it (measured along the camera's view across the ground), and also as the camera itself
// comes near it: fully drawn `_farDistance` or more from the camera, not drawn within
// `_nearDistance`.
class CameraProximityFade : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "CameraProximityFade"; }
    void Fields(engine::FieldVisitor& visitor) override;

    float _nearDistance = 1.f;
    float _farDistance = 3.f;
    float _passedFadeLength = 1.f;

    // How much of a mesh is drawn for a camera `distance` from it: 0 … 1.
    float OpacityAt(float distance) const;
    // How much of a mesh is drawn when the followed object is `passed` units beyond it: 0 … 1.
    float OpacityPassed(float passed) const;

    void Start() override;
    void LateUpdate() override;

    // Whether meshes are faded at all; a game that draws nothing (headless) turns it off before
    // its first frame, as the fade only changes what is drawn.
    static void SetFading(bool fading) { s_fading = fading; }
    static bool Fading() { return s_fading; }

private:
    static inline bool s_fading = true;

    struct Faded {
        engine::ObjectRef<engine::MeshRenderer> renderer;
        engine::Vector3 boundsMin{0}, boundsMax{0}, centre{0};
        float baseAlpha = 1;
        float opacity = 1;
        // The world-to-mesh matrix, kept while the mesh's transform stays where it was
        // (Transform::WorldVersion; 0: none yet).
        glm::mat4 toLocal{1};
        uint64_t toLocalVersion = 0;
    };
    std::vector<Faded> _faded;
};

}  // namespace crayon
