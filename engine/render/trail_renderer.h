#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/render/material.h"

namespace engine {

enum class TrailAlignment : uint8_t {
    View,        // the strip turns to face the camera
    TransformUp, // the strip lies flat, facing the emitter's up (ground trails)
};

// A strip left behind a moving object. While emitting it adds a point whenever the object has
// moved minVertexDistance; every point lives `time` seconds. Width and colour run from the head
// (start) to the tail (end). A Rainbow material colours the strip by time and height.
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
    void Clear() { _points.clear(); }
    // Adds a point now (born at this moment, facing the object's up): a trail that takes over
    // from another starts where that one ended.
    void AddPoint(const Vector3& position);

    struct Point {
        Vector3 position;
        Vector3 up;
        float birth;  // trail clock
    };
    int PositionCount() const { return static_cast<int>(_points.size()); }
    // Oldest first.
    const std::vector<Point>& Points() const { return _points; }
    float Clock() const { return _clock; }

    void LateUpdate() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::vector<Point> _points;
    float _clock = 0;
    AssetRef<Material> _materialAsset;  // the asset `material` came from, if it did
};

}  // namespace engine
