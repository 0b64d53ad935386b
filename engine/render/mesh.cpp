/*
 * Builds the engine's basic shapes as vertex and index lists, and computes a mesh's bounds. Flat
 * faces go through AddQuad and AddDisc, surfaces of revolution with a free profile through
 * AddLathe; these append to the mesh and offset their indices by the vertices already there, so
 * parts can be combined in one mesh. Triangles wind clockwise seen from the side their normal
 * points to, in a left-handed frame, and a new shape must keep to that. GPU buffers are released
 * through a hook, which keeps graphics calls out of this code.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Null until something installs it; a mesh destroyed before then releases nothing.
void (*Mesh::ReleaseGpu)(Gpu&) = nullptr;

// Channels outside 0 to 1 are clamped first, then rounded to the nearest step: 0.5 gives 127.5 and
// so 128.
VertexColor VertexColor::From(const Color& c) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Mesh::~Mesh() {
    if (ReleaseGpu && (_gpu.vao || _gpu.vbo || _gpu.ibo)) ReleaseGpu(_gpu);
}

void Mesh::Bounds(Vector3& min, Vector3& max) const {
    if (_vertices.empty()) {
        min = max = Vector3(0);
        return;
    }
    min = max = _vertices[0].position;
    for (const auto& v : _vertices) {
        min = glm::min(min, v.position);
        max = glm::max(max, v.position);
    }
}

// Recomputed when the version has moved on since the last call. The sphere goes round the bounding
// box, so it holds the vertices but need not be the tightest: a cube of side 2 has a diagonal of
// 3.46 and gets radius 1.73.
const Mesh::SphereBounds& Mesh::BoundingSphere() const {
    if (_sphereVersion != _version) {
        Vector3 min, max;
        Bounds(min, max);
        _sphere = {(min + max) * 0.5f, glm::length(max - min) * 0.5f};
        _sphereVersion = _version;
    }
    return _sphere;
}

namespace {

// Adds a quad a-b-c-d (clockwise seen from the side the normal points to).
void AddQuad(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& n) {
    auto& v = m.Vertices();
    auto& idx = m.Indices();
    // Taken before the vertices are added; with 4 already there the quad's indices are 4 5 6 and 4
    // 6 7.
    uint32_t base = static_cast<uint32_t>(v.size());
    v.push_back({a, n, {0, 0}});
    v.push_back({b, n, {0, 1}});
    v.push_back({c, n, {1, 1}});
    v.push_back({d, n, {1, 0}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
}

// A flat disc at height y facing up (top) or down.
void AddDisc(Mesh& m, float radius, float y, bool top, int segments) {
    auto& v = m.Vertices();
    auto& idx = m.Indices();
    Vector3 n{0, top ? 1.f : -1.f, 0};
    uint32_t centre = static_cast<uint32_t>(v.size());
    v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    // The rim has one vertex more than it has segments: the last repeats the first, so the
    // triangle loop needs no wrap-around.
    for (int i = 0; i <= segments; ++i) {
        float a = static_cast<float>(i) / segments * 2 * Mathf::PI;
        v.push_back({{std::sin(a) * radius, y, std::cos(a) * radius},
                     n,
                     {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = centre + 1 + i, b = centre + 2 + i;
        // The angle runs clockwise seen from above, so the downward disc swaps two corners to be
        // clockwise from below.
        if (top) idx.insert(idx.end(), {centre, a, b});
        else idx.insert(idx.end(), {centre, b, a});
    }
}

}  // namespace

// Faces share no vertices, which keeps a flat normal on each: 24 vertices and 36 indices. For size
// (2, 4, 6) the right face has its centre at (1, 0, 0) and its first corner at (1, -2, -3).
std::shared_ptr<Mesh> Mesh::Box(const Vector3& size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    Vector3 h = size * 0.5f;
    // For each face: normal, and two axes (u, v) such that u x v... built so that corners
    // a(-u-v), b(-u+v), c(+u+v), d(+u-v) run clockwise seen from outside in a left-handed frame.
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // front (towards -z)
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // back
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // right
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // left
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom
    };
    for (const Face& f : faces) {
        Vector3 c = f.n * h;
        Vector3 u = f.u * h;
        Vector3 v = f.v * h;
        AddQuad(*m, c - u - v, c - u + v, c + u + v, c + u - v, f.n);
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    segments = std::max(3, segments);
    auto& v = m->Vertices();
    auto& idx = m->Indices();
    float hy = height * 0.5f;
    // Side: angle grows clockwise seen from above (+y) so quads wind clockwise from outside.
    for (int i = 0; i <= segments; ++i) {
        // The column at t = 1 lies on the one at t = 0 but has its own u, so the texture does not
        // run backwards across the last segment.
        float t = static_cast<float>(i) / segments;
        float a = t * 2 * Mathf::PI;
        Vector3 n{std::sin(a), 0, std::cos(a)};
        v.push_back({n * radius + Vector3(0, -hy, 0), n, {t, 0}});
        v.push_back({n * radius + Vector3(0, hy, 0), n, {t, 1}});
    }
    for (int i = 0; i < segments; ++i) {
        // Columns are stored as bottom, top pairs: b and b + 1 are this column, b + 2 and b + 3
        // the next.
        uint32_t b = static_cast<uint32_t>(i * 2);
        for (uint32_t k : {0u, 3u, 1u, 0u, 2u, 3u}) idx.push_back(b + k);
    }
    // The caps bring their own rim vertices, as their normals point along y and the side's point
    // outwards.
    AddDisc(*m, radius, -hy, false, segments);
    AddDisc(*m, radius, hy, true, segments);
    return m;
}

// Stacks rings from the bottom pole to the top one. Each pole is a full row of vertices at
// practically one point, with a different u for each, so one triangle of each quad touching a pole
// has next to no area.
std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto& v = m->Vertices();
    auto& idx = m->Indices();
    for (int r = 0; r <= rings; ++r) {
        float vt = static_cast<float>(r) / rings;
        float phi = vt * Mathf::PI;  // 0 at the bottom
        float y = -std::cos(phi), ring = std::sin(phi);
        for (int s = 0; s <= segments; ++s) {
            float ut = static_cast<float>(s) / segments;
            float a = ut * 2 * Mathf::PI;
            Vector3 n{std::sin(a) * ring, y, std::cos(a) * ring};
            v.push_back({n * radius, n, {ut, vt}});
        }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // With 4 segments a row is 5 vertices; ring 1, segment 2 starts at 7 and gives 7 13 12
            // and 7 8 13.
            uint32_t b = r * row + s;
            idx.insert(idx.end(), {b, b + row + 1, b + row, b, b + 1, b + row + 1});
        }
    }
    return m;
}

// Centred on the origin and facing up. Neighbouring cells share vertices, since the normal is the
// same everywhere, and the texture spans the whole plane once.
std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int cellsX, int cellsZ) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    auto& v = m->Vertices();
    auto& idx = m->Indices();
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            float u = static_cast<float>(x) / cellsX, t = static_cast<float>(z) / cellsZ;
            v.push_back({{(u - 0.5f) * width, 0, (t - 0.5f) * depth}, {0, 1, 0}, {u, t}});
        }
    }
    uint32_t row = static_cast<uint32_t>(cellsX + 1);
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            // With cellsX = 2 a row is 3 vertices; the cell at x = 1, z = 1 gives 4 7 8 and 4 8 5.
            uint32_t b = z * row + x;
            idx.insert(idx.end(), {b, b + row, b + row + 1, b, b + row + 1, b + 1});
        }
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    float hx = width * 0.5f, hy = height * 0.5f;
    AddQuad(*m, {-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}, {0, 0, -1});
    return m;
}

std::shared_ptr<Mesh> Mesh::Ribbon(const std::vector<Vector3>& path, float width, const Vector3& up) {
    auto m = std::make_shared<Mesh>();
    m->name = "Ribbon";
    // A single point has no direction, so the mesh stays empty.
    if (path.size() < 2) return m;
    auto& v = m->Vertices();
    auto& idx = m->Indices();
    Vector3 n = Vec::Normalized(up);
    float along = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // The end points take the direction of their one segment; inner points take the line
        // between their two neighbours, which turns the edge gradually through a bend.
        Vector3 dir = i + 1 < path.size() ? path[i + 1] - path[i] : path[i] - path[i - 1];
        if (i > 0 && i + 1 < path.size()) dir = path[i + 1] - path[i - 1];
        Vector3 side = Vec::Normalized(glm::cross(n, dir));  // right of the direction, left-handed
        // The cross product vanishes where points repeat or the path runs along up; a fixed side
        // keeps the ribbon's width there.
        if (side == Vector3(0)) side = kVectorRight;
        // Texture v is the distance travelled, not a 0 to 1 share: points at z = 0, 2 and 5 get v
        // = 0, 2 and 5, so the pattern does not stretch with the path's length.
        if (i > 0) along += glm::length(path[i] - path[i - 1]);
        v.push_back({path[i] - side * (width * 0.5f), n, {0, along}});
        v.push_back({path[i] + side * (width * 0.5f), n, {1, along}});
    }
    for (uint32_t i = 0; i + 1 < path.size(); ++i) {
        uint32_t b = i * 2;
        idx.insert(idx.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
    }
    return m;
}

}  // namespace engine

namespace engine {

namespace {

// One point of a surface of revolution about y: its radius and height, and the outward normal
// of the surface there in the (radial, up) plane.
struct LathePoint {
    float radius, y;
    float normalRadial, normalUp;
};

// Revolves the profile (bottom to top) about y. Points with the same position but different
// normals make a sharp edge.
void AddLathe(Mesh& m, const LathePoint* profile, size_t count, int segments) {
    auto& v = m.Vertices();
    auto& idx = m.Indices();
    const uint32_t first = static_cast<uint32_t>(v.size());
    // Each profile point becomes a row of segments + 1 vertices. The profile needs at least two
    // points, because v divides by count - 1.
    for (size_t j = 0; j < count; ++j) {
        const LathePoint& p = profile[j];
        for (int i = 0; i <= segments; ++i) {
            float t = static_cast<float>(i) / segments;
            float a = t * 2 * Mathf::PI;
            Vector3 radial{std::sin(a), 0, std::cos(a)};
            Vector3 n = Vec::Normalized(radial * p.normalRadial + Vector3(0, p.normalUp, 0));
            v.push_back({radial * p.radius + Vector3(0, p.y, 0), n, {t, static_cast<float>(j) / (count - 1)}});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (size_t j = 0; j + 1 < count; ++j) {
        // Exact comparison: the two points of a sharp edge must have identical radius and height,
        // or a sliver of triangles appears between them.
        if (profile[j].radius == profile[j + 1].radius && profile[j].y == profile[j + 1].y) continue;  // an edge
        for (int i = 0; i < segments; ++i) {
            uint32_t lower = first + static_cast<uint32_t>(j) * row + i, upper = lower + row;
            idx.insert(idx.end(), {lower, upper + 1, upper, lower, lower + 1, upper + 1});
        }
    }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Cone(float bottomRadius, float topRadius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cone";
    segments = std::max(3, segments);
    bottomRadius = std::max(0.f, bottomRadius);
    topRadius = std::max(0.f, topRadius);
    float hy = height * 0.5f;
    // The side's normal leans up as the cone narrows upwards.
    Vector2 n = Vec::Normalized(Vector2(height, bottomRadius - topRadius));
    const LathePoint side[] = {{bottomRadius, -hy, n.x, n.y}, {topRadius, hy, n.x, n.y}};
    AddLathe(*m, side, 2, segments);
    // An end with zero radius is a point and gets no disc.
    if (bottomRadius > 0) AddDisc(*m, bottomRadius, -hy, false, segments);
    if (topRadius > 0) AddDisc(*m, topRadius, hy, true, segments);
    return m;
}

std::shared_ptr<Mesh> Mesh::RoundedCylinder(float radius, float height, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "RoundedCylinder";
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    radius = std::max(0.f, radius);
    float hy = height * 0.5f;
    // The dome is as tall as the radius unless the whole height is less. Radius 1 and height 3
    // leave a straight wall from -1.5 to 0.5 under a dome of 1; radius 2 and height 1 give a dome
    // over the full height, and AddLathe skips the wall of no length.
    float dome = std::min(radius, std::max(0.f, height));
    float shoulder = hy - dome;
    std::vector<LathePoint> profile;
    profile.reserve(static_cast<size_t>(rings) + 3);
    profile.push_back({radius, -hy, 1, 0});
    // The dome is the quarter ellipse from the shoulder up to the top (a quarter circle when
    // the height allows it).
    for (int r = 0; r <= rings; ++r) {
        float phi = static_cast<float>(r) / rings * Mathf::PI * 0.5f;
        float c = std::cos(phi), s = std::sin(phi);
        // An ellipse's normal is not its radius direction: the two half axes swap places as
        // factors. At 45 degrees with radius 2 and dome 1 it is about (0.45, 0.89).
        Vector2 n = Vec::Normalized(Vector2(c * dome, s * radius));
        profile.push_back({radius * c, shoulder + dome * s, n.x, n.y});
    }
    AddLathe(*m, profile.data(), profile.size(), segments);
    // Just the bottom needs a disc, as the dome closes to a point at the top.
    AddDisc(*m, radius, -hy, false, segments);
    return m;
}

}  // namespace engine
