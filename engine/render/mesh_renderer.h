#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

// Draws a mesh with a material at its object's transform while enabled and active.
// The shared material may be used by many renderers; GetMaterial() gives this renderer its own
// copy on first use (so setting a colour on one renderer leaves the others as they are).
class MeshRenderer : public Behaviour {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
    std::string_view TypeName() const override { return "MeshRenderer"; }

    const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

    // The material as assigned (possibly shared). Setting it drops this renderer's own copy.
    const std::shared_ptr<Material>& GetSharedMaterial() const { return _shared; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy, made from the shared material on first use.
    Material& GetMaterial();
    bool HasMaterialInstance() const { return _instance != nullptr; }
    // What is drawn: the own copy if there is one, else the shared material (may be null).
    const Material* DrawnMaterial() const { return _instance ? _instance.get() : _shared.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Mesh> _mesh;
    std::shared_ptr<Material> _shared;
    std::shared_ptr<Material> _instance;
};

}  // namespace engine
