/*
 * Builds procedural meshes from serialized shape descriptions and keeps a renderer's mesh and
 * material in step with its fields. After the fields are visited, a changed shape goes through a
 * process-wide cache that hands equal shapes one mesh, and only a miss builds geometry. The
 * material side holds a shared pointer, an optional private copy that wins when drawing, and an
 * asset reference that must agree with the shared pointer. Enabled renderers sit as raw pointers
 * in the render world's list.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <iterator>

#include "engine/core/content_check.h"
#include "engine/core/log.h"
#include "engine/render/render_world.h"

namespace engine {

RenderWorld& RenderWorld::Instance() {
    static RenderWorld world;
    return world;
}

void MeshShape::Fields(FieldVisitor& visitor) {
    visitor.Visit("kind", kind);
    visitor.Visit("size", size);
    visitor.Visit("radius", radius);
    visitor.Visit("topRadius", topRadius);
    visitor.Visit("height", height);
    visitor.Visit("segments", segments);
    visitor.Visit("rings", rings);
    visitor.Visit("cells", cells);
}

std::shared_ptr<Mesh> MeshShape::Build() const {
    // One mesh per shape while any renderer holds it: every crayon part of every pick-up shares
    // its cylinder instead of building its own.
    struct Built {
        MeshShape shape;
        // Weak, so the cache does not keep a mesh alive once its last renderer lets go.
        std::weak_ptr<Mesh> mesh;
    };
    // Never destroyed, so a Build during static destruction still finds a valid list.
    static std::vector<Built>& built = *new std::vector<Built>();
    for (const Built& b : built)
        if (b.shape == *this)
            if (std::shared_ptr<Mesh> shared = b.mesh.lock()) return shared;
    // A miss also sweeps out expired entries, and leaves no entry equal to this shape before the
    // new one is added.
    std::erase_if(built, [this](const Built& b) { return b.mesh.expired() || b.shape == *this; });
    std::shared_ptr<Mesh> mesh = BuildUnshared();
    if (mesh) built.push_back({*this, mesh});
    return mesh;
}

std::shared_ptr<Mesh> MeshShape::BuildUnshared() const {
    std::shared_ptr<Mesh> mesh;
    // Counts are kept within what a shape can use, whatever a file says (content is checked
    // against the same bound), so that no value builds a mesh without end.
    constexpr int kMaxCount = 256;
    const int seg = std::clamp(segments, 3, kMaxCount), rin = std::clamp(rings, 2, kMaxCount);
    // The minimum is taken before the cast, so a huge float cannot overflow int: 1000 gives 256,
    // 3.7 gives 3, and 0.5 or NaN gives 1.
    const auto cellCount = [](float c) {
        return c >= 1 ? static_cast<int>(std::min(c, static_cast<float>(kMaxCount))) : 1;
    };
    if (kind.empty()) return nullptr;
    // A dome may have a single row, so RoundedCylinder clamps rings itself instead of using rin.
    // Plane takes its depth from size.z but its cell count along z from cells.y.
    if (kind == "Box") mesh = Mesh::Box(size);
    else if (kind == "Cylinder") mesh = Mesh::Cylinder(radius, height, seg);
    else if (kind == "Cone") mesh = Mesh::Cone(radius, topRadius, height, seg);
    else if (kind == "RoundedCylinder")
        mesh = Mesh::RoundedCylinder(radius, height, seg, std::clamp(rings, 1, kMaxCount));
    else if (kind == "Sphere") mesh = Mesh::Sphere(radius, seg, rin);
    else if (kind == "Plane") mesh = Mesh::Plane(size.x, size.z, cellCount(cells.x), cellCount(cells.y));
    else if (kind == "Quad") mesh = Mesh::Quad(size.x, size.y);
    else Debug::LogError("MeshRenderer: unknown mesh kind \"" + kind + "\"");
    if (mesh) mesh->name = kind;
    return mesh;
}

void MeshShape::CheckContent(ContentCheck& check, std::string_view field) const {
    const std::string f(field);
    // Must list the same names as the chain in BuildUnshared; the empty kind passes.
    static constexpr const char* kKinds[] = {"",       "Box",   "Cylinder", "Cone", "RoundedCylinder",
                                             "Sphere", "Plane", "Quad"};
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
        check.Fail(f + ".kind", "unknown mesh kind \"" + kind + "\"");
    // Zero passes here and is raised when building: 0 segments become 3.
    check.Within(f + ".segments", segments, 0, 256);
    check.Within(f + ".rings", rings, 0, 256);
    check.Within(f + ".cells.x", cells.x, 0, 256);
    check.Within(f + ".cells.y", cells.y, 0, 256);
}

void MeshRenderer::CheckContent(ContentCheck& check) const { _meshShape.CheckContent(check, "mesh"); }

void MeshRenderer::Fields(FieldVisitor& visitor) {
    visitor.Visit("mesh", _meshShape);
    // SetMesh leaves both shapes equal, so a mesh from code survives a visit that does not alter
    // the shape.
    if (_meshShape != _builtShape) {
        _builtShape = _meshShape;
        _mesh = _meshShape.Build();
    }
    // A material given in code is not the asset any more.
    if (_materialAsset.Get() != _shared.get()) _materialAsset.Reset();
    visitor.Visit("material", _materialAsset);
    // Assigned only when it differs, because SetSharedMaterial drops this renderer's own copy.
    if (_materialAsset.IsSet() && _materialAsset.Get() != _shared.get()) SetSharedMaterial(_materialAsset.Shared());
    visitor.Visit("drawOrder", drawOrder);
}

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : _mesh(std::move(mesh)), _shared(std::move(material)) {}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _shared = std::move(material);
    // References from an earlier GetMaterial() must not be used after this.
    _instance.reset();
}

Material& MeshRenderer::GetMaterial() {
    if (!_instance)
        _instance =
            _shared ? _shared->Clone() : Material::Create(MaterialShader::Lit, Color::White(), "Default (Instance)");
    return *_instance;
}

void MeshRenderer::OnEnable() { RenderWorld::Add(RenderWorld::Instance().meshRenderers, this); }
void MeshRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().meshRenderers, this); }
// Repeats the removal so that the list cannot keep a pointer to a destroyed renderer.
void MeshRenderer::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().meshRenderers, this); }

}  // namespace engine
