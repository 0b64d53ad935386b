#include "engine/spline/spline.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/core/content_check.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace engine {

namespace {

constexpr float kTiny = 1e-6f;

// Removes from hint its part along forward, which must be unit length, and normalizes the rest.
// Hint (0, 1, 0) with forward (0, 0.6, 0.8) leaves (0, 0.64, -0.48), scaled to (0, 0.8, -0.6).
Vector3 MakeUp(const Vector3& hint, const Vector3& forward, const Vector3& fallback) {
    Vector3 up = hint - forward * glm::dot(hint, forward);
    float len = glm::length(up);
    // Nearly parallel to the hint: carry the previous up over so the frame does not flip.
    if (len < 1e-3f) {
        up = fallback - forward * glm::dot(fallback, forward);
        len = glm::length(up);
        if (len < 1e-6f) {
            Vector3 any = std::abs(forward.x) < 0.9f ? kVectorRight : kVectorForward;
            up = glm::normalize(glm::cross(forward, any));
            return up;
        }
    }
    return up / len;
}

}  // namespace

void Spline::Fields(FieldVisitor& visitor) {
    visitor.Visit("_points", _points);
    visitor.Visit("_closed", _closed);
    visitor.Visit("_type", _type);
    visitor.Visit("_upHint", _upHint);
    visitor.Visit("_samplesPerSegment", _samplesPerSegment);
    // A visitor may have written any of them (loading, instantiation, the console); the table
    // is built with the sample count clamped to its range, content is checked against it.
    MarkDirty();
}

float Spline::LocalLength() const {
    const int segments = SegmentCount();
    if (segments == 0) return 0;
    const int samples = std::clamp(_samplesPerSegment, 1, kMaxSamplesPerSegment);
    double length = 0;
    Vector3 previous = LocalPointAt(0);
    for (int k = 1; k <= segments * samples; ++k) {
        Vector3 p = LocalPointAt(static_cast<float>(k) / static_cast<float>(samples));
        length += glm::length(p - previous);
        previous = p;
    }
    return static_cast<float>(length);
}

bool Spline::IsSound(std::string& why) const {
    for (size_t i = 0; i < _points.size(); ++i) {
        const Vector3& p = _points[i];
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) continue;
        why = "point " + std::to_string(i) + " is not finite";
        return false;
    }
    if (PointCount() < 2) {
        why = "a spline needs at least two points, found " + std::to_string(PointCount());
        return false;
    }
    const float length = LocalLength();
    if (!std::isfinite(length)) {
        why = "the spline's length is not finite";
        return false;
    }
    if (!(length > 1e-4f)) {
        why = "the spline has no length (its points coincide)";
        return false;
    }
    return true;
}

void Spline::CheckContent(ContentCheck& check) const {
    check.Within("_type", static_cast<int>(_type), 0, 2);
    check.Within("_samplesPerSegment", _samplesPerSegment, 1, kMaxSamplesPerSegment);
    if (PointCount() > kMaxPoints) {
        check.Fail("_points", std::to_string(PointCount()) + " points, more than the " + std::to_string(kMaxPoints) +
                                  " a spline may have");
        return;
    }
    if (!check.Empty()) return;
    std::string why;
    if (!IsSound(why)) {
        check.Fail("_points", why);
        return;
    }
    const float length = LocalLength();
    if (length > kMaxLength)
        check.Fail("_points", "the spline is " + ContentCheck::Text(length) + " units long, more than the " +
                                  ContentCheck::Text(kMaxLength) + " a spline may be");
}

void Spline::SetPoints(std::vector<Vector3> points) {
    _points = std::move(points);
    MarkDirty();
}

void Spline::SetPoint(int index, const Vector3& localPosition) {
    assert(index >= 0 && index < PointCount() && "Spline::SetPoint: index out of range");
    _points[static_cast<size_t>(index)] = localPosition;
    MarkDirty();
}

void Spline::AddPoint(const Vector3& localPosition) {
    _points.push_back(localPosition);
    MarkDirty();
}

void Spline::SetClosed(bool closed) {
    _closed = closed;
    MarkDirty();
}

void Spline::SetSplineType(SplineType type) {
    _type = type;
    MarkDirty();
}

void Spline::SetUpHint(const Vector3& up) {
    _upHint = up;
    MarkDirty();
}

void Spline::SetSamplesPerSegment(int samples) {
    assert(samples >= 1 && "Spline::SetSamplesPerSegment: at least one sample per segment");
    _samplesPerSegment = std::clamp(samples, 1, kMaxSamplesPerSegment);
    MarkDirty();
}

int Spline::SegmentCount() const {
    int n = PointCount();
    if (n < 2) return 0;
    return _closed ? n : n - 1;
}

Vector3 Spline::ControlPoint(int index) const {
    int n = PointCount();
    // The second % n brings negative indices into range: with 4 points, -1 gives 3.
    if (_closed) return _points[static_cast<size_t>(((index % n) + n) % n)];
    // An open end has no outer neighbour, so one is mirrored through the end point: points at 0
    // and 3 put index -1 at -3. This needs two points; LocalPointAt returns early with fewer.
    if (index < 0) return 2.f * _points[0] - _points[1];
    if (index >= n) return 2.f * _points[static_cast<size_t>(n - 1)] - _points[static_cast<size_t>(n - 2)];
    return _points[static_cast<size_t>(index)];
}

namespace {

// The knot spacing |chord|^alpha of a Barry-Goldman pyramid (alpha 0 is uniform).
float KnotSpan(const Vector3& a, const Vector3& b, float alpha) {
    float d = std::pow(glm::dot(b - a, b - a), alpha * 0.5f);
    return d < 1e-4f ? 1.f : d;  // coincident points: keep the pyramid finite
}

}  // namespace

void Spline::EnsureKnots() const {
    if (!_knotsDirty) return;
    _knotsDirty = false;
    const int segments = SegmentCount();
    _segments.resize(static_cast<size_t>(segments));
    const float alpha = _type == SplineType::Centripetal ? 0.5f : 0.f;
    for (int i = 0; i < segments; ++i) {
        Segment& k = _segments[static_cast<size_t>(i)];
        const Vector3 p0 = ControlPoint(i - 1), p1 = ControlPoint(i), p2 = ControlPoint(i + 1),
                      p3 = ControlPoint(i + 2);
        k.p0 = Lanes{p0.x, p0.y, p0.z, 0};
        k.p1 = Lanes{p1.x, p1.y, p1.z, 0};
        k.p2 = Lanes{p2.x, p2.y, p2.z, 0};
        k.p3 = Lanes{p3.x, p3.y, p3.z, 0};
        k.t1 = 0.f + KnotSpan(p0, p1, alpha);
        k.t2 = k.t1 + KnotSpan(p1, p2, alpha);
        k.t3 = k.t2 + KnotSpan(p2, p3, alpha);
    }
}

Spline::Lanes Spline::LocalLanesAt(float u) const {
    int segments = SegmentCount();
    if (segments == 0) {
        const Vector3 p = _points.empty() ? Vector3(0) : _points[0];
        return Lanes{p.x, p.y, p.z, 0};
    }
    // A parameter that is not a number (from a curve that is not finite) has no segment.
    if (!std::isfinite(u)) u = 0;
    u = Mathf::Clamp(u, 0.f, static_cast<float>(segments));
    int i = std::min(static_cast<int>(std::floor(u)), segments - 1);
    float s = u - static_cast<float>(i);
    EnsureKnots();
    const Segment& k = _segments[static_cast<size_t>(i)];
    const Lanes &p0 = k.p0, &p1 = k.p1, &p2 = k.p2, &p3 = k.p3;
    if (_type == SplineType::Linear) return p1 + (p2 - p1) * s;

    // Barry-Goldman pyramid over knots spaced by |chord|^alpha, kept per segment:
    //   a1 = (t1 - t) / (t1 - t0) p0 + (t - t0) / (t1 - t0) p1
    //   a2 = (t2 - t) / (t2 - t1) p1 + (t - t1) / (t2 - t1) p2
    //   a3 = (t3 - t) / (t3 - t2) p2 + (t - t2) / (t3 - t2) p3
    //   b1 = (t2 - t) / (t2 - t0) a1 + (t - t0) / (t2 - t0) a2
    //   b2 = (t3 - t) / (t3 - t1) a2 + (t - t1) / (t3 - t1) a3
    //   point = (t2 - t) / (t2 - t1) b1 + (t - t1) / (t2 - t1) b2
    // with the twelve weights divided four at a time.
    const float t0 = 0, t1 = k.t1, t2 = k.t2, t3 = k.t3;
    const float t = t1 + (t2 - t1) * s;
    const Lanes w = Lanes{t1 - t, t - t0, t2 - t, t - t1} / Lanes{t1 - t0, t1 - t0, t2 - t1, t2 - t1};
    const Lanes v = Lanes{t3 - t, t - t2, t2 - t, t - t0} / Lanes{t3 - t2, t3 - t2, t2 - t0, t2 - t0};
    const Lanes x = Lanes{t3 - t, t - t1, 0, 0} / Lanes{t3 - t1, t3 - t1, 1, 1};
    const Lanes a1 = w[0] * p0 + w[1] * p1;
    const Lanes a2 = w[2] * p1 + w[3] * p2;
    const Lanes a3 = v[0] * p2 + v[1] * p3;
    const Lanes b1 = v[2] * a1 + v[3] * a2;
    const Lanes b2 = x[0] * a2 + x[1] * a3;
    return w[2] * b1 + w[3] * b2;
}

Vector3 Spline::WorldPointAt(float u) const {
    const Lanes p = LocalLanesAt(u);
    Lanes m0, m1, m2, m3;
    std::memcpy(&m0, &_tableMatrix[0], sizeof m0);
    std::memcpy(&m1, &_tableMatrix[1], sizeof m1);
    std::memcpy(&m2, &_tableMatrix[2], sizeof m2);
    std::memcpy(&m3, &_tableMatrix[3], sizeof m3);
    const Lanes world = (m0 * p[0] + m1 * p[1]) + (m2 * p[2] + m3 * 1.f);
    return Vector3(world[0], world[1], world[2]);
}

void Spline::EnsureTable() const {
    // The same world version means the same matrix: no need to fetch and compare it.
    const Transform& transform = GetTransform();
    const uint64_t version = transform.WorldVersion();
    if (!_dirty && version != 0 && version == _tableWorldVersion) return;
    const glm::mat4& m = transform.LocalToWorldMatrix();
    _tableWorldVersion = transform.WorldVersion();
    if (!_dirty && m == _tableMatrix) return;
    _dirty = false;
    _tableMatrix = m;
    _table.clear();
    _chords.clear();
    _chordBlocks.clear();
    int segments = SegmentCount();
    if (segments == 0) return;
    const int samples = std::clamp(_samplesPerSegment, 1, kMaxSamplesPerSegment);
    size_t count = static_cast<size_t>(segments) * static_cast<size_t>(samples) + 1;
    _table.reserve(count);
    float step = 1.f / static_cast<float>(samples);
    Vector3 prevUp = Vec::Normalized(_upHint);
    if (prevUp == Vector3(0)) prevUp = kVectorUp;
    Vector3 hint = prevUp;
    for (size_t k = 0; k < count; ++k) {
        float u = k + 1 == count ? static_cast<float>(segments) : static_cast<float>(k) * step;
        Vector3 world = Vector3(m * glm::vec4(LocalPointAt(u), 1));
        float distance = k == 0 ? 0.f : _table.back().distance + glm::length(world - _table.back().position);
        _table.push_back(Sample{u, distance, world, Vector3(0)});
    }
    // Ups from the chords around each sample (the tangent direction there).
    for (size_t k = 0; k < count; ++k) {
        const Vector3& a = _table[k > 0 ? k - 1 : k].position;
        const Vector3& b = _table[k + 1 < count ? k + 1 : k].position;
        Vector3 forward = Vec::Normalized(b - a);
        if (forward == Vector3(0)) forward = kVectorForward;
        prevUp = MakeUp(hint, forward, prevUp);
        _table[k].up = prevUp;
    }
    _chords.clear();
    _chords.reserve(count - 1);
    _tableExtent = 0;
    for (size_t k = 0; k < count; ++k) {
        const Vector3& p = _table[k].position;
        _tableExtent = std::max({_tableExtent, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        if (k + 1 == count) break;
        const Vector3& q = _table[k + 1].position;
        _chords.push_back(Chord{(p + q) * 0.5f, glm::length(q - p) * 0.5f});
    }
    _chordBlocks.reserve((_chords.size() + kChordsPerBlock - 1) / kChordsPerBlock);
    for (size_t first = 0; first < _chords.size(); first += kChordsPerBlock) {
        const size_t last = std::min(_chords.size(), first + kChordsPerBlock);
        Vector3 lo = _chords[first].middle, hi = lo;
        for (size_t k = first; k < last; ++k) {
            lo = glm::min(lo, _chords[k].middle);
            hi = glm::max(hi, _chords[k].middle);
        }
        Chord block{(lo + hi) * 0.5f, 0};
        for (size_t k = first; k < last; ++k)
            block.halfLength =
                std::max(block.halfLength, glm::length(_chords[k].middle - block.middle) + _chords[k].halfLength);
        _chordBlocks.push_back(block);
    }
}

float Spline::Length() const {
    if (SegmentCount() == 0) return 0;
    EnsureTable();
    return _table.back().distance;
}

float Spline::NormalizeDistance(float distance) const {
    float length = Length();
    if (length <= 0) return 0;
    if (_closed) {
        // fmod keeps the sign of distance: on a length of 10, -3 stays -3 and then becomes 7,
        // while 23 becomes 3.
        float d = std::fmod(distance, length);
        return d < 0 ? d + length : d;
    }
    return Mathf::Clamp(distance, 0.f, length);
}

float Spline::ParameterAtDistance(float distance, size_t& sampleIndex) const {
    // First sample whose distance exceeds `distance`; the answer lies in the interval before it.
    auto it = std::upper_bound(_table.begin(), _table.end(), distance,
                               [](float d, const Sample& s) { return d < s.distance; });
    size_t hi = static_cast<size_t>(it - _table.begin());
    if (hi == 0) hi = 1;
    if (hi >= _table.size()) hi = _table.size() - 1;
    size_t lo = hi - 1;
    const Sample& a = _table[lo];
    const Sample& b = _table[hi];
    float span = b.distance - a.distance;
    float f = span > kTiny ? Mathf::Clamp01((distance - a.distance) / span) : 0.f;
    sampleIndex = lo;
    float u = a.u + (b.u - a.u) * f;
    if (span <= kTiny || _type == SplineType::Linear) return u;
    // The speed of the parameter changes within a table interval on tight, unevenly spaced
    // bends; a Newton step on the chord from the interval's start evens it out.
    auto world = [&](float v) { return WorldPointAt(v); };
    constexpr float h = 1e-4f;
    for (int i = 0; i < 2; ++i) {
        Vector3 p = world(u);
        float along = glm::length(p - a.position);
        float speed = glm::length(world(std::min(u + h, b.u)) - world(std::max(u - h, a.u))) /
                      (std::min(u + h, b.u) - std::max(u - h, a.u));
        if (speed <= kTiny) break;
        u = Mathf::Clamp(u + (distance - a.distance - along) / speed, a.u, b.u);
    }
    return u;
}

SplineSample Spline::SampleAt(float u, size_t k, float distance) const {
    SplineSample out;
    const glm::mat4& m = _tableMatrix;
    out.position = WorldPointAt(u);
    out.distance = distance;
    float length = _table.back().distance;
    out.percent = length > 0 ? distance / length : 0.f;

    // Tangent by a central difference on the parameter, kept inside the curve's range.
    float segments = static_cast<float>(SegmentCount());
    constexpr float h = 1e-3f;
    float u0 = u - h, u1 = u + h;
    if (!_closed) {
        u0 = std::max(0.f, u0);
        u1 = std::min(segments, u1);
    }
    auto wrapU = [&](float v) { return _closed ? (v < 0 ? v + segments : (v > segments ? v - segments : v)) : v; };
    Vector3 d = Vector3(m * glm::vec4(LocalPointAt(wrapU(u1)) - LocalPointAt(wrapU(u0)), 0));
    Vector3 forward = Vec::Normalized(d);
    if (forward == Vector3(0)) {
        size_t next = std::min(k + 1, _table.size() - 1);
        forward = Vec::Normalized(_table[next].position - _table[k].position);
        if (forward == Vector3(0)) forward = kVectorForward;
    }
    out.forward = forward;

    size_t next = std::min(k + 1, _table.size() - 1);
    const Sample& a = _table[k];
    const Sample& b = _table[next];
    float f = b.u > a.u ? Mathf::Clamp01((u - a.u) / (b.u - a.u)) : 0.f;
    Vector3 up = a.up + (b.up - a.up) * f;
    out.up = MakeUp(up, forward, a.up);
    out.right = glm::normalize(glm::cross(out.up, out.forward));
    out.rotation = Quat::LookRotation(out.forward, out.up);
    return out;
}

SplineSample Spline::EvaluateAtDistance(float distance) const {
    if (SegmentCount() == 0) {
        SplineSample single;
        Vector3 local = _points.empty() ? Vector3(0) : _points[0];
        single.position = GetTransform().TransformPoint(local);
        return single;
    }
    EnsureTable();
    float d = NormalizeDistance(distance);
    size_t k = 0;
    float u = ParameterAtDistance(d, k);
    return SampleAt(u, k, d);
}

Vector3 Spline::PositionAtNormalizedDistance(float d) const {
    size_t k = 0;
    return WorldPointAt(ParameterAtDistance(d, k));
}

SplineSample Spline::EvaluateAtPercent(float percent) const {
    // On a closed spline a percent beyond 1 goes on into the next lap: 1.25 on length 40 is 50,
    // which wraps to 10.
    return EvaluateAtDistance((_closed ? percent : Mathf::Clamp01(percent)) * Length());
}

SplineSample Spline::Project(const Vector3& worldPosition) const {
    if (SegmentCount() == 0) return EvaluateAtDistance(0);
    EnsureTable();
    // Nearest chord of the table, then a golden-section search on the curve around it.
    auto chordD2 = [&](size_t k, float& t) {
        const Sample& a = _table[k];
        const Sample& b = _table[k + 1];
        Vector3 ab = b.position - a.position;
        float len2 = glm::dot(ab, ab);
        t = len2 > kTiny ? Mathf::Clamp01(glm::dot(worldPosition - a.position, ab) / len2) : 0.f;
        Vector3 p = a.position + ab * t;
        return glm::dot(worldPosition - p, worldPosition - p);
    };
    // No point of a chord lies nearer than its middle's distance less half its length (nor of a
    // block of chords than its sphere's centre's distance less its radius): a chord farther
    // than a distance some chord is known to come within, plus a margin well beyond the rounding
    // of the figures (which grows with the coordinates), cannot be the nearest and is passed
    // over. The first bound comes from the chords of the block whose centre lies nearest. The
    // answer is the one a test of every chord in turn gives.
    const float slack = 1e-3f + 1e-5f * (_tableExtent + std::max({std::abs(worldPosition.x), std::abs(worldPosition.y),
                                                                  std::abs(worldPosition.z)}));
    auto farther = [&](const Chord& sphere, float bound) {
        const Vector3 toCentre = worldPosition - sphere.middle;
        const float reach = bound + sphere.halfLength;
        return glm::dot(toCentre, toCentre) > reach * reach;
    };
    float bound = INFINITY;
    {
        size_t nearest = 0;
        float nearestD2 = INFINITY;
        for (size_t i = 0; i < _chordBlocks.size(); ++i) {
            const Vector3 toCentre = worldPosition - _chordBlocks[i].middle;
            const float d2 = glm::dot(toCentre, toCentre);
            if (d2 < nearestD2) {
                nearestD2 = d2;
                nearest = i;
            }
        }
        float t = 0;
        for (size_t k = nearest * kChordsPerBlock; k < std::min(_chords.size(), (nearest + 1) * kChordsPerBlock); ++k)
            bound = std::min(bound, std::sqrt(chordD2(k, t)) + slack);
    }
    float bestD2 = INFINITY;
    float bestDistance = 0;
    for (size_t i = 0; i < _chordBlocks.size(); ++i) {
        if (farther(_chordBlocks[i], bound)) continue;
        for (size_t k = i * kChordsPerBlock; k < std::min(_chords.size(), (i + 1) * kChordsPerBlock); ++k) {
            if (farther(_chords[k], bound)) continue;
            float t = 0;
            const float d2 = chordD2(k, t);
            if (d2 < bestD2) {
                bestD2 = d2;
                const Sample& a = _table[k];
                const Sample& b = _table[k + 1];
                bestDistance = a.distance + (b.distance - a.distance) * t;
                bound = std::min(bound, std::sqrt(bestD2) + slack);
            }
        }
    }
    float length = _table.back().distance;
    float window = length / static_cast<float>(_table.size() - 1) * 1.5f;
    float lo = bestDistance - window, hi = bestDistance + window;
    if (!_closed) {
        lo = std::max(0.f, lo);
        hi = std::min(length, hi);
    }
    // Only the position is needed while searching: the same one EvaluateAtDistance gives.
    auto cost = [&](float d) {
        Vector3 p = PositionAtNormalizedDistance(NormalizeDistance(d));
        return glm::dot(worldPosition - p, worldPosition - p);
    };
    constexpr float kGolden = 0.618034f;
    float x1 = hi - (hi - lo) * kGolden, x2 = lo + (hi - lo) * kGolden;
    float f1 = cost(x1), f2 = cost(x2);
    for (int i = 0; i < 24; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - (hi - lo) * kGolden;
            f1 = cost(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + (hi - lo) * kGolden;
            f2 = cost(x2);
        }
    }
    float refined = (lo + hi) * 0.5f;
    if (cost(refined) > bestD2) refined = bestDistance;
    return EvaluateAtDistance(refined);
}

void Spline::SamplePath(float spacing, std::vector<Vector3>& out, Space space) const {
    assert(spacing > 0 && "Spline::SamplePath: spacing must be positive");
    out.clear();
    float length = Length();
    if (!(length > 0) || !std::isfinite(length) || !(spacing > 0)) return;
    const double wanted = std::ceil(static_cast<double>(length) / spacing);
    int steps = wanted >= kMaxPathPoints ? kMaxPathPoints : std::max(1, static_cast<int>(wanted));
    out.reserve(static_cast<size_t>(steps) + 1);
    const Transform& t = GetTransform();
    for (int i = 0; i <= steps; ++i) {
        // The last point is the exact end (on a closed spline the start again, closing the strip).
        float d = i == steps ? length : length * static_cast<float>(i) / static_cast<float>(steps);
        Vector3 p = i == steps && !_closed ? _table.back().position : EvaluateAtDistance(i == steps ? 0.f : d).position;
        out.push_back(space == Space::World ? p : t.InverseTransformPoint(p));
    }
}

}  // namespace engine
