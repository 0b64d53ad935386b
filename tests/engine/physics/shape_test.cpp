#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "engine/physics/shape_tests.h"
#include "tests/engine/physics/physics_fixture.h"

using namespace engine;

namespace {

// The one-axis-at-a-time separating-axis test of two oriented boxes that the physics world has
// always decided contacts with. The world's own test must give the same answer for every pair,
// down to pairs that touch within a rounding error: those decide whether a contact starts at
// one step or the next, and so the course of a run.
bool ReferenceBoxBox(const WorldShape& a, const WorldShape& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + 1e-6f;
        }
    Vector3 d = b.center - a.center;
    float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const Vector3& ea = a.halfExtents;
    const Vector3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float rb = eb[j];
        float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(proj) > ra + rb) return false;
    }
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

WorldShape Box(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents) {
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.center = center;
    s.axes[0] = rotation * kVectorRight;
    s.axes[1] = rotation * kVectorUp;
    s.axes[2] = rotation * kVectorForward;
    s.halfExtents = halfExtents;
    return s;
}

class BoxPairs {
public:
    explicit BoxPairs(unsigned seed) : _rng(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_rng); }
    Vector3 Point(float range) { return {Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)}; }
    Vector3 Extents() { return {Uniform(0.01f, 3), Uniform(0.01f, 3), Uniform(0.01f, 3)}; }
    // Random turns, turns by whole quarters (faces and edges exactly parallel) and none.
    Quaternion Rotation() {
        switch (_rng() % 3) {
            case 0: return Quat::Euler(Point(180));
            case 1: return Quat::Euler(Vector3(90.f * (_rng() % 4), 90.f * (_rng() % 4), 90.f * (_rng() % 4)));
            default: return Quaternion(1, 0, 0, 0);
        }
    }

private:
    std::mt19937 _rng;
};

}  // namespace

// n float steps up (or down, n < 0) from x.
float Ulps(float x, int n) {
    for (; n > 0; --n) x = std::nextafter(x, INFINITY);
    for (; n < 0; ++n) x = std::nextafter(x, -INFINITY);
    return x;
}

// Far from the track's origin, where a float's step is coarse, touching boxes are in contact or
// not by rounding alone: pairs on both sides of that edge, found by halving the gap between a
// pair in contact and one apart, and pairs a few float steps either side of it.
TEST(BoxOverlap, AgreesWithTheAxisByAxisTestOnEveryPairUpToTheTouchingEdge) {
    BoxPairs random(25);
    int checked = 0, inContact = 0;
    for (int n = 0; n < 4000; ++n) {
        const Vector3 origin = random.Point(n % 2 ? 2.f : 600.f);
        const Quaternion rotationA = random.Rotation();
        const WorldShape a = Box(origin, rotationA, random.Extents());
        // Every fourth pair turned alike: faces exactly parallel.
        const Quaternion rotationB = n % 4 == 3 ? rotationA : random.Rotation();
        const Vector3 extentsB = random.Extents();
        // Every fifth pair apart along one of a's axes: face to face.
        Vector3 direction = n % 5 == 0 ? a.axes[n % 3] : random.Point(1);
        if (glm::length(direction) < 1e-3f) continue;
        direction = glm::normalize(direction);
        // In contact at 0, apart at 20: halve down to neighbouring floats.
        float inside = 0, apart = 20;
        for (int k = 0; k < 60; ++k) {
            const float mid = (inside + apart) * 0.5f;
            if (mid == inside || mid == apart) break;
            if (ReferenceBoxBox(a, Box(origin + direction * mid, rotationB, extentsB))) inside = mid;
            else apart = mid;
        }
        for (float gap : {0.f, inside * 0.5f, inside, apart, apart * 1.5f, 25.f})
            for (int step = -3; step <= 3; ++step) {
                const float at = Ulps(gap, step);
                const WorldShape b = Box(origin + direction * at, rotationB, extentsB);
                const bool expected = ReferenceBoxBox(a, b);
                ASSERT_EQ(shapes::Overlap(a, b), expected) << "pair " << n << " gap " << at;
                ASSERT_EQ(shapes::BoxOverlap(a, b), expected) << "pair " << n << " gap " << at;
                ASSERT_EQ(shapes::Overlap(b, a), ReferenceBoxBox(b, a)) << "pair " << n << " gap " << at;
                ++checked;
                inContact += expected;
            }
    }
    EXPECT_GT(checked, 100000);
    EXPECT_GT(inContact, checked / 4);
    EXPECT_LT(inContact, checked * 3 / 4);
}

// A box collider's world shape is what the transform's rotation, point transform and scale
// give through glm, bit for bit (the sign of a zero included): turned, scaled (mirrored too)
// and under a turned parent.
TEST_F(PhysicsTest, BoxShapesAreBuiltBitForBitAsGlmWould) {
    BoxPairs random(7);
    GameObject& parent = Object("Parent");
    GameObject& child = Object("Box");
    child.GetTransform().SetParent(&parent.GetTransform());
    BoxCollider& box = WithCollider<BoxCollider>(child);
    for (int n = 0; n < 2000; ++n) {
        parent.GetTransform().SetPosition(random.Point(300));
        parent.GetTransform().SetRotation(n % 3 ? random.Rotation() : Quaternion(1, 0, 0, 0));
        parent.GetTransform().SetLocalScale(n % 4 ? Vector3(1) : Vector3(random.Uniform(-2, 2), 1, 2));
        child.GetTransform().SetLocalPosition(random.Point(3));
        child.GetTransform().SetLocalRotation(random.Rotation());
        child.GetTransform().SetLocalScale(n % 2 ? Vector3(1) : random.Point(2));
        box.SetCenter(n % 5 ? random.Point(1) : Vector3(0));
        box.SetSize(random.Point(2));

        const Transform& t = child.GetTransform();
        const Quaternion q = t.GetRotation();
        WorldShape expected;
        expected.center = t.TransformPoint(box.Center());
        expected.axes[0] = q * kVectorRight;
        expected.axes[1] = q * kVectorUp;
        expected.axes[2] = q * kVectorForward;
        expected.halfExtents =
            glm::abs(box.Size()) * 0.5f *
            glm::vec3(glm::abs(t.GetLossyScale().x), glm::abs(t.GetLossyScale().y), glm::abs(t.GetLossyScale().z));
        Vector3 extent(0);
        for (int i = 0; i < 3; ++i) extent += glm::abs(expected.axes[i]) * expected.halfExtents[i];
        expected.boundsMin = expected.center - extent;
        expected.boundsMax = expected.center + extent;

        for (const WorldShape& shape : {box.ComputeWorldShape(), box.KeptWorldShape()}) {
            const auto same = [](const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
            ASSERT_TRUE(same(shape.center, expected.center)) << n;
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(same(shape.axes[i], expected.axes[i])) << n << " axis " << i;
            ASSERT_TRUE(same(shape.halfExtents, expected.halfExtents)) << n;
            ASSERT_TRUE(same(shape.boundsMin, expected.boundsMin)) << n;
            ASSERT_TRUE(same(shape.boundsMax, expected.boundsMax)) << n;
        }
    }
}
