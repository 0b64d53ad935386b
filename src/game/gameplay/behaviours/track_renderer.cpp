#include "src/game/gameplay/behaviours/track_renderer.h"

#include <algorithm>
#include <cmath>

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
        check.Fail("_stripeLength", "must be shorter than _stripeSpacing (" + engine::ContentCheck::Text(_stripeSpacing) +
                                        "), found " + engine::ContentCheck::Text(_stripeLength));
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
                            const engine::Vector3& p2, const engine::Vector3& p3) {
    // p0 p1 along one side, p3 p2 along the other; faces up (clockwise seen from above).
    auto& v = mesh.Vertices();
    auto& idx = mesh.Indices();
    const uint32_t base = static_cast<uint32_t>(v.size());
    engine::Vector3 n = glm::normalize(glm::cross(p1 - p0, p3 - p0));
    if (n.y < 0) n = -n;
    v.push_back({p0, n, {0, 0}});
    v.push_back({p1, n, {0, 1}});
    v.push_back({p2, n, {1, 1}});
    v.push_back({p3, n, {1, 0}});
    // Wound to face up whichever way the spline runs: the camera only ever sees the top.
    if (glm::cross(p1 - p0, p2 - p0).y >= 0) idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void TrackRenderer::AddStrip(engine::Mesh& mesh, const engine::Spline& spline, float a, float b, float lift,
                             float from, float to, float step) {
    if (to <= from) return;
    engine::SplineSample prev = spline.EvaluateAtDistance(from);
    for (float d = from; d < to - 1e-4f;) {
        const float next = std::min(to, d + step);
        engine::SplineSample s = spline.EvaluateAtDistance(next);
        auto at = [lift](const engine::SplineSample& sample, float offset) {
            return sample.position + sample.right * offset + sample.up * lift;
        };
        AddQuad(mesh, at(prev, a), at(s, a), at(s, b), at(prev, b));
        prev = s;
        d = next;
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

    auto band = std::make_shared<engine::Mesh>();
    band->name = "TrackBand";
    AddStrip(*band, *spline, -half, half, 0.02f, from, to, step);
    auto stripes = std::make_shared<engine::Mesh>();
    stripes->name = "TrackStripes";
    for (float d = _stripeSpacing * 0.5f; _stripeSpacing > 0.05f && d + _stripeLength < length; d += _stripeSpacing)
        AddStrip(*stripes, *spline, -half + _edgeWidth, half - _edgeWidth, 0.03f, d, d + _stripeLength, _stripeLength);
    auto edges = std::make_shared<engine::Mesh>();
    edges->name = "TrackEdges";
    AddStrip(*edges, *spline, -half - _edgeWidth, -half + 0.02f, 0.09f, from, to, step);
    AddStrip(*edges, *spline, half - 0.02f, half + _edgeWidth, 0.09f, from, to, step);
    auto shadow = std::make_shared<engine::Mesh>();
    shadow->name = "TrackShadow";
    AddStrip(*shadow, *spline, -half - _edgeWidth - 0.35f, -half - _edgeWidth, 0.012f, from, to, step);
    AddStrip(*shadow, *spline, half + _edgeWidth, half + _edgeWidth + 0.35f, 0.012f, from, to, step);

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
    const float x0 = std::floor((lo.x - _groundMargin) / tile) * tile, x1 = std::ceil((hi.x + _groundMargin) / tile) * tile;
    const float z0 = std::floor((lo.z - _groundMargin) / tile) * tile, z1 = std::ceil((hi.z + _groundMargin * 2) / tile) * tile;
    // The checker's squares of both colours side by side, so that every pixel of the ground is
    // drawn once (a plain ground under the other colour's squares would be drawn twice).
    auto ground = std::make_shared<engine::Mesh>();
    ground->name = "Ground";
    auto tiles = std::make_shared<engine::Mesh>();
    tiles->name = "GroundTiles";
    int row = 0;
    for (float z = z0; z < z1; z += tile, ++row) {
        int col = 0;
        for (float x = x0; x < x1; x += tile, ++col)
            AddQuad(((row + col) & 1) == 0 ? *ground : *tiles, {x, y, z}, {x, y, z + tile}, {x + tile, y, z + tile}, {x + tile, y, z});
    }

    struct PartSpec {
        const char* name;
        std::shared_ptr<engine::Mesh> mesh;
        engine::Color color;
        int drawOrder;
    };
    engine::Color shadowColor = engine::Lerp(_groundColor, engine::Color(0, 0, 0, 1), 0.18f);
    shadowColor.a = 1;
    // The layers lie a few centimetres apart, so they are drawn after everything standing on
    // the track and from the top layer down: each hides what it covers of the layers below
    // before those are shaded.
    const PartSpec parts[] = {
        {"Ground", ground, _groundColor, kGroundOrder},      {"GroundTiles", tiles, _groundTileColor, kGroundOrder},
        {"TrackShadow", shadow, shadowColor, kGroundOrder - 1}, {"TrackBand", band, _trackColor, kGroundOrder - 2},
        {"TrackStripes", stripes, _stripeColor, kGroundOrder - 3}, {"TrackEdges", edges, _edgeColor, kGroundOrder - 4},
    };
    for (const PartSpec& spec : parts) {
        engine::GameObject& object = Part(spec.name);
        place(object);
        engine::MeshRenderer* renderer = object.GetComponent<engine::MeshRenderer>();
        if (!renderer) renderer = &object.AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(spec.mesh);
        renderer->SetSharedMaterial(engine::Material::Create(engine::MaterialShader::Lit, spec.color, spec.name));
        renderer->drawOrder = spec.drawOrder;
    }
}

}  // namespace crayon
