/*
 * Blows up small rings of pieces with a bomb and steps the application to see which pieces are
 * thrown, how they fly and when they go. Shatter builds a ring under one root object, so a test
 * can hide or destroy the whole group at once. Detonate returns how many pieces it threw and
 * FlyingCount how many are still in flight. Time is counted in frames of 0.02 s.
 */
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/explosion.h"
#include "tests/engine/physics/physics_fixture.h"

using namespace engine;

namespace {

class ExplosionTest : public PhysicsTest {
protected:
    // A fixed seed makes the random draws repeat from run to run, so the thresholds below meet the
    // same flight.
    ExplosionTest() { Random::InitState(7); }

    // A shattered obstacle: a hidden group of pieces around `centre`.
    GameObject& Shatter(const Vector3& centre, int count) {
        GameObject& root = Object("Shatter", centre);
        for (int i = 0; i < count; ++i) {
            GameObject& piece = app.GetScene().CreateGameObject("Piece" + std::to_string(i), &root.GetTransform());
            // With count 4 the pieces stand at 0, 90, 180 and 270 degrees, 0.5 from the centre.
            float a = 2 * Mathf::PI * i / count;
            piece.GetTransform().SetLocalPosition({0.5f * std::cos(a), 0.3f, 0.5f * std::sin(a)});
            piece.AddComponent<ExplosionPiece>();
        }
        return root;
    }
};

}  // namespace

TEST_F(ExplosionTest, PiecesFlyOutwardFallShrinkAndAreRemoved) {
    GameObject& shatter = Shatter({0, 0, 10}, 6);
    GameObject& far = Shatter({0, 0, 30}, 2);  // out of reach
    GameObject& bombObject = Object("Bomb", {0, 0, 9.5f});
    Explosion& bomb = bombObject.AddComponent<Explosion>();
    int reported = -1;
    bomb.Detonated.Add([&](int n) { reported = n; });

    // An ObjectRef tests false once its object is gone, which the last checks rely on; a plain
    // pointer would dangle.
    std::vector<ObjectRef<GameObject>> pieces;
    std::vector<Vector3> start;
    for (Transform* t : shatter.GetTransform().Children()) {
        pieces.emplace_back(&t->GetGameObject());
        start.push_back(t->GetPosition());
    }
    Vector3 farStart = far.GetTransform().GetChild(0)->GetPosition();

    EXPECT_EQ(bomb.Detonate(), 6);
    // No step runs in between, so the event has to fire inside Detonate.
    EXPECT_EQ(reported, 6);
    Vector3 centre = bombObject.GetTransform().GetPosition();
    app.StepFrames(10);  // 0.2 s
    for (size_t i = 0; i < pieces.size(); ++i) {
        Transform& t = pieces[i]->GetTransform();
        Vector3 moved = t.GetPosition() - start[i];
        Vector3 away = Vec::Normalized(start[i] - centre);
        // More than 0.5 in this direction within 0.2 s is an average of over 2.5 units per second
        // outward.
        EXPECT_GT(glm::dot(moved, away), 0.5f) << "piece " << i << " moves away from the centre";
        EXPECT_GT(Quat::Angle(t.GetRotation(), Quat::Identity()), 10.f) << "and spins";
        EXPECT_EQ(t.GetLocalScale(), Vector3(1)) << "not shrinking yet";
    }
    // Gravity bends the flight down again.
    float risen = pieces[0]->GetTransform().GetPosition().y;
    app.StepFrames(50);  // 1.2 s
    EXPECT_LT(pieces[0]->GetTransform().GetPosition().y, risen);
    app.StepFrames(25);  // 1.7 s: in the last half second
    float scale = pieces[0]->GetTransform().GetLocalScale().x;
    EXPECT_GT(scale, 0.f);
    EXPECT_LT(scale, 1.f);
    app.StepFrames(16);  // past 2 s
    for (auto& p : pieces) EXPECT_FALSE(p) << "removed after its lifetime";
    EXPECT_EQ(bomb.FlyingCount(), 0);
    EXPECT_EQ(far.GetTransform().GetChild(0)->GetPosition(), farStart);
}

TEST_F(ExplosionTest, OnlyRestingActivePiecesAreThrown) {
    GameObject& first = Shatter({0, 0, 0}, 3);
    GameObject& hidden = Shatter({0, 0, 0}, 3);
    hidden.SetActive(false);
    Explosion& bomb = Object("Bomb").AddComponent<Explosion>();
    EXPECT_EQ(bomb.Detonate(), 3);
    app.Step();
    // A second blast leaves the flying pieces alone; the pieces revealed since are thrown.
    hidden.SetActive(true);
    // The result counts only newly thrown pieces: 3 here, which with the 3 already in flight make
    // 6.
    EXPECT_EQ(bomb.Detonate(), 3);
    EXPECT_EQ(bomb.FlyingCount(), 6);
    (void)first;
}

TEST_F(ExplosionTest, FlightFollowsGameTime) {
    GameObject& shatter = Shatter({0, 0, 0}, 1);
    Explosion& bomb = Object("Bomb", {0, -1, 0}).AddComponent<Explosion>();
    bomb.Detonate();
    Transform& piece = *shatter.GetTransform().GetChild(0);
    Time::SetTimeScale(0);
    Vector3 p = piece.GetPosition();
    // At normal scale 200 frames are 4 s, twice the lifetime of a piece.
    app.StepFrames(200);
    Time::SetTimeScale(1);
    EXPECT_EQ(piece.GetPosition(), p);
    EXPECT_EQ(bomb.FlyingCount(), 1);
}

TEST_F(ExplosionTest, PiecesDestroyedWithTheirObstacleAreDropped) {
    GameObject& shatter = Shatter({0, 0, 0}, 4);
    Explosion& bomb = Object("Bomb").AddComponent<Explosion>();
    bomb.Detonate();
    app.Step();
    // One frame into the flight no piece has expired, so only this destruction can bring the count
    // to 0.
    Destroy(shatter);
    app.StepFrames(2);
    EXPECT_EQ(bomb.FlyingCount(), 0);
}
