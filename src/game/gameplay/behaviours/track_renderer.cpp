#include "src/game/gameplay/behaviours/track_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/content_check.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/spline/spline.h"

namespace crayon {

void TrackRenderer::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_width", _width);
    visitor.Visit("_edgeWidth", _edgeWidth);
    visitor.Visit("_stripeSpacing", _stripeSpacing);
    visitor.Visit("_stripeLength", _stripeLength);
    visitor.Visit("_groundMargin", _groundMargin);
    visitor.Visit("_groundTile", _groundTile);
    visitor.Visit("_trackColor", _trackColor);
    visitor.Visit("_stripeColor", _stripeColor);
    visitor.Visit("_edgeColor", _edgeColor);
    visitor.Visit("_groundColor", _groundColor);
    visitor.Visit("_groundTileColor", _groundTileColor);
}

void TrackRenderer::CheckContent(engine::ContentCheck& check) const {
    check.Within("_width", _width, 0.1, 100);
    check.Within("_edgeWidth", _edgeWidth, 0, 10);
    check.Within("_stripeSpacing", _stripeSpacing, 0.1, 1000);
    if (check.Positive("_stripeLength", _stripeLength) && _stripeLength >= _stripeSpacing)
        check.Fail("_stripeLength", "must be shorter than _stripeSpacing (" +
                                        engine::ContentCheck::Text(_stripeSpacing) + "), found " +
                                        engine::ContentCheck::Text(_stripeLength));
    check.Within("_groundMargin", _groundMargin, 0, 1000);
    check.Within("_groundTile", _groundTile, 0.5, 1000);
}

void TrackRenderer::Awake() { Build(); }

engine::GameObject& TrackRenderer::Part(const char* name) {
    if (engine::Transform* existing = GetTransform().Find(name)) return existing->GetGameObject();
    engine::GameObject& object = GetGameObject().GetScene().CreateGameObject(name, &GetTransform());
    return object;
}

void TrackRenderer::AddQuad(engine::Mesh& mesh, const engine::Vector3& p0, const engine::Vector3& p1,
                            const engine::Vector3& p2, const engine::Vector3& p3, const engine::Color& color) {
    // p0 p1 along one side, p3 p2 along the other; faces up (clockwise seen from above).
    auto& v = mesh.Vertices();
    auto& idx = mesh.Indices();
    const uint32_t base = static_cast<uint32_t>(v.size());
    engine::Vector3 n = glm::normalize(glm::cross(p1 - p0, p3 - p0));
    if (n.y < 0) n = -n;
    const engine::VertexColor c = engine::VertexColor::From(color);
    v.push_back({p0, n, {0, 0}, c});
    v.push_back({p1, n, {0, 1}, c});
    v.push_back({p2, n, {1, 1}, c});
    v.push_back({p3, n, {1, 0}, c});
    // Wound to face up whichever way the spline runs: the camera only ever sees the top.
    if (glm::cross(p1 - p0, p2 - p0).y >= 0)
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void TrackRenderer::AddStrip(engine::Mesh& mesh, const engine::Spline& spline, float a, float b, float lift, float from,
                             float to, float step, const engine::Color& color) {
    if (to <= from) return;
    // A headless game draws nothing: the track's mesh stays empty, as no one reads it.
    const engine::Application* app = engine::Application::Current();
    if (app && app->Config().mode == engine::AppMode::Headless) return;
    auto at = [lift](const engine::SplineSample& sample, float offset) {
        return sample.position + sample.right * offset + sample.up * lift;
    };
    // Where the strip runs straight, steps run together into one quad (up to kMaxMerge of
    // them), as long as every corner left out lies within kStraight of the longer quad's sides:
    // the rasteriser pays for every triangle it meets, and the track's straights are most of
    // its triangles. The corners kept are those of the fine steps, so the edges stay where
    // they were to a twentieth of a millimetre.
    constexpr float kStraight = 5e-5f;
    constexpr int kMaxMerge = 8;
    // How far a point lies from the segment p..q.
    auto off = [](const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& x) {
        const engine::Vector3 pq = q - p;
        const float t = std::clamp(glm::dot(x - p, pq) / std::max(1e-12f, glm::dot(pq, pq)), 0.0f, 1.0f);
        return glm::length(p + pq * t - x);
    };
    engine::SplineSample prev = spline.EvaluateAtDistance(from);
    engine::SplineSample ahead[kMaxMerge];
    for (float d = from; d < to - 1e-4f;) {
        float next = std::min(to, d + step);
        ahead[0] = spline.EvaluateAtDistance(next);
        int used = 1;
        while (used < kMaxMerge && next < to - 1e-4f) {
            const float further = std::min(to, next + step);
            ahead[used] = spline.EvaluateAtDistance(further);
            bool straight = true;
            for (int i = 0; i < used && straight; ++i)
                for (float o : {a, b})
                    if (off(at(prev, o), at(ahead[used], o), at(ahead[i], o)) > kStraight) straight = false;
            if (!straight) break;
            next = further;
            ++used;
        }
        const engine::SplineSample& s = ahead[used - 1];
        AddQuad(mesh, at(prev, a), at(s, a), at(s, b), at(prev, b), color);
        prev = s;
        d = next;
    }
}

void TrackRenderer::BuildGround(engine::Mesh& mesh, const engine::Spline& spline, float x0, float x1, float z0,
                                float z1, float y) const {
    // The ground is cut in rows across the track's direction (z). In a row where the track lies
    // flat on the ground, the middle of its band is left out, so that those pixels are not
    // rasterised twice (the band hides them anyway). Every row is made of three quads whose
    // corners sit on the row's two edges, and a corner is shared by both rows it touches, so no
    // vertex lies on another triangle's edge and nothing can crack between them.
    constexpr float kRow = 4.0f;
    const float half = _width * 0.5f;
    // The hole's half-width; its edges may stray a little from the band's middle line between
    // two rows (kStray), and what lies beyond the band's sides and around its ends stays, so
    // the band covers the hole seen from any height the camera has.
    const float holeHalf = half - 1.0f;
    constexpr float kStray = 0.2f;
    const float length = spline.Length();

    // The band's middle line, finely sampled; where it does not run flat and low on the ground
    // (at most 15 cm above it), steadily forward (+z) and well away from its ends, no row is cut.
    struct Point {
        float x, z;
        bool flat;
    };
    std::vector<Point> line;
    bool forward = true;
    constexpr float kSampleStep = 0.25f;
    for (float d = 0; d <= length; d += kSampleStep) {
        const engine::SplineSample sample = spline.EvaluateAtDistance(d);
        const bool flat = sample.position.y <= y + 0.15f && sample.up.y > 0.999f && sample.forward.z > 0.5f &&
                          d >= 2.0f && d <= length - 2.0f;
        if (!line.empty() && sample.position.z <= line.back().z) forward = false;
        line.push_back({sample.position.x, sample.position.z, flat});
    }
    // The middle's x where the line crosses z (false: it does not, or not flat there).
    auto middleAt = [&](float z, float& x) {
        auto it = std::lower_bound(line.begin(), line.end(), z, [](const Point& p, float v) { return p.z < v; });
        if (it == line.begin() || it == line.end() || !it->flat || !std::prev(it)->flat) return false;
        const Point& a = *std::prev(it);
        const Point& b = *it;
        x = a.x + (b.x - a.x) * ((z - a.z) / (b.z - a.z));
        return true;
    };

    const int rows = std::max(1, static_cast<int>(std::ceil((z1 - z0) / kRow)));
    // Per row edge: the hole's left and right x, or the row split in thirds where there is none.
    std::vector<float> left(rows + 1), right(rows + 1);
    std::vector<uint8_t> onTrack(rows + 1);
    for (int k = 0; k <= rows; ++k) {
        const float z = std::min(z1, z0 + k * kRow);
        float x = 0;
        onTrack[k] = forward && middleAt(z, x);
        left[k] = onTrack[k] ? x - holeHalf : x0 + (x1 - x0) / 3;
        right[k] = onTrack[k] ? x + holeHalf : x0 + (x1 - x0) * 2 / 3;
    }
    // Which rows are cut: the hole's edges between the row's two edges stay inside the band.
    std::vector<uint8_t> cut(rows);
    for (int k = 0; k < rows; ++k) {
        cut[k] = onTrack[k] && onTrack[k + 1];
        const float zLo = z0 + k * kRow, zHi = std::min(z1, zLo + kRow);
        for (size_t i = 0; cut[k] && i < line.size(); ++i) {
            const Point& p = line[i];
            if (p.z < zLo - 0.5f || p.z > zHi + 0.5f) continue;
            if (!p.flat) cut[k] = false;
            if (p.z < zLo || p.z > zHi) continue;
            const float t = (p.z - zLo) / (zHi - zLo);
            const float l = left[k] + (left[k + 1] - left[k]) * t, r = right[k] + (right[k + 1] - right[k]) * t;
            if (l < p.x - holeHalf - kStray || r > p.x + holeHalf + kStray) cut[k] = false;
        }
    }
    // Rows that are not cut run together into one (each piece of ground the rasteriser meets
    // costs it, across every tile it spans), so only the edges of cut rows are kept.
    auto& v = mesh.Vertices();
    auto& idx = mesh.Indices();
    const engine::VertexColor white = engine::VertexColor::From(engine::Color::White());
    // Corners a, b on one row edge and c, d above them on the next, wound to face up.
    auto quad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) { idx.insert(idx.end(), {a, c, d, a, d, b}); };
    int previous = -1;
    for (int k = 0; k <= rows; ++k) {
        if (k > 0 && k < rows && !cut[k - 1] && !cut[k]) continue;
        const float z = std::min(z1, z0 + k * kRow);
        const uint32_t base = static_cast<uint32_t>(v.size());
        for (float x : {x0, left[k], right[k], x1}) v.push_back({{x, y, z}, {0, 1, 0}, {0, 0}, white});
        if (previous >= 0) {
            const uint32_t lo = base - 4, hi = base;
            quad(lo, lo + 1, hi, hi + 1);
            if (!cut[previous]) quad(lo + 1, lo + 2, hi + 1, hi + 2);
            quad(lo + 2, lo + 3, hi + 2, hi + 3);
        }
        previous = k;
    }
}

void TrackRenderer::Build() {
    engine::Spline* spline = GetGameObject().GetComponent<engine::Spline>();
    if (!spline || spline->PointCount() < 2) return;
    const float length = spline->Length();
    std::string why;
    if (!spline->IsSound(why) || !std::isfinite(length) || length > engine::Spline::kMaxLength) {
        engine::Debug::LogError("TrackRenderer: the track of \"" + GetGameObject().GetName() + "\" is not drawn: " +
                                (why.empty() ? "its length " + std::to_string(length) + " is out of range" : why));
        return;
    }
    const float half = _width * 0.5f;
    const float step = 0.5f;
    // Meshes are built in world space; the part objects sit at the world origin.
    auto place = [](engine::GameObject& object) {
        object.GetTransform().SetPosition({0, 0, 0});
        object.GetTransform().SetRotation(engine::Quaternion(1, 0, 0, 0));
    };

    // The track runs a little beyond both ends so the crayon never leaves it.
    const float from = 0, to = length;
    engine::Color shadowColor = engine::Lerp(_groundColor, engine::Color(0, 0, 0, 1), 0.18f);
    shadowColor.a = 1;

    // One mesh, its parts from the top down (the raised edges, the band, the shadow beside
    // it), so that what lies higher fills the depth buffer first. The stripes are pieces of the
    // band's own surface, so no pixel of the band is drawn twice.
    auto track = std::make_shared<engine::Mesh>();
    track->name = "Track";
    AddStrip(*track, *spline, -half - _edgeWidth, -half + 0.02f, 0.09f, from, to, step, _edgeColor);
    AddStrip(*track, *spline, half - 0.02f, half + _edgeWidth, 0.09f, from, to, step, _edgeColor);
    // The band lies at the stripes' height (they are pieces of it): what shows of it is the
    // same, its sides go under the raised edges.
    constexpr float kBandLift = 0.03f;
    float cursor = from;
    for (float d = _stripeSpacing * 0.5f; _stripeSpacing > 0.05f && d + _stripeLength < length; d += _stripeSpacing) {
        AddStrip(*track, *spline, -half, half, kBandLift, cursor, d, step, _trackColor);
        const float end = d + _stripeLength;
        AddStrip(*track, *spline, -half, -half + _edgeWidth, kBandLift, d, end, step, _trackColor);
        AddStrip(*track, *spline, -half + _edgeWidth, half - _edgeWidth, kBandLift, d, end, step, _stripeColor);
        AddStrip(*track, *spline, half - _edgeWidth, half, kBandLift, d, end, step, _trackColor);
        cursor = end;
    }
    AddStrip(*track, *spline, -half, half, kBandLift, cursor, to, step, _trackColor);
    AddStrip(*track, *spline, -half - _edgeWidth - 0.35f, -half - _edgeWidth, 0.012f, from, to, step, shadowColor);
    AddStrip(*track, *spline, half + _edgeWidth, half + _edgeWidth + 0.35f, 0.012f, from, to, step, shadowColor);

    // Ground: the track's bounds with a margin, at the lowest point of the track.
    engine::Vector3 lo(1e9f), hi(-1e9f);
    for (float d = 0; d <= length; d += 2.0f) {
        engine::Vector3 p = spline->PositionAtDistance(d);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float y = lo.y - 0.01f;
    float tile = std::max(0.5f, _groundTile);
    // A bounded number of squares, however far the track winds: larger squares on a huge field.
    constexpr double kMaxGroundSquares = 250000;
    const double area = static_cast<double>(hi.x - lo.x + 2 * _groundMargin + 2 * tile) *
                        static_cast<double>(hi.z - lo.z + 3 * _groundMargin + 2 * tile);
    if (area / (static_cast<double>(tile) * tile) > kMaxGroundSquares)
        tile = static_cast<float>(std::sqrt(area / kMaxGroundSquares));
    const float x0 = std::floor((lo.x - _groundMargin) / tile) * tile,
                x1 = std::ceil((hi.x + _groundMargin) / tile) * tile;
    const float z0 = std::floor((lo.z - _groundMargin) / tile) * tile,
                z1 = std::ceil((hi.z + _groundMargin * 2) / tile) * tile;
    auto ground = std::make_shared<engine::Mesh>();
    ground->name = "Ground";
    if (s_buildsGround) BuildGround(*ground, *spline, x0, x1, z0, z1, y);
    auto groundMaterial = engine::Material::Create(engine::MaterialShader::Checker, _groundColor, "Ground");
    groundMaterial->checkerColor = _groundTileColor;
    groundMaterial->checkerSize = tile;
    groundMaterial->checkerOrigin = {x0, z0};

    struct PartLayout {
        const char* name;
        std::shared_ptr<engine::Mesh> mesh;
        std::shared_ptr<engine::Material> material;
        int drawOrder;
    };
    // The track lies a few centimetres above the ground, so it is drawn after everything
    // standing on it and before the ground, which it hides where it covers it.
    const PartLayout parts[] = {
        {"Ground", ground, groundMaterial, kGroundOrder},
        {"Track", track, engine::Material::Create(engine::MaterialShader::Lit, engine::Color::White(), "Track"),
         kGroundOrder - 1},
    };
    for (const PartLayout& part : parts) {
        engine::GameObject& object = Part(part.name);
        place(object);
        engine::MeshRenderer* renderer = object.GetComponent<engine::MeshRenderer>();
        if (!renderer) renderer = &object.AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(part.mesh);
        renderer->SetSharedMaterial(part.material);
        renderer->drawOrder = part.drawOrder;
        if (part.mesh == ground) renderer->skyOutline = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
    }
}

}  // namespace crayon
