/*
 * Answers three geometric questions about world-space boxes, spheres and capsules: whether two
 * overlap, which point of one is nearest to a given point, and where a ray first meets one.
 * Spheres and capsules are treated as a point or a segment with a radius, so their tests reduce to
 * a squared distance compared with a squared radius; two boxes go through a separating-axis test
 * on four-lane vectors. Overlap, ClosestPoint and Raycast pick the routine by shape kind. Nothing
 * is kept between calls. Touching counts as overlap throughout, and solids include their inside.
 */
#include "engine/physics/shape_tests.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/lanes.h"

namespace engine::shapes {

namespace {

using Kind = WorldShape::Kind;

// Projects the offset onto each box axis and clamps it to the half extent, which needs unit,
// mutually perpendicular axes. A point inside comes back unchanged apart from rounding. With half
// extents of 1 around the origin, (3, 0.5, 0) gives (1, 0.5, 0).
Vector3 ClosestPointOnBox(const WorldShape& box, const Vector3& p) {
    Vector3 d = p - box.center;
    Vector3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        float dist = Mathf::Clamp(glm::dot(d, box.axes[i]), -box.halfExtents[i], box.halfExtents[i]);
        q += box.axes[i] * dist;
    }
    return q;
}

float PointBoxDistanceSq(const WorldShape& box, const Vector3& p) {
    Vector3 q = ClosestPointOnBox(box, p);
    return glm::dot(p - q, p - q);
}

// Comparing squares saves a square root and holds as long as the radii are not negative.
bool SphereSphere(const Vector3& c1, float r1, const Vector3& c2, float r2) {
    float r = r1 + r2;
    return glm::dot(c1 - c2, c1 - c2) <= r * r;
}

using lanes::Abs;
using lanes::AfterNext;
using lanes::Lanes;
using lanes::Next;

// The shuffle needs constant indices, hence one case per lane. Any lane other than 0 or 1 gives
// lane 2.
Lanes Splat(Lanes v, int lane) {
    switch (lane) {
        case 0: return __builtin_shufflevector(v, v, 0, 0, 0, 0);
        case 1: return __builtin_shufflevector(v, v, 1, 1, 1, 1);
        default: return __builtin_shufflevector(v, v, 2, 2, 2, 2);
    }
}

// Separating-axis test of two oriented boxes: a's three faces, b's three faces and the nine
// edge pairs. With r[i][j] = dot(a.axes[i], b.axes[j]) and t the centres' offset in a's frame,
// column j holds r[.][j] (lane i), row i holds r[i][.] (lane j); lane 3 is zero throughout, so
// its comparisons are all false.
}  // namespace

bool BoxOverlap(const WorldShape& a, const WorldShape& b) {
    const Vector3* A = a.axes;
    const Vector3* B = b.axes;
    // The axes are stored transposed, x parts together and so on, so one multiply-add chain yields
    // three dot products at once.
    const Lanes ax{A[0].x, A[1].x, A[2].x, 0}, ay{A[0].y, A[1].y, A[2].y, 0}, az{A[0].z, A[1].z, A[2].z, 0};
    const Lanes col0 = ax * B[0].x + ay * B[0].y + az * B[0].z;
    const Lanes col1 = ax * B[1].x + ay * B[1].y + az * B[1].z;
    const Lanes col2 = ax * B[2].x + ay * B[2].y + az * B[2].z;
    // Transposes the columns into rows: low becomes r00, r01, r10, r11, and row0 then takes its
    // first two lanes plus r02 from col2.
    const Lanes low = __builtin_shufflevector(col0, col1, 0, 4, 1, 5);
    const Lanes high = __builtin_shufflevector(col0, col1, 2, 6, 3, 7);
    const Lanes row0 = __builtin_shufflevector(low, col2, 0, 1, 4, 7);
    const Lanes row1 = __builtin_shufflevector(low, col2, 2, 3, 5, 7);
    const Lanes row2 = __builtin_shufflevector(high, col2, 0, 1, 6, 7);
    // Parallel edges give a near-zero cross axis, hence the small addition.
    const Lanes absCol0 = Abs(col0) + 1e-6f, absCol1 = Abs(col1) + 1e-6f, absCol2 = Abs(col2) + 1e-6f;
    const Lanes absRow0 = Abs(row0) + 1e-6f, absRow1 = Abs(row1) + 1e-6f, absRow2 = Abs(row2) + 1e-6f;
    const Vector3 d = b.center - a.center;
    const Lanes t = d.x * ax + d.y * ay + d.z * az;
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;
    const Lanes ea4 = lanes::LoadPadded(ea), eb4 = lanes::LoadPadded(eb);
    const Lanes t0 = Splat(t, 0), t1 = Splat(t, 1), t2 = Splat(t, 2);
    // a's faces (lane i), then b's faces (lane j).
    lanes::Mask apart = Abs(t) > ea4 + (eb.x * absCol0 + eb.y * absCol1 + eb.z * absCol2);
    // The rows weighted by t give the centre offset along b's axes, so no second projection of d
    // is needed.
    apart |= Abs(t0 * row0 + t1 * row1 + t2 * row2) > (ea.x * absRow0 + ea.y * absRow1 + ea.z * absRow2) + eb4;
    // a's edge i crossed with b's edge j (lane j): ra = ea[i1] |r[i2][j]| + ea[i2] |r[i1][j]|,
    // rb = eb[j1] |r[i][j2]| + eb[j2] |r[i][j1]|, the offset t[i2] r[i1][j] - t[i1] r[i2][j].
    const Lanes ebNext = Next(eb4), ebAfterNext = AfterNext(eb4);
    // The cross axes are not normalised; both sides scale by the same length, so the comparison
    // still holds. Lane 0 here tests a's edge 0 with b's edge 0: ea.y |r20| + ea.z |r10| + eb.y
    // |r02| + eb.z |r01|.
    apart |= Abs(t2 * row1 - t1 * row2) >
             (ea.y * absRow2 + ea.z * absRow1) + (ebNext * AfterNext(absRow0) + ebAfterNext * Next(absRow0));
    apart |= Abs(t0 * row2 - t2 * row0) >
             (ea.z * absRow0 + ea.x * absRow2) + (ebNext * AfterNext(absRow1) + ebAfterNext * Next(absRow1));
    apart |= Abs(t1 * row0 - t0 * row1) >
             (ea.x * absRow1 + ea.y * absRow0) + (ebNext * AfterNext(absRow2) + ebAfterNext * Next(absRow2));
    // One separating axis is enough to part the boxes. The comparisons are strict, so aligned
    // boxes with half extents of 1 and centres 2 apart still overlap.
    return !lanes::Any(apart);
}

namespace {

// The distance from a point moving along a segment to a convex box is a convex function of the
// segment parameter, so a ternary search finds its minimum.
bool CapsuleBox(const WorldShape& capsule, const WorldShape& box) {
    const Vector3& a = capsule.segmentA;
    Vector3 ab = capsule.segmentB - a;
    float r2 = capsule.radius * capsule.radius;
    float lo = 0, hi = 1;
    // Each round keeps two thirds of the range, so about 29 rounds reach the 1e-5 width; the count
    // of 40 is only a bound.
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        float d1 = PointBoxDistanceSq(box, a + ab * m1), d2 = PointBoxDistanceSq(box, a + ab * m2);
        if (d1 <= r2 || d2 <= r2) return true;
        // By convexity the minimum cannot lie in the third beyond the larger value. With equal
        // values a minimum lies between m1 and m2, so either outer third may go.
        if (d1 < d2) hi = m2;
        else lo = m1;
    }
    // The search never samples the segment's exact ends, so they are tested separately for a box
    // that just reaches one of them.
    return PointBoxDistanceSq(box, a + ab * ((lo + hi) * 0.5f)) <= r2 || PointBoxDistanceSq(box, a) <= r2 ||
           PointBoxDistanceSq(box, capsule.segmentB) <= r2;
}

// Solves t² + 2bt + cc = 0 for the nearer root, which needs a unit direction. A centre 5 ahead
// with radius 1 gives b = -5, cc = 24, h = 1 and t = 4. t is written only when the result is true.
bool RaySphere(const Vector3& c, float radius, const Vector3& o, const Vector3& dir, float& t) {
    Vector3 oc = o - c;
    float b = glm::dot(oc, dir);
    float cc = glm::dot(oc, oc) - radius * radius;
    if (cc <= 0) {
        t = 0;
        return true;
    }
    float h = b * b - cc;
    // The origin is outside here, so a positive b means the sphere lies behind the ray.
    if (h < 0 || b > 0) return false;
    t = -b - std::sqrt(h);
    return true;
}

}  // namespace

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A segment of almost no length counts as the point a, which avoids dividing by zero.
    if (len2 <= 1e-12f) return a;
    return a + ab * Mathf::Clamp01(glm::dot(p - a, ab) / len2);
}

float SegmentSegmentDistanceSq(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    constexpr float eps = 1e-12f;
    if (a <= eps && e <= eps) return glm::dot(r, r);
    if (a <= eps) {
        t = Mathf::Clamp01(f / e);
    } else {
        float c = glm::dot(d1, r);
        if (e <= eps) {
            s = Mathf::Clamp01(-c / a);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have no single nearest pair, so s starts at 0 and t is fitted to
            // it.
            s = denom > eps ? Mathf::Clamp01((b * f - c * e) / denom) : 0.f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                // Once t is clamped, s must be fitted again to that end. For (0,0,0)-(4,0,0)
                // against (6,1,0)-(6,3,0), t comes out as -0.5 and becomes 0, s is 24/16 clamped
                // to 1, and the squared distance is 5.
                s = Mathf::Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Mathf::Clamp01((b - c) / a);
            }
        }
    }
    Vector3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return glm::dot(c1 - c2, c1 - c2);
}

// The cases count on the kinds being numbered Box, Sphere, Capsule. The swapped call has its kinds
// in ascending order, so it recurses at most once.
bool Overlap(const WorldShape& a, const WorldShape& b) {
    // Order the pair so that only the upper triangle of kinds needs code.
    if (static_cast<int>(a.kind) > static_cast<int>(b.kind)) return Overlap(b, a);
    switch (a.kind) {
        case Kind::Box:
            switch (b.kind) {
                case Kind::Box: return BoxOverlap(a, b);
                case Kind::Sphere: return PointBoxDistanceSq(a, b.center) <= b.radius * b.radius;
                case Kind::Capsule: return CapsuleBox(b, a);
            }
            break;
        case Kind::Sphere:
            if (b.kind == Kind::Sphere) return SphereSphere(a.center, a.radius, b.center, b.radius);
            return SphereSphere(a.center, a.radius, ClosestPointOnSegment(a.center, b.segmentA, b.segmentB), b.radius);
        case Kind::Capsule: {
            float r = a.radius + b.radius;
            return SegmentSegmentDistanceSq(a.segmentA, a.segmentB, b.segmentA, b.segmentB) <= r * r;
        }
    }
    return false;
}

Vector3 ClosestPoint(const WorldShape& shape, const Vector3& point) {
    Vector3 c = shape.center;
    switch (shape.kind) {
        case Kind::Box: return ClosestPointOnBox(shape, point);
        case Kind::Sphere: c = shape.center; break;
        case Kind::Capsule: c = ClosestPointOnSegment(point, shape.segmentA, shape.segmentB); break;
    }
    Vector3 d = point - c;
    float len = glm::length(d);
    // Points inside or on the surface are their own nearest point; returning here also keeps a
    // zero len out of the division below.
    if (len <= shape.radius) return point;
    return c + d * (shape.radius / len);
}

// The direction must be unit length, and distance is in the same units. A ray starting inside
// reports distance 0 and the reversed direction as normal. On false, distance is untouched but
// normal may already have been written, so it must not be read.
bool Raycast(const WorldShape& shape, const Vector3& o, const Vector3& dir, float maxDistance, float& distance,
             Vector3& normal) {
    float t = 0;
    switch (shape.kind) {
        case Kind::Sphere:
            if (!RaySphere(shape.center, shape.radius, o, dir, t)) return false;
            normal = t == 0 ? -dir : Vec::Normalized(o + dir * t - shape.center);
            break;
        case Kind::Capsule: {
            // Body: the ray against the infinite cylinder, kept where it lies between the caps;
            // else the nearer cap sphere.
            if (glm::dot(o - ClosestPoint(shape, o), o - ClosestPoint(shape, o)) <= 1e-12f) {
                t = 0;
                normal = -dir;
                break;
            }
            bool hit = false;
            float best = INFINITY;
            Vector3 pa = shape.segmentA, ba = shape.segmentB - pa;
            float baba = glm::dot(ba, ba);
            if (baba > 1e-12f) {
                Vector3 oa = o - pa;
                float bard = glm::dot(ba, dir), baoa = glm::dot(ba, oa);
                // The cylinder quadratic is multiplied through by baba, so the axis need not be
                // normalised. Here a nears zero when the ray runs along the axis; such a ray can
                // only enter through a cap, which the loop below handles.
                float a = baba - bard * bard;
                float b = baba * glm::dot(dir, oa) - baoa * bard;
                float c = baba * glm::dot(oa, oa) - baoa * baoa - shape.radius * shape.radius * baba;
                float h = b * b - a * c;
                if (a > 1e-9f && h >= 0) {
                    float tc = (-b - std::sqrt(h)) / a;
                    float y = baoa + tc * bard;
                    // y is the hit's position along the axis scaled by its length: 0 at segmentA,
                    // baba at segmentB. Outside that range the cylinder hit is not on the capsule.
                    if (tc >= 0 && y > 0 && y < baba) {
                        best = tc;
                        hit = true;
                    }
                }
            }
            for (const Vector3& cap : {shape.segmentA, shape.segmentB}) {
                float tc;
                if (RaySphere(cap, shape.radius, o, dir, tc) && tc < best) {
                    best = tc;
                    hit = true;
                }
            }
            if (!hit) return false;
            t = best;
            Vector3 p = o + dir * t;
            // The direction from the nearest axis point serves for body and caps alike.
            normal = Vec::Normalized(p - ClosestPointOnSegment(p, shape.segmentA, shape.segmentB));
            break;
        }
        case Kind::Box: {
            // Slabs in the box's frame.
            Vector3 lo(0), d(0);
            for (int i = 0; i < 3; ++i) {
                lo[i] = glm::dot(o - shape.center, shape.axes[i]);
                d[i] = glm::dot(dir, shape.axes[i]);
            }
            float tMin = 0, tMax = INFINITY;
            int axis = -1;
            float sign = 0;
            for (int i = 0; i < 3; ++i) {
                float e = shape.halfExtents[i];
                if (std::abs(d[i]) < 1e-9f) {
                    // A ray parallel to these faces never crosses them, so it must already lie
                    // between them.
                    if (lo[i] < -e || lo[i] > e) return false;
                    continue;
                }
                float t1 = (-e - lo[i]) / d[i], t2 = (e - lo[i]) / d[i];
                // Entering through the lower face gives a normal against the axis; a swap means
                // the ray comes from the upper side.
                float s = -1;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    s = 1;
                }
                // tMin starts at 0, so an origin inside the box leaves axis at -1. From x = -5
                // towards +x with half extent 1, t1 = 4 and t2 = 6, giving distance 4 and the
                // normal -axes[0].
                if (t1 > tMin) {
                    tMin = t1;
                    axis = i;
                    sign = s;
                }
                tMax = std::min(tMax, t2);
                // The ray leaves one slab before entering another, or the box lies wholly behind
                // it and tMax is negative.
                if (tMin > tMax) return false;
            }
            t = tMin;
            normal = axis < 0 ? -dir : shape.axes[axis] * sign;
            break;
        }
    }
    if (t > maxDistance) return false;
    distance = t;
    return true;
}

}  // namespace engine::shapes
