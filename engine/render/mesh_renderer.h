#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

// How a renderer's procedural mesh is made, so that content can name it: a kind ("Box",
// "Cylinder", "Cone", "RoundedCylinder", "Sphere", "Plane", "Quad"; empty for a mesh built in
// code) and its measures. Box: size; Cylinder: radius, height, segments; Cone: radius (bottom),
// topRadius, height, segments; RoundedCylinder: radius, height, segments, rings (of the dome);
// Sphere: radius, segments, rings; Plane: size.x by size.z in cells.x by cells.y cells; Quad:
// size.x by size.y.
struct MeshShape {
    std::string kind;
    Vector3 size{1};
    float radius = 0.5f;
    float topRadius = 0;
    float height = 1;
    int segments = 24;
    int rings = 16;
    Vector2 cells{1};

    void Fields(FieldVisitor& visitor);
    bool operator==(const MeshShape&) const = default;
    // The mesh it describes; null (and an error) for an unknown kind, null for the empty kind.
    // Renderers of equal shapes share one mesh: it must not be changed.
    std::shared_ptr<Mesh> Build() const;
    // A mesh of its own, built now.
    std::shared_ptr<Mesh> BuildUnshared() const;
    // Content: a known kind and a bounded number of segments, rings and cells.
    void CheckContent(ContentCheck& check, std::string_view field) const;
};

// Draws a mesh with a material at its object's transform while enabled and active.
// The shared material may be used by many renderers; GetMaterial() gives this renderer its own
// copy on first use (so setting a colour on one renderer leaves the others as they are).
class MeshRenderer : public Behaviour {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
    std::string_view TypeName() const override { return "MeshRenderer"; }
    // "mesh": a MeshShape; "material": a Material asset path.
    void Fields(FieldVisitor& visitor) override;
    void CheckContent(ContentCheck& check) const override;

    const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }
    // A mesh from code: the renderer no longer describes it as a procedural shape.
    void SetMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _meshShape = _builtShape = MeshShape{};
    }
    const MeshShape& GetMeshShape() const { return _meshShape; }

    // The material as assigned (possibly shared). Setting it drops this renderer's own copy.
    const std::shared_ptr<Material>& GetSharedMaterial() const { return _shared; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy, made from the shared material on first use.
    Material& GetMaterial();
    bool HasMaterialInstance() const { return _instance != nullptr; }
    // What is drawn: the own copy if there is one, else the shared material (may be null).
    const Material* DrawnMaterial() const { return _instance ? _instance.get() : _shared.get(); }

    // Opaque meshes are drawn by this order (lower first), and within one order from near to
    // far. Layers lying on each other (a ground, a track on it) go after what stands on them,
    // the uppermost first, so each hides the one below before that is shaded.
    int drawOrder = 0;
    // A flat convex polygon in the object's space, its corners in order around it, that this
    // renderer's mesh covers whole and opaque wherever nothing lies on it (a ground's outline;
    // empty: none). The sky is kept off the screen rows it spans from side to side, so that it
    // is drawn only in its band.
    std::vector<Vector3> skyOutline;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Mesh> _mesh;
    std::shared_ptr<Material> _shared;
    std::shared_ptr<Material> _instance;
    MeshShape _meshShape;               // as serialized
    MeshShape _builtShape;              // what _mesh was built from
    AssetRef<Material> _materialAsset;  // the asset _shared came from, if it did
};

}  // namespace engine
