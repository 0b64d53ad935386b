#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/render/material.h"

namespace engine {

// The scene's drawing settings as content: while enabled it makes its sky material (a Material
// asset, usually with the Sky shader's gradient) and its ambient light the scene-wide ones of
// RenderSettings. A level that sets its own sky later simply replaces them.
class SceneSettings : public Behaviour {
public:
    std::string_view TypeName() const override { return "SceneSettings"; }
    void Fields(FieldVisitor& visitor) override;

    AssetRef<Material> skybox;  // null: cameras clear to their background colour
    Color ambientLight{0.35f, 0.35f, 0.4f, 1};

    // Makes these the scene-wide settings (also done when enabled).
    void Apply() const;

protected:
    void OnEnable() override { Apply(); }
};

}  // namespace engine
