// Transform hierarchy, world and local poses and Euler read-back.
#include <cstring>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"

namespace {

using engine::GameObject;
namespace Quat = engine::Quat;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A quaternion and its negation stand for the same rotation, so the dot product of two unit
// quaternions may be 1 or -1 for a match; the absolute value accepts both.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.f, 1e-5f);
}

// Each test gets its own scene, so objects and root order do not carry over. Make returns the
// transform of a new object, a root one when no parent is given.
class TransformTest : public ::testing::Test {
protected:
    engine::Scene scene;
    Transform& Make(const char* name, Transform* parent = nullptr) {
        return scene.CreateGameObject(name, parent).GetTransform();
    }
};

TEST_F(TransformTest, ReparentKeepsWorldPoseOrLocalValues) {
    Transform& parent = Make("parent");
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});

    Transform& kept = Make("kept");
    kept.SetPosition({1, 2, 3});
    kept.SetEulerAngles({10, 20, 30});
    Quaternion keptRotation = kept.GetRotation();
    // With true the world pose is kept and the local values are worked out anew: a world scale of
    // 1 under a parent scaled 2 becomes a local scale of 0.5.
    kept.SetParent(&parent, true);
    ExpectNear(kept.GetPosition(), {1, 2, 3});
    ExpectSameRotation(kept.GetRotation(), keptRotation);
    ExpectNear(kept.GetLossyScale(), {1, 1, 1});
    ExpectNear(kept.GetLocalScale(), {0.5f, 0.5f, 0.5f});

    Transform& local = Make("local");
    local.SetPosition({1, 0, 0});
    local.SetParent(&parent, false);
    ExpectNear(local.GetLocalPosition(), {1, 0, 0});
    // +x local under a parent turned 90 degrees about up and scaled 2 lands at -z * 2.
    ExpectNear(local.GetPosition(), {10, 0, -2});
}

TEST_F(TransformTest, SiblingOrderFollowsCreationAndExplicitMoves) {
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &root);
    Transform& c = Make("c", &root);
    EXPECT_EQ(root.GetChild(0), &a);
    EXPECT_EQ(c.GetSiblingIndex(), 2);

    // The children go from a, b, c to c, a, b here, and moving a to the end below makes them c, b,
    // a.
    c.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &c);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(a.GetSiblingIndex(), 2);
    EXPECT_EQ(b.GetSiblingIndex(), 1);

    Transform& other = Make("other");
    // Moving b to another parent takes it out of the old list, which leaves c and a under root.
    b.SetParent(&other);
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(other.GetChild(0), &b);
    EXPECT_EQ(root.Find("a"), &a);
    EXPECT_EQ(scene.Find("other/b"), &b.GetGameObject());

    // Root objects have a sibling order too.
    EXPECT_EQ(root.GetSiblingIndex(), 0);
    // The roots were root, other in order of creation; moving other to the front pushes root to
    // index 1.
    other.SetAsFirstSibling();
    EXPECT_EQ(root.GetSiblingIndex(), 1);
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 set, read;
    };
    const Case cases[] = {
        {{-90, 0, 0}, {270, 0, 0}},  {{0, -90, 0}, {0, 270, 0}},   {{0, 0, -45}, {0, 0, 315}},
        {{30, 400, 0}, {30, 40, 0}}, {{10, 20, 30}, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.set.x << "," << c.set.y << "," << c.set.z);
        Transform& t = Make("t");
        t.SetLocalEulerAngles(c.set);
        ExpectNear(t.GetLocalEulerAngles(), c.read, 1e-3f);
        Vector3 e = t.GetEulerAngles();
        for (int i = 0; i < 3; ++i) {
            // The range is half open. A tiny negative angle plus 360 can round to exactly 360 in a
            // float, which the strict upper bound below would catch.
            EXPECT_GE(e[i], 0.f);
            EXPECT_LT(e[i], 360.f);
        }
    }
}

TEST_F(TransformTest, EulerRotatesAboutZThenXThenY) {
    // The expected product applies its rightmost factor first: 50 degrees about forward, then 30
    // about right, then 40 about up.
    Quaternion q = Quat::Euler({30, 40, 50});
    Quaternion expected = Quat::AngleAxis(40, engine::kVectorUp) * Quat::AngleAxis(30, engine::kVectorRight) *
                          Quat::AngleAxis(50, engine::kVectorForward);
    ExpectSameRotation(q, expected);
    // Turning right about up sends forward to +x (left-handed, +z forward).
    ExpectNear(Quat::Euler({0, 90, 0}) * engine::kVectorForward, {1, 0, 0});
    // Pitching down (+x) sends forward to -y.
    ExpectNear(Quat::Euler({90, 0, 0}) * engine::kVectorForward, {0, -1, 0});
    Transform& t = Make("t");
    t.SetEulerAngles({0, 90, 0});
    ExpectNear(t.Forward(), {1, 0, 0});
    ExpectNear(t.Right(), {0, 0, -1});
}

TEST_F(TransformTest, ChildWorldPoseFollowsParentChanges) {
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    child.SetLocalPosition({0, 0, 1});
    // Reading the child before the parent moves means that a world pose kept from this read would
    // be out of date below. The new one is the local (0, 0, 1) turned to (1, 0, 0), plus the
    // parent's 5 on x.
    ExpectNear(child.GetPosition(), {0, 0, 1});
    parent.SetPosition({5, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    ExpectNear(child.GetPosition(), {6, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.GetPosition()), {0, 0, 1});
}

// Comparing bytes tells 0 from -0, which == takes as equal, and lets a NaN match one with the same
// bits, which == never does. It suits only types without padding, such as the float vectors,
// quaternions and matrices used here.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// World positions and rotations read on their own (without the whole matrix) are the matrix's
// floats bit for bit, the signs of zeros included, whichever is read first and whatever moved:
// the simulation's replays depend on it.
TEST_F(TransformTest, WorldPositionAndRotationAloneMatchTheMatrixBitForBit) {
    Transform& root = Make("root");
    Transform& mid = Make("mid", &root);
    Transform& leaf = Make("leaf", &mid);
    Transform* chain[] = {&root, &mid, &leaf};
    // The fixed seed makes the generator give the same sequence each run, so a failing trial can
    // be met again.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> any(-40.f, 40.f);
    auto pick = [&](std::initializer_list<float> values) {
        return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(random));
    };
    // Four of the six choices are fixed values, among them both zeros. Both random numbers are
    // drawn even when a fixed value is picked, so they advance the generator either way.
    auto component = [&] { return pick({0.f, -0.f, 1.f, -2.f, any(random), any(random)}); };
    for (int trial = 0; trial < 3000; ++trial) {
        for (Transform* t : chain) {
            // About a third of the transforms are left alone in each trial, so kept world values
            // of an unchanged transform meet parents that did or did not move.
            if (random() % 3 == 0) continue;  // unchanged this time
            t->SetLocalPosition({component(), component(), component()});
            // The rotations range from identity (w comes first in the constructor) through a turn
            // about z alone and quarter turns to arbitrary angles, since zeros and their signs
            // fall differently in each.
            switch (random() % 4) {
                case 0: t->SetLocalRotation(Quaternion(1, 0, 0, 0)); break;
                case 1: t->SetLocalEulerAngles({0, 0, any(random) * 9.f}); break;
                case 2: t->SetLocalEulerAngles({pick({0.f, -0.f, 90.f, 180.f}), pick({0.f, -90.f, 270.f}), 0}); break;
                default: t->SetLocalEulerAngles({any(random), any(random), any(random)}); break;
            }
            // Scales may be negative or zero. A zero scale flattens the matrix, so its inverse can
            // hold infinities or NaNs, and these are compared by their bits as well.
            t->SetLocalScale(
                {pick({1.f, -1.f, 0.f, -0.f, 0.5f}), pick({1.f, 2.f, -3.f}), pick({1.f, -0.f, any(random)})});
        }
        // What the full products give.
        glm::mat4 matrix[3];
        Quaternion rotation[3];
        for (int i = 0; i < 3; ++i) {
            const Transform& t = *chain[i];
            // The grouping matters as much as the order: float products are not associative, so
            // another way of multiplying the same factors could differ in the last bit.
            const glm::mat4 local = glm::translate(glm::mat4(1), t.GetLocalPosition()) *
                                    glm::mat4_cast(t.GetLocalRotation()) * glm::scale(glm::mat4(1), t.GetLocalScale());
            matrix[i] = i == 0 ? local : matrix[i - 1] * local;
            // The root's rotation is its local one untouched; each level below multiplies by its
            // parent's and normalises. Scale plays no part in it, not even a negative one.
            rotation[i] = i == 0 ? t.GetLocalRotation() : glm::normalize(rotation[i - 1] * t.GetLocalRotation());
        }
        // Read in a shuffled order of transforms and of what is read.
        for (int read = 0; read < 6; ++read) {
            const int i = static_cast<int>(random() % 3);
            const Transform& t = *chain[i];
            SCOPED_TRACE(testing::Message() << "trial " << trial << " transform " << i);
            switch (random() % 4) {
                case 0: ASSERT_TRUE(SameBits(t.GetPosition(), Vector3(matrix[i][3]))); break;
                case 1: ASSERT_TRUE(SameBits(t.GetRotation(), rotation[i])); break;
                case 2: ASSERT_TRUE(SameBits(t.WorldToLocalMatrix(), glm::inverse(matrix[i]))); break;
                default: ASSERT_TRUE(SameBits(t.LocalToWorldMatrix(), matrix[i])); break;
            }
        }
        // The six random reads can miss a transform, so each position is checked once more before
        // the next trial moves things.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(SameBits(chain[i]->GetPosition(), Vector3(matrix[i][3])));
    }
}

// Setting the pose a transform already has changes nothing: its world version (and its
// children's) stays, so caches of world values are kept; any other value, a zero of the other
// sign included, is a change.
TEST_F(TransformTest, SettingThePoseItHasKeepsTheWorldVersion) {
    Transform& root = Make("root");
    Transform& child = Make("child", &root);
    root.SetLocalPosition({1, 0, 2});
    root.SetLocalRotation(Quat::Euler({0, 30, 0}));
    root.SetLocalScale({2, 2, 2});
    // The matrix is read before the versions are taken, here and again after the change below, so
    // that the versions compared both follow a computed matrix.
    child.LocalToWorldMatrix();
    const uint64_t rootVersion = root.WorldVersion(), childVersion = child.WorldVersion();
    ASSERT_NE(rootVersion, 0u);
    root.SetLocalPosition({1, 0, 2});
    // The same angles go through the same arithmetic, so the quaternion is equal bit for bit to
    // the one already set.
    root.SetLocalRotation(Quat::Euler({0, 30, 0}));
    root.SetLocalScale({2, 2, 2});
    // For a root the world position is the local one, so writing back what was read must count as
    // no change.
    root.SetPosition(root.GetPosition());
    EXPECT_EQ(root.WorldVersion(), rootVersion);
    EXPECT_EQ(child.WorldVersion(), childVersion);
    root.SetLocalPosition({1, -0.f, 2});
    child.LocalToWorldMatrix();
    EXPECT_NE(child.WorldVersion(), childVersion);
    EXPECT_NE(child.WorldVersion(), 0u);
}

}  // namespace
