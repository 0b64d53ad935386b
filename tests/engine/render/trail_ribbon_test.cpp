// The ribbon a trail is drawn as: joined bends without folds or spikes, round ends, and the
// short blend where a trail takes over from another in a new colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/trail_renderer.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

struct PathCase {
    const char* name;
    float sideStep;  // sideways per point, changing sign every `run` points
    int run;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class TrailRibbonTest : public ::testing::Test {
protected:
    TrailRenderer& MakeTrail() {
        auto& trail = scene.CreateGameObject("Stroke").AddComponent<TrailRenderer>();
        trail.alignment = TrailAlignment::TransformUp;
        trail.startWidth = trail.endWidth = 0.44f;
        trail.startColor = trail.endColor = Color(0, 0, 1, 1);
        trail.emitting = false;
        return trail;
    }
    // Points 0.06 apart along +z, swerving sideways as a steered crayon does.
    std::vector<Vector3> Path(const PathCase& c) const {
        std::vector<Vector3> points;
        Vector3 p{0, 0, 0};
        for (int i = 0; i < 120; ++i) {
            points.push_back(p);
            const float sign = (c.run > 0 && (i / c.run) % 2 == 1) ? -1.f : 1.f;
            p += Vector3(c.sideStep * sign, 0, 0.06f);
        }
        return points;
    }
    static float DistanceToPath(const Vector3& q, const std::vector<Vector3>& path) {
        float best = 1e9f;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const Vector3 ab = path[i + 1] - path[i];
            const float t = std::clamp(glm::dot(q - path[i], ab) / glm::dot(ab, ab), 0.f, 1.f);
            best = std::min(best, glm::length(q - (path[i] + ab * t)));
        }
        return best;
    }

    Application app{testing_support::HeadlessTestConfig()};
    Scene& scene = app.GetScene();
};

class TrailRibbonPathTest : public TrailRibbonTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(TrailRibbonPathTest, BendsAreJoinedWithoutFoldsOrSpikesAndBothEndsAreRound) {
    TrailRenderer& trail = MakeTrail();
    const std::vector<Vector3> path = Path(GetParam());
    for (const Vector3& p : path) trail.AddPoint(p);
    const TrailRenderer::Ribbon& ribbon = trail.BuildRibbon({0, 5, -5}, 0);
    ASSERT_FALSE(ribbon.indices.empty());
    ASSERT_EQ(ribbon.indices.size() % 3, 0u);
    const Vector3 up{0, 1, 0};
    int folded = 0;
    for (size_t i = 0; i < ribbon.indices.size(); i += 3) {
        const Vector3& a = ribbon.vertices[ribbon.indices[i]].position;
        const Vector3& b = ribbon.vertices[ribbon.indices[i + 1]].position;
        const Vector3& c = ribbon.vertices[ribbon.indices[i + 2]].position;
        if (glm::dot(glm::cross(b - a, c - a), up) < -1e-6f) ++folded;
    }
    EXPECT_EQ(folded, 0) << "triangles turned over: the strip folds on itself";
    // Every edge point lies within half the width of the line: no spike on the outside of a bend.
    float farthest = 0;
    for (const TrailRenderer::Vertex& v : ribbon.vertices)
        farthest = std::max(farthest, DistanceToPath(v.position, path));
    EXPECT_LT(farthest, 0.22f + 0.02f);
    // The ends are half discs: the ribbon reaches half the width beyond the newest and the
    // oldest point, straight ahead and straight back.
    auto reach = [&](const Vector3& end, const Vector3& out) {
        float most = -1e9f;
        for (const TrailRenderer::Vertex& v : ribbon.vertices) most = std::max(most, glm::dot(v.position - end, out));
        return most;
    };
    const Vector3 headDir = glm::normalize(path[path.size() - 1] - path[path.size() - 2]);
    const Vector3 tailDir = glm::normalize(path[0] - path[1]);
    EXPECT_NEAR(reach(path.back(), headDir), 0.22f, 0.03f);
    EXPECT_NEAR(reach(path.front(), tailDir), 0.22f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Paths, TrailRibbonPathTest,
                         ::testing::Values(PathCase{"Straight", 0, 0}, PathCase{"GentleSwerves", 0.02f, 30},
                                           PathCase{"SharpSwerves", 0.09f, 25}, PathCase{"HairpinSwerves", 0.3f, 8}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(TrailRibbonTest, AStretchGoingOnFromAnotherMeetsItSquareAndBlendsInFromItsColour) {
    TrailRenderer& before = MakeTrail();
    before.startColor = before.endColor = Color(1, 0, 0, 1);
    before.AddPoint({0, 0, -1});
    before.AddPoint({0, 0, 0});
    TrailRenderer& trail = MakeTrail();
    trail.TakeOverFrom(before, 0.4f);
    ASSERT_EQ(trail.PositionCount(), 1);
    for (int i = 1; i <= 20; ++i) trail.AddPoint({0, 0, 0.1f * static_cast<float>(i)});
    const TrailRenderer::Ribbon& ribbon = trail.BuildRibbon({0, 5, -5}, 0);
    // The strip's own vertices come in pairs, one pair per point, oldest first.
    auto colourAt = [&](int point) { return ribbon.vertices[static_cast<size_t>(2 * point)].color; };
    EXPECT_NEAR(colourAt(0).r, 1, 1e-4f);
    EXPECT_NEAR(colourAt(0).b, 0, 1e-4f);
    const Color middle = colourAt(2);  // 0.2 along
    EXPECT_GT(middle.r, 0.3f);
    EXPECT_GT(middle.b, 0.3f);
    EXPECT_GT(colourAt(3).b, middle.b);
    for (int point = 4; point <= 20; ++point) EXPECT_EQ(colourAt(point), Color(0, 0, 1, 1)) << point;
    // The two meet square at the join: neither reaches over the other.
    float overlap = 0;
    for (const TrailRenderer::Vertex& v : ribbon.vertices) overlap = std::max(overlap, -v.position.z);
    for (const TrailRenderer::Vertex& v : before.BuildRibbon({0, 5, -5}, 0).vertices)
        overlap = std::max(overlap, v.position.z);
    EXPECT_LT(overlap, 1e-4f);
    // A cleared trail starts in its own colour again.
    trail.Clear();
    for (int i = 0; i <= 3; ++i) trail.AddPoint({0, 0, 0.1f * static_cast<float>(i)});
    EXPECT_EQ(trail.BuildRibbon({0, 5, -5}, 0).vertices[0].color, Color(0, 0, 1, 1));
}

TEST_F(TrailRibbonTest, FewerThanTwoPointsDrawNothing) {
    TrailRenderer& trail = MakeTrail();
    EXPECT_TRUE(trail.BuildRibbon({0, 5, -5}, 0).indices.empty());
    trail.AddPoint({0, 0, 0});
    EXPECT_TRUE(trail.BuildRibbon({0, 5, -5}, 0).indices.empty());
}

}  // namespace
