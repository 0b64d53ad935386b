// The ground the track renderer lays under a winding track with a hill: it leaves out only
// what the band hides, in one piece without cracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "engine/spline/spline.h"
#include "src/game/gameplay/behaviours/track_renderer.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// Whether a triangle of the mesh covers (x, z), seen from above.
bool CoveredFromAbove(const engine::Mesh& mesh, float x, float z) {
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const engine::Vector3 &a = v[idx[i]].position, &b = v[idx[i + 1]].position, &c = v[idx[i + 2]].position;
        auto side = [&](const engine::Vector3& p, const engine::Vector3& q) {
            return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x);
        };
        const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
    return false;
}

class TrackGroundTest : public ::testing::Test {
protected:
    TrackGroundTest() : app(testing_support::HeadlessTestConfig()) {
        engine::ResetProcessState();
        engine::GameObject& object = scene.CreateGameObject("Track");
        spline = &object.AddComponent<engine::Spline>();
        // Flat and winding, then over a hill, then flat again.
        spline->SetPoints(
            {{0, 0, -12}, {0, 0, 0}, {4, 0, 20}, {-5, 0, 45}, {0, 0, 70}, {2, 1.5f, 90}, {0, 0, 110}, {-3, 0, 140}});
        track = &object.AddComponent<TrackRenderer>();
        ground = object.GetTransform().Find("Ground")->GetGameObject().GetComponent<engine::MeshRenderer>();
        for (float d = 0; d <= spline->Length(); d += 0.1f) line.push_back(spline->PositionAtDistance(d));
    }

    // The lateral distance of (x, z) from the band's middle line and the track's height there.
    void NearestOnLine(float x, float z, float& distance, float& height) const {
        distance = 1e9f;
        for (const engine::Vector3& p : line) {
            const float dd = std::hypot(p.x - x, p.z - z);
            if (dd < distance) {
                distance = dd;
                height = p.y;
            }
        }
    }

    // Whether a triangle of the ground's mesh covers (x, z), seen from above.
    bool Covered(float x, float z) const { return CoveredFromAbove(*ground->GetMesh(), x, z); }

    engine::Application app;
    engine::Scene& scene = app.GetScene();
    engine::Spline* spline = nullptr;
    TrackRenderer* track = nullptr;
    engine::MeshRenderer* ground = nullptr;
    std::vector<engine::Vector3> line;  // the band's middle, finely sampled
};

TEST_F(TrackGroundTest, TheGroundLeavesOutOnlyTheMiddleOfTheBandWhereItLiesFlat) {
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->skyOutline.size(), 4u);
    const engine::Vector3 lo = ground->skyOutline[0], hi = ground->skyOutline[2];
    const float half = track->_width * 0.5f;
    int middle = 0, middleLeftOut = 0, hillLeftOut = 0;
    for (float z = lo.z + 0.13f; z < hi.z; z += 0.37f) {
        // Across the track's whole width and a good way beyond (the ground farther out is whole).
        for (float x = -14.11f; x < 14; x += 0.37f) {
            float distance = 0, height = 0;
            NearestOnLine(x, z, distance, height);
            const bool covered = Covered(x, z);
            // What is left out lies under the band, well inside its sides.
            if (!covered) {
                ASSERT_LT(distance, half - 0.75f) << "at " << x << ", " << z;
            }
            if (distance < 1.0f) {
                if (height < lo.y + 0.1f) {
                    ++middle;
                    middleLeftOut += !covered;
                } else if (height > lo.y + 0.3f) {
                    hillLeftOut += !covered;
                }
            }
        }
    }
    // Most of the band's middle where it lies low is not rasterised twice; over the hill (where
    // the band is raised and the ground beside and under it shows) nothing is left out.
    EXPECT_GT(middleLeftOut, middle * 3 / 4);
    EXPECT_EQ(hillLeftOut, 0);
}

TEST_F(TrackGroundTest, NoCornerOfTheGroundLiesOnAnotherTrianglesEdge) {
    // A corner inside another triangle's edge (a T-junction) can leave pixels that neither
    // triangle covers.
    const auto& v = ground->GetMesh()->Vertices();
    const auto& idx = ground->GetMesh()->Indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        for (int e = 0; e < 3; ++e) {
            const engine::Vector3 a = v[idx[i + e]].position, b = v[idx[i + (e + 1) % 3]].position;
            const float length = std::hypot(b.x - a.x, b.z - a.z);
            for (const engine::MeshVertex& corner : v) {
                const engine::Vector3 p = corner.position;
                const float t = ((p.x - a.x) * (b.x - a.x) + (p.z - a.z) * (b.z - a.z)) / (length * length);
                if (t <= 1e-4f || t >= 1 - 1e-4f) continue;
                const float off = std::abs((b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x)) / length;
                ASSERT_GT(off, 1e-3f) << "corner " << p.x << ", " << p.z << " on the edge from " << a.x << ", " << a.z
                                      << " to " << b.x << ", " << b.z;
            }
        }
    }
}

// The track's own mesh, drawn (it is empty headless): straights run together into long quads,
// curves keep their fine steps, and the strips still cover the whole band without a gap.
TEST(TrackMeshTest, StraightsRunTogetherAndTheBandStaysCovered) {
    engine::Application app(testing_support::OffscreenTestConfig(64, 64));
    engine::ResetProcessState();
    engine::GameObject& object = app.GetScene().CreateGameObject("Track");
    engine::Spline& spline = object.AddComponent<engine::Spline>();
    // Straight for 40 units, then a bend.
    spline.SetPoints({{0, 0, -10}, {0, 0, 0}, {0, 0, 20}, {0, 0, 40}, {8, 0, 60}, {0, 0, 80}});
    TrackRenderer& track = object.AddComponent<TrackRenderer>();
    const engine::Mesh& mesh =
        *object.GetTransform().Find("Track")->GetGameObject().GetComponent<engine::MeshRenderer>()->GetMesh();
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    ASSERT_FALSE(idx.empty());

    float longestOnStraight = 0, longestInBend = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const engine::Vector3 &a = v[idx[i]].position, &b = v[idx[i + 1]].position, &c = v[idx[i + 2]].position;
        const float span = std::max({a.z, b.z, c.z}) - std::min({a.z, b.z, c.z});
        const float z = (a.z + b.z + c.z) / 3;
        if (z > 2 && z < 38) longestOnStraight = std::max(longestOnStraight, span);
        if (z > 45 && z < 75)
            longestInBend =
                std::max(longestInBend, std::hypot(span, std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x})));
    }
    EXPECT_GT(longestOnStraight, 1.5f);
    // A quad in the bend is one step long; its diagonal spans at most the band's width and the step.
    EXPECT_LT(longestInBend, std::hypot(track._width + 2 * track._edgeWidth + 0.8f, 0.52f));

    // Every point of the band, its edges and their shadows is under some triangle, seen from above.
    auto covered = [&](float x, float z) { return CoveredFromAbove(mesh, x, z); };
    const float reach = track._width * 0.5f + track._edgeWidth + 0.3f;
    for (float d = 0.1f; d < spline.Length() - 0.1f; d += 0.37f) {
        const engine::SplineSample s = spline.EvaluateAtDistance(d);
        for (float o = -reach; o <= reach; o += 0.23f) {
            const engine::Vector3 p = s.position + s.right * o;
            ASSERT_TRUE(covered(p.x, p.z)) << "at distance " << d << ", offset " << o;
        }
    }
    // The outer sides still pass through the corners of the half-unit steps, to the millimetre
    // (a run taken together across a bend would cut inside them).
    const float outer = track._width * 0.5f + track._edgeWidth + 0.35f - 0.002f;
    for (float d = 0.5f; d < spline.Length() - 0.5f; d += 0.5f) {
        const engine::SplineSample s = spline.EvaluateAtDistance(d);
        for (float o : {-outer, outer}) {
            const engine::Vector3 p = s.position + s.right * o;
            ASSERT_TRUE(covered(p.x, p.z)) << "at distance " << d << ", offset " << o;
        }
    }
}

}  // namespace
}  // namespace crayon
