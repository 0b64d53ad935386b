#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/render/material.h"

namespace engine {

enum class TrailAlignment : uint8_t {
    View,         // the strip turns to face the camera
    TransformUp,  // the strip lies flat, facing the emitter's up (ground trails)
};

// A strip left behind a moving object. While emitting it adds a point whenever the object has
// moved minVertexDistance; every point lives `time` seconds. Width and colour run from the head
// (start) to the tail (end). A Rainbow material colours the strip by time and height. It is
// drawn as one ribbon: cross-sections turn with the line, bends are joined without folds and
// both ends are round.
class TrailRenderer : public Behaviour {
public:
    TrailRenderer();
    std::string_view TypeName() const override { return "TrailRenderer"; }
    // "material" is a Material asset path.
    void Fields(FieldVisitor& visitor) override;

    float time = 1;
    float startWidth = 0.3f;
    float endWidth = 0;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0);
    float minVertexDistance = 0.1f;
    bool emitting = true;
    TrailAlignment alignment = TrailAlignment::View;
    std::shared_ptr<Material> material;  // null: unlit vertex colours
    int maxPoints = 512;

    void SetEmitting(bool on) { emitting = on; }
    bool IsEmitting() const { return emitting; }
    // Forgets the points and any blend.
    void Clear();
    // Adds a point now (born at this moment, facing the object's up): a trail that takes over
    // from another starts where that one ended.
    void AddPoint(const Vector3& position);
    // Goes on from where `previous` ends, as the next stretch of one line: `previous` stops
    // emitting, this trail starts at its newest point, the two meet square (the join lies
    // flat, no round ends over each other) and the first `blendLength` units turn from
    // previous's colour into this trail's own. Until the next Clear.
    void TakeOverFrom(TrailRenderer& previous, float blendLength);

    struct Point {
        Vector3 position;
        Vector3 up;
        float birth;     // trail clock
        float distance;  // along the line since it was cleared
    };
    int PositionCount() const { return static_cast<int>(_points.size()); }
    // Oldest first.
    const std::vector<Point>& Points() const { return _points; }
    float Clock() const { return _clock; }

    struct Vertex {
        Vector3 position;
        Vector2 uv;
        Color color;
    };
    struct Ribbon {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;  // triangles, all turning the same way about the normal
    };
    // The strip's triangles, built into buffers the trail keeps. A View-aligned strip faces
    // `viewer`; `time` is the game time that Rainbow colours follow.
    const Ribbon& BuildRibbon(const Vector3& viewer, float time) const;

    void LateUpdate() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Push(const Vector3& position, const Vector3& up);

    std::vector<Point> _points;
    float _clock = 0;
    Color _blendFrom = Color::White();
    float _blendLength = 0;
    bool _squareHead = false;   // another trail went on from the newest point
    bool _squareTail = false;   // this trail went on from another; its start meets that one's end
    Vector3 _tailDirection{0};  // the way the other trail was going at the join
    mutable std::vector<Vector3> _centre;
    mutable Ribbon _ribbon;
    AssetRef<Material> _materialAsset;  // the asset `material` came from, if it did
};

}  // namespace engine
