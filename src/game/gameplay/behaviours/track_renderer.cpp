#include "src/game/gameplay/behaviours/track_renderer.h"

#include <algorithm>
#include <cmath>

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
    engine::SplineSample prev = spline.EvaluateAtDistance(from);
    for (float d = from; d < to - 1e-4f;) {
        const float next = std::min(to, d + step);
        engine::SplineSample s = spline.EvaluateAtDistance(next);
        auto at = [lift](const engine::SplineSample& sample, float offset) {
            return sample.position + sample.right * offset + sample.up * lift;
        };
        AddQuad(mesh, at(prev, a), at(s, a), at(s, b), at(prev, b), color);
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
    AddQuad(*ground, {x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, engine::Color::White());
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
    }
}

}  // namespace crayon
