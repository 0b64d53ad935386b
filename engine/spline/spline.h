#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/mathf.h"
#include "engine/core/transform.h"

namespace engine {

// How the curve passes through its control points.
enum class SplineType {
    CatmullRom,   // uniform Catmull-Rom
    Centripetal,  // centripetal Catmull-Rom (alpha 0.5): no cusps or loops on uneven spacing
    Linear,       // straight segments
};

// One evaluated point of a spline, in world space.
struct SplineSample {
    Vector3 position{0};
    Vector3 forward = kVectorForward;  // unit tangent in the direction of travel
    Vector3 up = kVectorUp;            // unit normal, perpendicular to forward
    Vector3 right = kVectorRight;      // up x forward (left-handed: +x when forward is +z)
    Quaternion rotation{1, 0, 0, 0};   // looks along forward with up
    float distance = 0;                // world units from the start
    float percent = 0;                 // distance / length
};

// A curve through control points given in the object's local space. It is evaluated by
// distance along the curve (world units) or by percent of its length: an arc-length table maps
// either to the curve's parameter, so equal steps of distance are equal steps along the curve.
// The table is rebuilt lazily after the points, the settings or the object's transform change.
//
// The up vector is the world up (or `UpHint`) made perpendicular to the tangent, which keeps a
// flat or gently banked track free of twists; where the tangent turns (nearly) parallel to the
// hint the previous sample's up is carried over instead, so the frame never flips.
//
// Open splines start at the first point and end at the last one; closed ones run back from the
// last point to the first, and distances wrap around.
class Spline : public Component {
public:
    std::string_view TypeName() const override { return "Spline"; }
    void Fields(FieldVisitor& visitor) override;
    // Content: at least two finite points, a length above 0 and within kMaxLength, the
    // settings within their ranges.
    void CheckContent(ContentCheck& check) const override;

    // Limits of what one spline may hold (content is checked against them; the code clamps).
    static constexpr int kMaxPoints = 4096;
    static constexpr int kMaxSamplesPerSegment = 256;
    static constexpr float kMaxLength = 100000.f;
    static constexpr int kMaxPathPoints = 1 << 20;

    // Whether the curve can be evaluated: every point finite, at least two of them, and a
    // length in its own space that is finite and above 0. False with the reason.
    bool IsSound(std::string& why) const;
    // The curve's length in the object's own space (no transform), measured without the table.
    float LocalLength() const;

    // Control points (local space)
    const std::vector<Vector3>& Points() const { return _points; }
    int PointCount() const { return static_cast<int>(_points.size()); }
    void SetPoints(std::vector<Vector3> points);
    void SetPoint(int index, const Vector3& localPosition);
    void AddPoint(const Vector3& localPosition);

    // Settings
    bool IsClosed() const { return _closed; }
    void SetClosed(bool closed);
    SplineType GetSplineType() const { return _type; }
    void SetSplineType(SplineType type);
    const Vector3& UpHint() const { return _upHint; }
    void SetUpHint(const Vector3& up);
    // Arc-length table resolution; more samples give a more even speed on sharp bends.
    int SamplesPerSegment() const { return _samplesPerSegment; }
    void SetSamplesPerSegment(int samples);

    // Whole curve. A spline with fewer than two points has length 0 and evaluates to its one
    // point (or the object's position).
    float Length() const;
    int SegmentCount() const;

    // Evaluation. Distances outside [0, Length] clamp on an open spline and wrap on a closed one;
    // percent is distance / Length.
    SplineSample EvaluateAtDistance(float distance) const;
    SplineSample EvaluateAtPercent(float percent) const;
    Vector3 PositionAtDistance(float distance) const { return EvaluateAtDistance(distance).position; }
    Vector3 ForwardAtDistance(float distance) const { return EvaluateAtDistance(distance).forward; }
    Vector3 UpAtDistance(float distance) const { return EvaluateAtDistance(distance).up; }
    Quaternion RotationAtDistance(float distance) const { return EvaluateAtDistance(distance).rotation; }
    // Distance clamped (open) or wrapped (closed) into [0, Length].
    float NormalizeDistance(float distance) const;

    // The point of the curve nearest to a world position.
    SplineSample Project(const Vector3& worldPosition) const;

    // Points along the curve every `spacing` world units, the end point included: the path of a
    // track ribbon (Mesh::Ribbon in the render kit). Space::Self gives them in this object's
    // local space, for a renderer on the spline's own object.
    void SamplePath(float spacing, std::vector<Vector3>& out, Space space = Space::World) const;

private:
    struct Sample {
        float u;           // curve parameter, 0 .. segment count
        float distance;    // world units from the start
        Vector3 position;  // world
        Vector3 up;        // world, perpendicular to the tangent at this sample
    };

    // Four floats worked on at once: x, y, z and a spare lane. Each lane takes the same
    // multiplications, divisions and additions, in the same order, as the vector code it
    // replaces, so the same floats come out.
    typedef float Lanes __attribute__((vector_size(16)));

    // One segment's control points (the end points of an open spline's virtual ones included)
    // and the knots of its Barry-Goldman pyramid (t0 is 0).
    struct Segment {
        Lanes p0, p1, p2, p3;
        float t1, t2, t3;
    };

    void MarkDirty() {
        _dirty = true;
        _knotsDirty = true;
    }
    void EnsureTable() const;
    void EnsureKnots() const;
    Vector3 LocalPointAt(float u) const {  // u in [0, segment count]
        const Lanes p = LocalLanesAt(u);
        return Vector3(p[0], p[1], p[2]);
    }
    Lanes LocalLanesAt(float u) const;      // the same point, its spare lane undefined
    Vector3 ControlPoint(int index) const;  // with the virtual end points of an open spline
    float ParameterAtDistance(float distance, size_t& sampleIndex) const;
    SplineSample SampleAt(float u, size_t sampleIndex, float distance) const;
    // The world position of SampleAt's sample alone, computed the same way.
    // (glm's product of a matrix and a vector: (m0 x + m1 y) + (m2 z + m3 1).)
    Vector3 WorldPointAt(float u) const;
    Vector3 PositionAtNormalizedDistance(float distance) const;

    std::vector<Vector3> _points;
    bool _closed = false;
    SplineType _type = SplineType::Centripetal;
    Vector3 _upHint = kVectorUp;
    int _samplesPerSegment = 32;

    // Each chord of the table (sample k to k + 1) as its middle and half its length, the chords
    // in blocks of kChordsPerBlock as a sphere that holds them, and the largest coordinate of
    // the table: Project passes over chords that cannot be the nearest.
    struct Chord {
        Vector3 middle;
        float halfLength;
    };
    static constexpr size_t kChordsPerBlock = 8;

    mutable std::vector<Sample> _table;
    mutable std::vector<Chord> _chords;
    mutable std::vector<Chord> _chordBlocks;
    mutable float _tableExtent = 0;
    mutable glm::mat4 _tableMatrix{0};
    mutable uint64_t _tableWorldVersion = 0;  // the transform's WorldVersion the table was built at
    mutable bool _dirty = true;
    mutable std::vector<Segment> _segments;  // while the points, the type and closing stay
    mutable bool _knotsDirty = true;
};

}  // namespace engine
