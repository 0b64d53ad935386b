#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render_world.h"

namespace engine {

namespace {

// Arc steps of a round end: enough for a stroke a few dozen pixels wide to look round.
constexpr int kCapSegments = 8;
// Passes of the 1-2-1 filter over the centre line: a sharp swerve rounds off over a few points.
constexpr int kSmoothingPasses = 3;

}  // namespace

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

void TrailRenderer::Clear() {
    _points.clear();
    _blendLength = 0;
    _squareHead = _squareTail = false;
}

void TrailRenderer::TakeOverFrom(TrailRenderer& previous, float blendLength) {
    previous.emitting = false;
    if (&previous == this) {
        Clear();
        return;
    }
    Clear();
    const size_t count = previous._points.size();
    if (count == 0) return;
    previous._squareHead = true;
    _squareTail = true;
    _blendFrom = previous.startColor;
    _blendLength = std::max(0.f, blendLength);
    _tailDirection = count >= 2
                         ? Vec::Normalized(previous._points[count - 1].position - previous._points[count - 2].position)
                         : Vector3(0);
    Push(previous._points.back().position, GetTransform().Up());
}

void TrailRenderer::Push(const Vector3& position, const Vector3& up) {
    if (static_cast<int>(_points.size()) >= maxPoints && !_points.empty()) _points.erase(_points.begin());
    const float distance =
        _points.empty() ? 0.f : _points.back().distance + glm::length(position - _points.back().position);
    _points.push_back({position, up, _clock, distance});
}

void TrailRenderer::LateUpdate() {
    _clock += Time::DeltaTime();
    // Drop expired points from the tail (oldest first).
    size_t expired = 0;
    while (expired < _points.size() && _clock - _points[expired].birth >= time) ++expired;
    if (expired) _points.erase(_points.begin(), _points.begin() + static_cast<std::ptrdiff_t>(expired));
    if (!emitting) return;
    const Transform& t = GetTransform();
    const Vector3 head = t.GetPosition();
    if (_points.empty() || glm::length(head - _points.back().position) >= minVertexDistance) Push(head, t.Up());
}

void TrailRenderer::AddPoint(const Vector3& position) { Push(position, GetTransform().Up()); }

const TrailRenderer::Ribbon& TrailRenderer::BuildRibbon(const Vector3& viewer, float now) const {
    Ribbon& out = _ribbon;
    out.vertices.clear();
    out.indices.clear();
    const size_t n = _points.size();
    if (n < 2) return out;

    // The centre line, eased so that the kinks of a steered path round off instead of showing
    // as corners along the edges; the two ends stay where they are.
    _centre.resize(n);
    for (size_t i = 0; i < n; ++i) _centre[i] = _points[i].position;
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        Vector3 before = _centre[0];
        for (size_t i = 1; i + 1 < n; ++i) {
            const Vector3 here = _centre[i];
            _centre[i] = (before + 2.f * here + _centre[i + 1]) * 0.25f;
            before = here;
        }
    }

    const Color tint = material ? material->GetColor() : Color::White();
    const bool rainbow = material && material->shader == MaterialShader::Rainbow;
    auto colourAt = [&](size_t i, float age) {
        const Point& p = _points[i];
        Color c = Lerp(startColor, endColor, age) * tint;
        if (rainbow) c = Lerp(startColor, endColor, age) * RainbowColor(*material, now, p.position.y + p.birth);
        if (_blendLength > 0 && p.distance < _blendLength) {
            // The first stretch turns from the colour it took over from into its own.
            const float x = Mathf::Clamp01(p.distance / _blendLength);
            const float f = x * x * (3 - 2 * x);
            const Color from = _blendFrom * tint;
            c = Color(Mathf::Lerp(from.r, c.r, f), Mathf::Lerp(from.g, c.g, f), Mathf::Lerp(from.b, c.b, f), c.a);
        }
        return c;
    };

    Vector3 dir{0, 0, 1}, firstDir{0, 0, 1};
    Vector3 side{1, 0, 0};
    Vector3 prevLeft{0}, prevRight{0};
    float firstHalf = 0, lastHalf = 0;
    const float length = std::max(1e-4f, _points[n - 1].distance - _points[0].distance);
    for (size_t i = 0; i < n; ++i) {
        const Point& p = _points[i];
        const Vector3& c = _centre[i];
        // Each cross-section stands across the line's direction through its neighbours, so
        // neighbouring sections turn together and a bend is one smooth joint.
        Vector3 along = _centre[std::min(i + 1, n - 1)] - _centre[i > 0 ? i - 1 : 0];
        // A stretch going on from another starts across the way that one ended, so the join
        // has no wedge.
        if (i == 0 && _squareTail && glm::length(_tailDirection) > 0) along = _tailDirection;
        if (glm::length(along) > 1e-6f) dir = along / glm::length(along);
        if (i == 0) firstDir = dir;
        const Vector3 normal = alignment == TrailAlignment::View ? viewer - c : p.up;
        const Vector3 across = glm::cross(normal, dir);
        if (glm::length(across) > 1e-6f) side = across / glm::length(across);
        const float age = time > 0 ? Mathf::Clamp01((_clock - p.birth) / time) : 0.f;
        const float half = Mathf::LerpUnclamped(startWidth, endWidth, age) * 0.5f;
        if (i == 0) firstHalf = half;
        lastHalf = half;
        Vector3 left = c - side * half, right = c + side * half;
        if (i > 0) {
            // On the inside of a tight bend an edge would run backwards and fold the strip over
            // itself; it waits where it is instead, and so does a whole cross-section that would
            // still turn a triangle over.
            if (glm::dot(left - prevLeft, dir) < 0) left = prevLeft;
            if (glm::dot(right - prevRight, dir) < 0) right = prevRight;
            auto turn = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
                return glm::dot(glm::cross(b - a, c - a), normal);
            };
            if (turn(prevLeft, left, right) < 0) left = prevLeft;
            if (turn(prevLeft, right, prevRight) < 0) left = prevLeft, right = prevRight;
        }
        const Color colour = colourAt(i, age);
        const float v = (p.distance - _points[0].distance) / length;
        const uint32_t base = static_cast<uint32_t>(out.vertices.size());
        out.vertices.push_back({left, {0, v}, colour});
        out.vertices.push_back({right, {1, v}, colour});
        if (i > 0)
            for (uint32_t k : {0u, 2u, 3u, 0u, 3u, 1u}) out.indices.push_back(base - 2 + k);
        prevLeft = left;
        prevRight = right;
    }

    // Round ends: a half disc beyond the newest point, facing on, and one behind the oldest;
    // where two stretches of one line meet, neither.
    auto cap = [&](uint32_t leftIndex, uint32_t rightIndex, const Vector3& centre, const Vector3& forward, float half,
                   float v, bool head) {
        const Vertex& l = out.vertices[leftIndex];
        const Vertex& r = out.vertices[rightIndex];
        const Vector3 toRight =
            glm::length(r.position - l.position) > 1e-6f ? glm::normalize(r.position - l.position) : side;
        const uint32_t middle = static_cast<uint32_t>(out.vertices.size());
        out.vertices.push_back({centre, {0.5f, v}, l.color});
        uint32_t previous = leftIndex;
        for (int k = 1; k <= kCapSegments; ++k) {
            uint32_t next = rightIndex;
            if (k < kCapSegments) {
                const float a = Mathf::PI * static_cast<float>(k) / kCapSegments;
                const Vector3 at = centre + (-toRight * std::cos(a) + forward * std::sin(a)) * half;
                next = static_cast<uint32_t>(out.vertices.size());
                out.vertices.push_back({at, {0.5f, v}, l.color});
            }
            // The same turning sense as the strip's own triangles.
            out.indices.push_back(middle);
            out.indices.push_back(head ? previous : next);
            out.indices.push_back(head ? next : previous);
            previous = next;
        }
    };
    const uint32_t last = static_cast<uint32_t>(2 * (n - 1));
    if (!_squareHead) cap(last, last + 1, _centre[n - 1], dir, lastHalf, 1.f, true);
    if (!_squareTail) cap(0, 1, _centre[0], -firstDir, firstHalf, 0.f, false);
    return out;
}

void TrailRenderer::OnEnable() {
    RenderWorld::Add(RenderWorld::Instance().trails, this);
    // Room for the longest trail now, while its content loads, rather than as it grows in play.
    const size_t most = static_cast<size_t>(std::clamp(maxPoints, 0, 4096));
    _points.reserve(most);
    _centre.reserve(most);
    _ribbon.vertices.reserve(2 * most + 2 * (kCapSegments + 1));
    _ribbon.indices.reserve(6 * most + 6 * kCapSegments);
}
void TrailRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().trails, this); }
void TrailRenderer::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().trails, this); }

}  // namespace engine
