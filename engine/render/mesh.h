#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/mathf.h"

namespace engine {

// A vertex colour in bytes (white unless given), multiplied with the material's colour.
struct VertexColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    static VertexColor From(const Color& c);
};

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    VertexColor color;
};

// Triangles with normals and texture coordinates, built procedurally and shared between
// renderers (std::shared_ptr). Edit Vertices()/Indices() then call MarkChanged(); the GL backend
// re-uploads at the next draw. Front faces wind clockwise seen from outside (left-handed).
class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Unit-sized shapes centred on the origin unless said otherwise.
    static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3(1));
    // Along y, from -height/2 to height/2, with caps.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1, int segments = 24);
    // Along y, from -height/2 (bottomRadius) to height/2 (topRadius); a radius of 0 is a point,
    // otherwise that end is closed by a flat cap.
    static std::shared_ptr<Mesh> Cone(float bottomRadius = 0.5f, float topRadius = 0, float height = 1,
                                      int segments = 24);
    // Along y, from -height/2 to height/2: a flat bottom and a round dome of `radius` on top
    // (the dome is lower when the height is below the radius); `rings` rows make the dome.
    static std::shared_ptr<Mesh> RoundedCylinder(float radius = 0.5f, float height = 1, int segments = 24,
                                                 int rings = 6);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // In the xz plane facing +y.
    static std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10, int cellsX = 1, int cellsZ = 1);
    // In the xy plane facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);
    // A flat strip of `width` centred on the path, facing `up`; v runs along the path in world
    // units (for tiling), u across it. Fewer than two points give an empty mesh.
    static std::shared_ptr<Mesh> Ribbon(const std::vector<Vector3>& path, float width, const Vector3& up = kVectorUp);

    std::string name;
    std::vector<MeshVertex>& Vertices() { return _vertices; }
    const std::vector<MeshVertex>& Vertices() const { return _vertices; }
    std::vector<uint32_t>& Indices() { return _indices; }
    const std::vector<uint32_t>& Indices() const { return _indices; }
    void MarkChanged() { ++_version; }
    uint32_t Version() const { return _version; }
    // Local bounds (min, max), from the vertices.
    void Bounds(Vector3& min, Vector3& max) const;
    // A sphere round the local bounds, worked out again only after MarkChanged (the renderer
    // asks for it every frame to leave out what the camera does not see).
    struct SphereBounds {
        Vector3 center{0};
        float radius = 0;
    };
    const SphereBounds& BoundingSphere() const;

    // GL objects, owned by the backend.
    struct Gpu {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        uint32_t version = 0;
        uint32_t generation = 0;
    };
    Gpu& GpuState() const { return _gpu; }
    // Set by the GL backend to free a mesh's GL objects.
    static void (*ReleaseGpu)(Gpu& gpu);

private:
    std::vector<MeshVertex> _vertices;
    std::vector<uint32_t> _indices;
    uint32_t _version = 1;
    mutable Gpu _gpu;
    mutable SphereBounds _sphere;
    mutable uint32_t _sphereVersion = 0;
};

}  // namespace engine
