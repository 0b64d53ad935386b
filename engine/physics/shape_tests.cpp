/*
 * Tests world-space boxes, spheres and capsules for overlap, finds closest points on them and
 * casts rays against them. Overlap swaps its arguments into kind order and hands them to the
 * routine for that combination. Spheres and capsules count as a centre or a segment with a radius
 * around it, so their tests come down to squared distances, while boxes are handled through
 * projections on their axes. Box axes must be unit length and perpendicular, and a ray direction
 * unit length, as neither is normalized here. The functions keep no state between calls.
 */
#include "engine/physics/shape_tests.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::shapes {

namespace {

using Kind = WorldShape::Kind;

Vector3 ClosestPointOnBox(const WorldShape& box, const Vector3& p) {
    Vector3 d = p - box.center;
    Vector3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        // The offset along one box axis, held to the half extent: with a half extent of 1, a point
        // 3 out lands on the face at 1, and one at 0.4 keeps its 0.4. A point inside is clamped on
        // no axis and comes back as itself, up to rounding.
        float dist = Mathf::Clamp(glm::dot(d, box.axes[i]), -box.halfExtents[i], box.halfExtents[i]);
        q += box.axes[i] * dist;
    }
    return q;
}

float PointBoxDistanceSq(const WorldShape& box, const Vector3& p) {
    Vector3 q = ClosestPointOnBox(box, p);
    return glm::dot(p - q, p - q);
}

bool SphereSphere(const Vector3& c1, float r1, const Vector3& c2, float r2) {
    // Comparing squares avoids the square root; radii 1 and 2 with centres 3 apart give 9 <= 9, a
    // touch.
    float r = r1 + r2;
    return glm::dot(c1 - c2, c1 - c2) <= r * r;
}

// Separating-axis test of two oriented boxes (15 axes).
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // r holds b's axes expressed in a's frame, so the later projections need no further
            // dot products with world vectors.
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            // The small addition can only enlarge the projected extents, so rounding on a
            // degenerate axis cannot invent a gap. The price is that boxes a hair apart may count
            // as touching.
            absR[i][j] = std::abs(r[i][j]) + 1e-6f;  // parallel edges give a near-zero cross axis
        }
    Vector3 d = b.center - a.center;
    float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;
    // Face normals of a: ra is a's half extent, rb is the reach of b along the same axis. A centre
    // distance above their sum is a gap, and one gap settles the test.
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float rb = eb[j];
        // The centre offset is known in a's frame, so it is turned onto b's axis j through r.
        float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(proj) > ra + rb) return false;
    }
    // The nine cross products of an edge of a with an edge of b. An edge is perpendicular to its
    // own cross product and adds no reach, so only the other two axes of each box appear.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(proj) > ra + rb) return false;
        }
    }
    return true;
}

// The distance from a point moving along a segment to a convex box is a convex function of the
// segment parameter, so a ternary search finds its minimum.
bool CapsuleBox(const WorldShape& capsule, const WorldShape& box) {
    const Vector3& a = capsule.segmentA;
    Vector3 ab = capsule.segmentB - a;
    float r2 = capsule.radius * capsule.radius;
    float lo = 0, hi = 1;
    // Each pass keeps two thirds of the range, so the width falls below 1e-5 after about 29
    // passes; the count of 40 is just an upper bound.
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        float d1 = PointBoxDistanceSq(box, a + ab * m1), d2 = PointBoxDistanceSq(box, a + ab * m2);
        // Any sampled point within the radius already proves contact, so the minimum itself need
        // not be found.
        if (d1 <= r2 || d2 <= r2) return true;
        // By convexity the minimum cannot lie beyond m2 when m1 is nearer, so that third is
        // dropped.
        if (d1 < d2) hi = m2;
        else lo = m1;
    }
    // The search closes in on an end of the segment without reaching it, so both ends are tested
    // exactly as well.
    return PointBoxDistanceSq(box, a + ab * ((lo + hi) * 0.5f)) <= r2 || PointBoxDistanceSq(box, a) <= r2 ||
           PointBoxDistanceSq(box, capsule.segmentB) <= r2;
}

// Solves |oc + t * dir| = radius, where a unit dir makes the leading coefficient 1. From 5 units
// before the centre of a sphere of radius 1, b is -5, cc is 24 and h is 1, so t is 4.
bool RaySphere(const Vector3& c, float radius, const Vector3& o, const Vector3& dir, float& t) {
    Vector3 oc = o - c;
    float b = glm::dot(oc, dir);
    float cc = glm::dot(oc, oc) - radius * radius;
    if (cc <= 0) {
        t = 0;
        return true;
    }
    float h = b * b - cc;
    // A negative h means the line misses; a positive b means the origin is outside and moving
    // away, so both roots lie behind it.
    if (h < 0 || b > 0) return false;
    t = -b - std::sqrt(h);
    return true;
}

}  // namespace

Vector3 ClosestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A segment with almost no length is treated as a point, which keeps the division below from
    // dividing by zero.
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
            // For parallel segments any s on the infinite lines is as good as another, so 0 is
            // taken and the steps below correct it where t leaves its range.
            s = denom > eps ? Mathf::Clamp01((b * f - c * e) / denom) : 0.f;
            t = (b * s + f) / e;
            // Once t is clamped to an end, the earlier s no longer fits, so s is solved again for
            // that fixed end point.
            if (t < 0) {
                t = 0;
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

bool Overlap(const WorldShape& a, const WorldShape& b) {
    // Order the pair so that only the upper triangle of kinds needs code.
    if (static_cast<int>(a.kind) > static_cast<int>(b.kind)) return Overlap(b, a);
    // From here a's kind is not numbered above b's. The cases rely on Box, Sphere and Capsule
    // being numbered in that order; otherwise a box could arrive as b in the sphere case and be
    // read as a capsule.
    switch (a.kind) {
        case Kind::Box:
            switch (b.kind) {
                case Kind::Box: return BoxBox(a, b);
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
    // Besides keeping inner points, this return stops a point exactly at the centre from reaching
    // the division by len.
    if (len <= shape.radius) return point;
    return c + d * (shape.radius / len);
}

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
                float a = baba - bard * bard;
                float b = baba * glm::dot(dir, oa) - baoa * bard;
                float c = baba * glm::dot(oa, oa) - baoa * baoa - shape.radius * shape.radius * baba;
                float h = b * b - a * c;
                // a shrinks to zero as the ray runs along the capsule's axis; the side then cannot
                // be the entry and the caps decide.
                if (a > 1e-9f && h >= 0) {
                    float tc = (-b - std::sqrt(h)) / a;
                    // y is the position along the axis scaled by baba: 0 at segmentA and baba at
                    // segmentB.
                    float y = baoa + tc * bard;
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
            // The nearest point of the inner segment gives the right normal for the body and the
            // caps alike.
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
            // Starting at 0 discards a box wholly behind the origin, since its tMax turns
            // negative.
            float tMin = 0, tMax = INFINITY;
            int axis = -1;
            float sign = 0;
            for (int i = 0; i < 3; ++i) {
                float e = shape.halfExtents[i];
                // A ray parallel to this slab either misses the box or is not limited by the slab
                // at all.
                if (std::abs(d[i]) < 1e-9f) {
                    if (lo[i] < -e || lo[i] > e) return false;
                    continue;
                }
                // With half extent 1, lo -3 and d 1, the slab is entered at 2 and left at 4,
                // through the negative face, so the normal's sign is -1.
                float t1 = (-e - lo[i]) / d[i], t2 = (e - lo[i]) / d[i];
                float s = -1;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    s = 1;
                }
                if (t1 > tMin) {
                    tMin = t1;
                    axis = i;
                    sign = s;
                }
                tMax = std::min(tMax, t2);
                if (tMin > tMax) return false;
            }
            t = tMin;
            // No axis was recorded when the origin is inside or on the entry face, so the normal
            // faces back along the ray.
            normal = axis < 0 ? -dir : shape.axes[axis] * sign;
            break;
        }
    }
    if (t > maxDistance) return false;
    distance = t;
    return true;
}

}  // namespace engine::shapes
