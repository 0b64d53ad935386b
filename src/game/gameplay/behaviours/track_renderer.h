#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/render/mesh.h"
#include "engine/spline/spline.h"

namespace crayon {

// Draws the level's track from the spline on its object: a lighter band with faint stripes
// across it (so speed reads), raised white edges with a soft shadow, and the ground around it
// in a calm colour with a subtle checker. Built once when the level wakes; nothing per frame.
// The track is one mesh whose parts are vertex colours and never overlap but for the edges'
// seams; the ground is one quad whose checker the shader works out from world coordinates.
class TrackRenderer : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "TrackRenderer"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    float _width = 5.6f;  // full width of the band
    float _edgeWidth = 0.28f;
    float _stripeSpacing = 3.0f;  // distance between stripe starts
    float _stripeLength = 1.2f;
    float _groundMargin = 30.0f;  // ground beyond the track's bounds
    float _groundTile = 4.0f;     // size of one checker square
    engine::Color _trackColor{0.98f, 0.93f, 0.84f, 1};
    engine::Color _stripeColor{0.94f, 0.87f, 0.76f, 1};
    engine::Color _edgeColor{1, 1, 1, 1};
    engine::Color _groundColor{0.45f, 0.78f, 0.55f, 1};
    engine::Color _groundTileColor{0.42f, 0.74f, 0.52f, 1};

    // The draw order of the ground (MeshRenderer::drawOrder); the track comes just before it.
    static constexpr int kGroundOrder = 100;

    void Awake() override;
    // Builds (or rebuilds) the meshes from the spline now.
    void Build();

    // Whether the ground's mesh is made; a game that draws nothing (headless) turns it off
    // before the first level, as no one reads it there.
    static void SetBuildsGround(bool builds) { s_buildsGround = builds; }

private:
    static inline bool s_buildsGround = true;

    engine::GameObject& Part(const char* name);
    // A strip along the spline between lateral offsets a and b, lifted by `lift`, for the
    // distances [from, to].
    static void AddStrip(engine::Mesh& mesh, const engine::Spline& spline, float a, float b, float lift, float from,
                         float to, float step, const engine::Color& color);
    // The ground over [x0, x1] x [z0, z1] at height y, without the middle of the band where the
    // track lies flat on it.
    void BuildGround(engine::Mesh& mesh, const engine::Spline& spline, float x0, float x1, float z0, float z1,
                     float y) const;
    static void AddQuad(engine::Mesh& mesh, const engine::Vector3& p0, const engine::Vector3& p1,
                        const engine::Vector3& p2, const engine::Vector3& p3, const engine::Color& color);
};

}  // namespace crayon
