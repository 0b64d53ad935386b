// Obstacles, dot sections and the end platform, as shipped, on a straight track built in code.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/gameplay/behaviours/camera_proximity_fade.h"
#include "src/game/gameplay/behaviours/crayon_part_behaviour.h"
#include "src/game/gameplay/behaviours/dot_behaviour.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/behaviours/obstacle_behaviour.h"
#include "src/game/gameplay/behaviours/obstacle_object.h"
#include "src/game/gameplay/controllers/connect_dots_controller.h"
#include "tests/game/gameplay/crayon_fixture.h"

namespace crayon {
namespace {

using testing_crayon::CrayonWorld;
using testing_crayon::TestLevel;

class TrackObjectsTest : public CrayonWorld {
protected:
    void SetUp() override {
        CrayonWorld::SetUp();
        ListenForCompletion();
        t = BuildLevel();
        app->Step();
    }
    TestLevel t;
};

// ---- Blockers ----

TEST_F(TrackObjectsTest, MovingBlockersRiseAndSinkWithTheirColliderOffWhileLow) {
    std::vector<BlockerBehaviour*> blockers;
    for (int i = 0; i < 6; ++i)
        blockers.push_back(Place(t, "Prefabs/Blocker", 30.f + 3.f * static_cast<float>(i))
                               ->GetComponentInChildren<BlockerBehaviour>());
    app->Step();
    int moving = 0;
    for (BlockerBehaviour* b : blockers) moving += b->IsMoving() ? 1 : 0;
    ASSERT_GT(moving, 0);
    Run(0.12);
    float highest = 0, lowest = 10;
    for (int frame = 0; frame < 300; ++frame) {
        app->Step();
        for (BlockerBehaviour* b : blockers) {
            if (!b->IsMoving()) continue;
            const float value = b->GetTransform().GetLocalScale().y;
            ASSERT_FLOAT_EQ(b->ObstacleHeight(), 2 * value);
            ASSERT_EQ(b->_collider->IsEnabled(), value > 0.05f) << "frame " << frame << " value " << value;
            highest = std::max(highest, value);
            lowest = std::min(lowest, value);
        }
    }
    // Risen to a half-height in [0.4, 0.8] and sunk back to 0.01.
    EXPECT_GE(highest, 0.4f);
    EXPECT_LE(highest, 0.8f);
    EXPECT_NEAR(lowest, 0.01f, 0.02f);
    // A coloured blocker wears one of its colours on its own material.
    BlockerBehaviour* b = blockers[0];
    const engine::Color c = b->_renderers[0]->DrawnMaterial()->GetColor();
    EXPECT_NE(std::find(b->_colors.begin(), b->_colors.end(), c), b->_colors.end());
}

TEST_F(TrackObjectsTest, EndGameBlockersNeitherMoveNorChangeColourAndTurnSolidAfterATenthOfASecond) {
    auto* b = Place(t, "Prefabs/Blocker", 30.f)->GetComponentInChildren<BlockerBehaviour>();
    b->_endGameBlocker = true;
    app->Step();
    EXPECT_FALSE(b->IsMoving());
    EXPECT_FALSE(b->_renderers[0]->HasMaterialInstance());
    EXPECT_FALSE(b->_collider->IsEnabled());
    Run(0.12);
    EXPECT_TRUE(b->_collider->IsEnabled());
    EXPECT_FLOAT_EQ(b->ObstacleHeight(), 1.0f);
    b->SetObstacleHeight(0.6f);
    EXPECT_FLOAT_EQ(b->ObstacleHeight(), 1.2f);
    EXPECT_FLOAT_EQ(b->GetTransform().GetLocalPosition().y, 0.6f);
}

TEST_F(TrackObjectsTest, AHitLeavesABlockerIntactAndOpenAndABoostHitShattersIt) {
    auto* plain = Place(t, "Prefabs/Blocker", 30.f)->GetComponentInChildren<BlockerBehaviour>();
    auto* boosted = Place(t, "Prefabs/Blocker", 35.f)->GetComponentInChildren<BlockerBehaviour>();
    Run(0.3);
    plain->OnObstacleHit(false);
    boosted->OnObstacleHit(true);
    EXPECT_EQ(log.Count("OnObstacleHit"), 2u);
    EXPECT_TRUE(plain->_main->ActiveSelf());
    EXPECT_FALSE(plain->_shatter->ActiveSelf());
    EXPECT_FALSE(plain->_collider->IsEnabled());
    EXPECT_FALSE(boosted->_main->ActiveSelf());
    EXPECT_TRUE(boosted->_shatter->ActiveSelf());
    EXPECT_FALSE(boosted->IsMoving());
    const float height = boosted->ObstacleHeight();
    Run(4);
    EXPECT_FLOAT_EQ(boosted->ObstacleHeight(), height);
    EXPECT_FALSE(boosted->_collider->IsEnabled());
    // A moving blocker hit without boost sinks, and may turn solid again in its next cycle.
    if (plain->IsMoving()) {
        EXPECT_FALSE(plain->IsHit());
        Run(3);
        EXPECT_TRUE(plain->_collider->IsEnabled() || plain->GetTransform().GetLocalScale().y <= 0.05f);
    }
}

// ---- Cutters ----

TEST_F(TrackObjectsTest, ACutterSwingsUntilTheCrayonIsTwoUnitsPastIt) {
    engine::GameObject* cutter = Place(t, "Prefabs/Cutter", 30.f);
    auto* blade = cutter->GetComponentInChildren<CutterBehaviour>();
    app->Step();
    const engine::Quaternion before = blade->GetTransform().GetLocalRotation();
    Run(0.5);
    EXPECT_TRUE(blade->IsSwinging());
    EXPECT_GT(engine::Quat::Angle(before, blade->GetTransform().GetLocalRotation()), 5.f);
    t.follower->SetDistance(31.9f);
    Run(0.1);
    EXPECT_TRUE(blade->GetGameObject().ActiveSelf());
    t.follower->SetDistance(32.1f);
    Run(0.1);
    EXPECT_FALSE(blade->GetGameObject().ActiveSelf());
    EXPECT_FALSE(blade->IsSwinging());
}

TEST_F(TrackObjectsTest, ACutterSwingingThroughTheCrayonCutsItAboveThePartItHits) {
    Run(0.6);  // the parts' words come from the panel half a second after start
    engine::GameObject* cutter = Place(t, "Prefabs/Cutter", 3.f);
    auto* blade = cutter->GetComponentInChildren<CutterBehaviour>();
    // The crayon waits under the gantry for the blade.
    t.follower->SetDistance(3.f);
    ASSERT_TRUE(RunUntil([&] { return t.stack->Parts().size() < 5; }, 6));
    EXPECT_EQ(log.Count("OnObstacleHit"), 1u);
    EXPECT_FALSE(blade->_collider->IsEnabled());
    const size_t left = t.stack->Parts().size();
    EXPECT_GE(left, 2u);  // the blade passes above the tip
    EXPECT_NE(t.stack->Parts().back()->GetGameObject().GetName().find("CrayonBack"), std::string::npos);
    const auto& bad = engine::Resources::Load<TextData>("TextData/Bad")->_texts;
    EXPECT_NE(std::find(bad.begin(), bad.end(), hud->Words->_text->GetText()), bad.end())
        << hud->Words->_text->GetText();
    // It acts once.
    Run(5);
    EXPECT_EQ(t.stack->Parts().size(), left);
}

TEST_F(TrackObjectsTest, ABoostHitShattersACutterInThePoseOfItsBlade) {
    auto* blade = Place(t, "Prefabs/Cutter", 30.f)->GetComponentInChildren<CutterBehaviour>();
    Run(0.7);
    blade->OnObstacleHit(true);
    EXPECT_FALSE(blade->IsSwinging());
    EXPECT_FALSE(blade->_main->ActiveSelf());
    ASSERT_TRUE(blade->_shatter->ActiveSelf());
    EXPECT_LT(
        engine::Quat::Angle(blade->_shatter->GetTransform().GetRotation(), blade->_main->GetTransform().GetRotation()),
        0.01f);
}

// The camera, close behind a short crayon, flies about as high as a cutter's crossbar: the gate
// fades out as the camera comes near or the crayon has passed it, and is drawn again once the
// camera has left it behind.
TEST_F(TrackObjectsTest, ACuttersGateFadesOutAsTheCameraComesNearAndBackAsItLeaves) {
    engine::GameObject* cutter = Place(t, "Prefabs/Cutter", 20.f);
    t.vcam->SetEnabled(false);
    engine::Transform& camera = engine::Camera::Main()->GetTransform();
    engine::Transform* beamObject = cutter->GetTransform().Find("Gantry/Beam");
    ASSERT_NE(beamObject, nullptr);
    auto beam = [&]() -> engine::MeshRenderer& {
        return *beamObject->GetGameObject().GetComponent<engine::MeshRenderer>();
    };
    struct Case {
        float z;
        bool drawn;
        float minAlpha, maxAlpha;
    };
    // The crossbar's box spans z 19.825 … 20.175 at heights 3.3 … 3.6.
    for (const Case& c : {Case{12, true, 1, 1}, Case{17.5f, true, 0.2f, 0.8f}, Case{19.5f, false, 0, 0},
                          Case{20.f, false, 0, 0}, Case{28, true, 1, 1}}) {
        camera.SetPosition({0, 3.7f, c.z});
        app->Step();
        EXPECT_EQ(beam().IsEnabled(), c.drawn) << "camera at z " << c.z;
        const float alpha = beam().DrawnMaterial()->GetColor().a;
        if (c.drawn) {
            EXPECT_GE(alpha, c.minAlpha - 1e-4f) << "camera at z " << c.z;
            EXPECT_LE(alpha, c.maxAlpha + 1e-4f) << "camera at z " << c.z;
        }
    }
    // Following the crayon, the camera lets the gate go as soon as the crayon has passed it:
    // from then on the gate would stand between the camera and the crayon.
    t.vcam->SetEnabled(true);
    for (const Case& c : {Case{19.5f, true, 1, 1}, Case{21.5f, false, 0, 0}}) {
        t.follower->SetDistance(c.z);
        app->StepFrames(2);
        EXPECT_EQ(beam().IsEnabled(), c.drawn) << "crayon at z " << c.z;
        if (c.drawn) {
            EXPECT_NEAR(beam().DrawnMaterial()->GetColor().a, c.minAlpha, 1e-4f) << "crayon at z " << c.z;
        }
    }
    // The shared material stays as it is: each gate fades its own copies.
    EXPECT_EQ(engine::Resources::Load<engine::Material>("Materials/Obstacles/Dark")->GetColor().a, 1.f);
}

TEST_F(TrackObjectsTest, PlacementPutsTheObstacleInItsLaneAtItsHeightAndYaw) {
    engine::GameObject* root = Place(t, "Prefabs/Cutter", 0);
    auto* placement = root->GetComponent<ObstacleBehaviour>();
    placement->_spline.Reset(root->GetComponent<engine::SplinePositioner>());
    placement->_position = 12;
    placement->_laneX = -1;
    placement->_height = 2.5f;
    placement->_rotY = 20;
    app->Step();
    EXPECT_NEAR(root->GetTransform().GetPosition().z, 12, 1e-4f);
    const engine::Vector3 p = placement->_child->GetLocalPosition();
    EXPECT_FLOAT_EQ(p.x, -1);
    EXPECT_FLOAT_EQ(p.y, 2.5f);
    EXPECT_NEAR(placement->_child->GetLocalEulerAngles().y, 20, 1e-3f);
}

// ---- Dots ----

class DotsTest : public TrackObjectsTest {
protected:
    ConnectDotsController* Section(const char* prefab, float distance, float lateral = 0) {
        auto* section = Place(t, prefab, distance, lateral)->GetComponent<ConnectDotsController>();
        app->Step();
        return section;
    }
    DotBehaviour& Dot(ConnectDotsController& s, size_t i) { return *s._connectDots[i]; }
};

TEST_F(DotsTest, DotsAreLaidAlongTheirCurveBehindTheSectionAndWaitInTheEmptyMaterial) {
    ConnectDotsController* s = Section("Prefabs/DotSection_Slant", 30);
    const size_t n = s->_connectDots.size();
    ASSERT_EQ(n, 12u);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const engine::Vector3 p = Dot(*s, i).GetTransform().GetLocalPosition();
        EXPECT_NEAR(p.z, -0.35f * static_cast<float>(i + 1), 1e-5f);
        EXPECT_NEAR(p.x, s->_dotPlacementCurve.Evaluate((static_cast<float>(i) + 0.5f) / 12.f), 1e-5f);
        EXPECT_EQ(Dot(*s, i).Renderer()->GetSharedMaterial(), s->_emptyMat.Shared());
        EXPECT_EQ(Dot(*s, i).ConnectDotsController.Get(), s);
        EXPECT_NEAR(Dot(*s, i).StartPosition().z, 30 + p.z, 1e-4f);
    }
}

TEST_F(DotsTest, SharesMissedDotsAndEachDotCountsOnce) {
    ConnectDotsController* s = Section("Prefabs/DotSection", 30);
    s->_connectDots.resize(5);  // a row of five
    for (size_t i = 0; i < 5; ++i) Dot(*s, i).DotInit(static_cast<int>(i), s->_emptyMat.Shared(), s);
    float sum = 0;
    auto [share, last] = s->OnADotCollected(Dot(*s, 4));
    EXPECT_FLOAT_EQ(share, 0.2f);
    EXPECT_TRUE(last);
    sum += share;
    // Touching dot 2 passes dots 3 (already behind) and marks it missed.
    sum += s->OnADotCollected(Dot(*s, 2)).first;
    EXPECT_TRUE(Dot(*s, 3).IsMissed());
    EXPECT_EQ(Dot(*s, 3).Renderer()->GetSharedMaterial(), s->_missedMat.Shared());
    EXPECT_EQ(Dot(*s, 2).Renderer()->GetSharedMaterial(), s->_fillMat.Shared());
    EXPECT_FALSE(Dot(*s, 4).IsMissed());
    // Touching the missed dot afterwards still counts it, with the filled material, once.
    sum += s->OnADotCollected(Dot(*s, 3)).first;
    EXPECT_NEAR(sum, 0.6f, 1e-5f);
    EXPECT_TRUE(Dot(*s, 3).IsCollected);
    EXPECT_EQ(Dot(*s, 3).Renderer()->GetSharedMaterial(), s->_fillMat.Shared());
    EXPECT_FLOAT_EQ(s->OnADotCollected(Dot(*s, 3)).first, 0);
    EXPECT_FLOAT_EQ(s->OnADotCollected(Dot(*s, 2)).first, 0);
    sum += s->OnADotCollected(Dot(*s, 1)).first;
    sum += s->OnADotCollected(Dot(*s, 0)).first;
    EXPECT_NEAR(sum, 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(s->CheckProgress(), 1.f);
}

TEST_F(DotsTest, AMissedDotShakesOnceAndComesBackToItsPlace) {
    ConnectDotsController* s = Section("Prefabs/DotSection", 30);
    DotBehaviour& dot = Dot(*s, 5);
    const engine::Vector3 home = dot.StartPosition();
    dot.OnMissed(s->_missedMat.Shared());
    Run(0.1);
    EXPECT_NEAR(dot.GetTransform().GetPosition().x, home.x - 0.2f, 0.02f);
    dot.OnMissed(s->_missedMat.Shared());  // no second shake
    Run(0.15);
    EXPECT_GT(dot.GetTransform().GetPosition().x, home.x);
    Run(0.2);
    EXPECT_NEAR(glm::length(dot.GetTransform().GetPosition() - home), 0, 1e-4f);
    Run(0.3);
    EXPECT_NEAR(glm::length(dot.GetTransform().GetPosition() - home), 0, 1e-4f);
}

TEST_F(DotsTest, DrivingThroughAStraightSectionFillsTheBarAndBoostsBeforeItsEnd) {
    Run(0.5);
    ConnectDotsController* s = Section("Prefabs/DotSection", 8);
    t.follower->SetSpeed(4);
    ASSERT_TRUE(RunUntil([&] { return s->CheckProgress() >= 1.f; }, 4)) << s->CheckProgress();
    EXPECT_EQ(hud->Bar->ComboCount(), 12);
    EXPECT_TRUE(hud->Bar->_comboParent->ActiveSelf());
    EXPECT_EQ(hud->Bar->_comboText->GetText(), "12X");
    ASSERT_TRUE(RunUntil([&] { return t.stack->IsBoostOn; }, 0.3));
    // Two seconds after the last dot the combo is over.
    Run(2.1);
    EXPECT_EQ(hud->Bar->ComboCount(), 0);
    EXPECT_FALSE(hud->Bar->_comboParent->ActiveSelf());
}

// ---- End platform ----

TEST_F(TrackObjectsTest, TheShippedPlatformAgreesWithItsEndGameMaterials) {
    auto* platform = Place(t, "Prefabs/EndPlatform", 30)->GetComponent<EndGamePlatformBehaviour>();
    std::vector<std::string> labels;
    std::vector<const engine::Material*> materials;
    for (auto& l : platform->_tmp) labels.push_back(l->GetText());
    for (auto& r : platform->_renderer) materials.push_back(r->GetSharedMaterial().get());
    platform->Set();
    const auto folder = engine::Resources::LoadAll<engine::Material>("EndGame");
    ASSERT_EQ(folder.size(), platform->_tmp.size());
    for (size_t i = 0; i < folder.size(); ++i) {
        EXPECT_EQ(labels[i], "x" + std::to_string(i + 1));
        EXPECT_EQ(platform->_tmp[i]->GetText(), labels[i]);
        EXPECT_EQ(materials[i], folder[i].get());
    }
    EXPECT_EQ(platform->Multiplier, 1);
    EXPECT_FALSE(platform->Success);
}

TEST_F(TrackObjectsTest, OnlyThePlayerCountsAndEachPlaneOnce) {
    auto* platform = Place(t, "Prefabs/EndPlatform", 3)->GetComponent<EndGamePlatformBehaviour>();
    // Another trigger runs across the platform first.
    engine::GameObject& other = GetScene().CreateGameObject("Other");
    auto& box = other.AddComponent<engine::BoxCollider>();
    box.SetTrigger(true);
    box.SetSize({0.4f, 0.4f, 0.1f});
    for (float z = 2; z < 27; z += 0.05f) {
        other.GetTransform().SetPosition({1.5f, 0.2f, z});
        app->Step();
    }
    EXPECT_FALSE(platform->Success);
    EXPECT_EQ(platform->Multiplier, 1);
    EXPECT_EQ(ends, 0);
    // The crayon then crosses the start plane and three multiplier planes, back and forth over
    // the third.
    t.follower->SetSpeed(4);
    ASSERT_TRUE(RunUntil([&] { return platform->Multiplier == 4; }, 3));
    t.follower->SetSpeed(0);
    EXPECT_TRUE(platform->Success);
    const float at = t.follower->GetDistance();
    t.follower->SetDistance(at - 0.5f);
    Run(0.1);
    t.follower->SetDistance(at);
    Run(0.1);
    EXPECT_EQ(platform->Multiplier, 4);
    // Used up there: a win with the multiplier three above where it started.
    t.stack->OnBlockerObstacleHit(100);
    Run(0.1);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(TrackObjectsTest, TheFinalPlaneEndsWithThePlatformsResultOneSecondLater) {
    Place(t, "Prefabs/EndPlatform", 3);
    t.follower->SetDistance(3 + 21.f);  // past the start plane unseen: the platform was not won
    // A jump, not a way travelled: the continuous crayon does not sweep the planes it skipped.
    t.stack->GetGameObject().GetComponent<engine::Collider>()->ResetPath();
    app->Step();
    t.follower->SetSpeed(4);
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }, 1));
    Run(1.05);
    EXPECT_EQ(completions, std::vector<bool>{false});
}

}  // namespace
}  // namespace crayon
