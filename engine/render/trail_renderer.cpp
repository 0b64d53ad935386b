/*
 * Records the path of a moving object as points, oldest first, each stamped with the trail's own
 * clock. LateUpdate advances the clock, drops expired points and then, while emitting, adds one if
 * the object has moved far enough. Disabling only takes the trail off the RenderWorld list; its
 * points stay.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render_world.h"

namespace engine {

TrailRenderer::TrailRenderer() { _points.reserve(64); }

void TrailRenderer::Fields(FieldVisitor& visitor) {
    visitor.Visit("time", time);
    visitor.Visit("startWidth", startWidth);
    visitor.Visit("endWidth", endWidth);
    visitor.Visit("startColor", startColor);
    visitor.Visit("endColor", endColor);
    visitor.Visit("minVertexDistance", minVertexDistance);
    visitor.Visit("emitting", emitting);
    visitor.Visit("alignment", alignment);
    // A material given in code is not the asset any more.
    if (_materialAsset.Get() != material.get()) _materialAsset.Reset();
    visitor.Visit("material", _materialAsset);
    // With no asset set, a material given in code is kept.
    if (_materialAsset.IsSet()) material = _materialAsset.Shared();
    visitor.Visit("maxPoints", maxPoints);
}

void TrailRenderer::LateUpdate() {
    // The clock also runs while not emitting, so the points left behind still expire.
    _clock += Time::DeltaTime();
    // Drop expired points from the tail (oldest first).
    size_t expired = 0;
    while (expired < _points.size() && _clock - _points[expired].birth >= time) ++expired;
    // Points are appended with a clock that moves forward, so the expired ones sit together at the
    // front.
    if (expired) _points.erase(_points.begin(), _points.begin() + static_cast<std::ptrdiff_t>(expired));
    if (!emitting) return;
    const Transform& t = GetTransform();
    Point head{t.GetPosition(), t.Up(), _clock};
    // Distance is measured from the last stored point, not the last frame: at 0.04 a frame and a
    // minimum of 0.1, each third frame adds a point.
    if (_points.empty() || glm::length(head.position - _points.back().position) >= minVertexDistance) {
        // The empty test protects the erase when maxPoints is 0 or less; one point is still kept
        // then.
        if (static_cast<int>(_points.size()) >= maxPoints && !_points.empty()) _points.erase(_points.begin());
        _points.push_back(head);
    }
}

// Ignores emitting and minVertexDistance, but still gives up the oldest point when the trail is
// full.
void TrailRenderer::AddPoint(const Vector3& position) {
    if (static_cast<int>(_points.size()) >= maxPoints && !_points.empty()) _points.erase(_points.begin());
    _points.push_back({position, GetTransform().Up(), _clock});
}

void TrailRenderer::OnEnable() {
    RenderWorld::Add(RenderWorld::Instance().trails, this);
    // Room for the longest trail now, while its content loads, rather than as it grows in play.
    _points.reserve(static_cast<size_t>(std::clamp(maxPoints, 0, 4096)));
}
void TrailRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().trails, this); }
void TrailRenderer::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().trails, this); }

}  // namespace engine
