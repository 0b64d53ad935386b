#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace crayon {

// Fades the meshes under its object out as the main camera comes near them, so that a gate the
// camera flies under or through never covers the screen: each mesh is fully drawn while the
// camera is `_farDistance` or more from it, fades out on the way in and is not drawn within
// `_nearDistance`.
class CameraProximityFade : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "CameraProximityFade"; }
    void Fields(engine::FieldVisitor& visitor) override;

    float _nearDistance = 1.f;
    float _farDistance = 3.f;

    // How much of a mesh is drawn for a camera `distance` from it: 0 … 1.
    float OpacityAt(float distance) const;

    void Start() override;
    void LateUpdate() override;

private:
    struct Faded {
        engine::ObjectRef<engine::MeshRenderer> renderer;
        engine::Vector3 boundsMin{0}, boundsMax{0};
        float baseAlpha = 1;
        float opacity = 1;
    };
    std::vector<Faded> _faded;
};

}  // namespace crayon
