// The crayon stack on a straight track built in code, with the shipped crayon and pick-ups.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "src/game/gameplay/behaviours/collectable_part_behaviour.h"
#include "src/game/gameplay/behaviours/crayon_part_behaviour.h"
#include "src/game/gameplay/behaviours/dot_behaviour.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/behaviours/obstacle_object.h"
#include "src/game/gameplay/controllers/connect_dots_controller.h"
#include "src/game/gameplay/controllers/crayon_trail_particle_controller.h"
#include "tests/game/gameplay/crayon_fixture.h"

namespace crayon {
namespace {

using testing_crayon::CrayonWorld;
using testing_crayon::TestLevel;

class CrayonStackTest : public CrayonWorld {
protected:
    void SetUp() override {
        CrayonWorld::SetUp();
        ListenForCompletion();
        t = BuildLevel();
        app->Step();
        ASSERT_NE(t.stack, nullptr);
    }
    size_t Count() const { return t.stack->Parts().size(); }
    CrayonPartBehaviour* Part(size_t i) const { return t.stack->Parts()[i].Get(); }
    CrayonPartBehaviour* Cap() const { return t.stack->Parts().back().Get(); }
    float ParentY(size_t i) const { return Part(i)->GetTransform().GetLocalPosition().y; }
    TestLevel t;
};

TEST_F(CrayonStackTest, StartCrayonAtPencilPieceLevelOneHasATipThreePartsAndACap) {
    ASSERT_EQ(Count(), 5u);
    EXPECT_NE(Part(0)->GetGameObject().GetName().find("CrayonTip"), std::string::npos);
    EXPECT_NE(Cap()->GetGameObject().GetName().find("CrayonBack"), std::string::npos);
    for (size_t i = 1; i < 4; ++i) EXPECT_NE(Part(i)->GetGameObject().GetName().find("CrayonPart"), std::string::npos);
    // The parts stand on each other, each its height above the one below, siblings of the stack.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Part(i)->GetTransform().GetParent(), t.stack->GetTransform().GetParent());
    for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(ParentY(i) - ParentY(i - 1), 0.42f, 1e-3f);
    EXPECT_TRUE(log.Contains("Pencil piece level: 1"));
    // The line on the ground takes the tip's colour.
    auto* trail = t.stack->_crayonTrailParticle.Get();
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(trail->IsDrawing());
    EXPECT_EQ(trail->CurrentStroke()->startColor, CrayonColorData::Load()->GetTrailColorByColor(Part(0)->PartColor()));
}

TEST_F(CrayonStackTest, GrindsPointFourUnitsASecondAtSpeedFourAndNotWhileStoppedOrBoosting) {
    t.follower->SetSpeed(4);
    Run(0.5);
    EXPECT_NEAR(t.stack->CurrentHeight(), 0.2f, 0.01f);
    // The bottom part sinks into the ground as it is ground.
    EXPECT_NEAR(ParentY(0), 0.42f - t.stack->CurrentHeight(), 1e-3f);

    t.follower->SetSpeed(0);
    const float stopped = t.stack->CurrentHeight();
    Run(0.5);
    EXPECT_FLOAT_EQ(t.stack->CurrentHeight(), stopped);

    t.stack->StartBoostMode();
    ASSERT_TRUE(t.stack->IsBoostOn);
    t.follower->SetSpeed(6);
    Run(0.5);
    EXPECT_FLOAT_EQ(t.stack->CurrentHeight(), stopped);
}

TEST_F(CrayonStackTest, AGroundTipIsPooledAndTheLineTakesTheNextColour) {
    CrayonPartBehaviour* tip = Part(0);
    CrayonPartBehaviour* next = Part(1);
    t.follower->SetSpeed(4);
    // 0.42 / 0.4 s of travel, and a frame.
    ASSERT_TRUE(RunUntil([&] { return Count() == 4; }, 1.2));
    EXPECT_EQ(Part(0), next);
    EXPECT_FALSE(tip->GetGameObject().ActiveSelf());
    EXPECT_EQ(t.stack->PooledCount(), 1u);
    EXPECT_EQ(t.stack->_crayonTrailParticle->CurrentStroke()->startColor,
              CrayonColorData::Load()->GetTrailColorByColor(next->PartColor()));
}

TEST_F(CrayonStackTest, ANewColourGoesOnFromTheOldLineAndBlendsInFromItsColour) {
    CrayonTrailParticleController& trail = *t.stack->_crayonTrailParticle.Get();
    t.follower->SetSpeed(4);
    Run(0.3);
    engine::TrailRenderer* old = trail.CurrentStroke();
    ASSERT_NE(old, nullptr);
    const engine::Color oldColour = old->startColor;
    const CrayonColors red = CrayonColors::Red;
    const bool wasRed = oldColour == CrayonColorData::Load()->GetTrailColorByColor(red);
    trail.ChangeParticleColor(wasRed ? CrayonColors::Green : red);
    engine::TrailRenderer* fresh = trail.CurrentStroke();
    ASSERT_NE(fresh, old);
    EXPECT_FALSE(old->IsEmitting());
    ASSERT_GT(fresh->PositionCount(), 0);
    EXPECT_EQ(fresh->Points().front().position, old->Points().back().position);
    Run(0.3);
    const engine::TrailRenderer::Ribbon& ribbon = fresh->BuildRibbon({0, 5, -5}, 0);
    ASSERT_GT(fresh->PositionCount(), 4);
    // Oldest first: the join is in the old colour, the head in the new one.
    const engine::Color join = ribbon.vertices.front().color;
    const engine::Color head = ribbon.vertices[static_cast<size_t>(2 * fresh->PositionCount() - 1)].color;
    EXPECT_NEAR(join.r, oldColour.r, 1e-3f);
    EXPECT_NEAR(join.g, oldColour.g, 1e-3f);
    EXPECT_NEAR(join.b, oldColour.b, 1e-3f);
    EXPECT_NEAR(head.r, fresh->startColor.r, 1e-3f);
    EXPECT_NEAR(head.g, fresh->startColor.g, 1e-3f);
    EXPECT_NEAR(head.b, fresh->startColor.b, 1e-3f);
}

TEST_F(CrayonStackTest, ABlockerOfHeightOneTakesThreePartsOfPointFourTwo) {
    t.stack->OnBlockerObstacleHit(1.0f);
    EXPECT_EQ(Count(), 2u);
    // The cap is taken too when the blocker is higher than the rest.
    t.stack->OnBlockerObstacleHit(5.0f);
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(t.stack->IsGameOver());
}

TEST_F(CrayonStackTest, ABlockerMetOnTheTrackTakesItsHeightAndSaysSo) {
    engine::GameObject* blocker = Place(t, "Prefabs/Blocker", 2.5f);
    auto* wall = blocker->GetComponentInChildren<BlockerBehaviour>();
    wall->_endGameBlocker = true;  // standing still at its placed height
    app->Step();
    EXPECT_FLOAT_EQ(wall->ObstacleHeight(), 1.0f);
    Run(0.6);  // the words are taken from the panel half a second after start
    t.follower->SetSpeed(4);
    ASSERT_TRUE(RunUntil([&] { return Count() < 5; }, 2));
    t.follower->SetSpeed(0);
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(log.Count("OnObstacleHit"), 1u);
    EXPECT_FALSE(wall->_collider->IsEnabled());
    // The removed parts hop away and are pooled a second later.
    Run(1.1);
    EXPECT_EQ(t.stack->PooledCount(), 3u);
    const std::string& word = hud->Words->_text->GetText();
    const auto& bad = engine::Resources::Load<TextData>("TextData/Bad")->_texts;
    EXPECT_NE(std::find(bad.begin(), bad.end(), word), bad.end()) << word;
}

TEST_F(CrayonStackTest, ACutterThroughTheBottomOfSixPartsLeavesOnlyTheCap) {
    t.stack->AddCrayonParts();
    ASSERT_EQ(Count(), 6u);
    CrayonPartBehaviour* cap = Cap();
    t.stack->OnCutterObstacleHit(*Part(0));
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Part(0), cap);
    // A part that is no longer in the stack cuts nothing.
    CrayonPartBehaviour* gone = nullptr;
    for (auto* part : GetScene().FindObjectsOfType<CrayonPartBehaviour>())
        if (!t.stack->Contains(*part)) gone = part;
    ASSERT_NE(gone, nullptr);
    t.stack->OnCutterObstacleHit(*gone);
    EXPECT_EQ(Count(), 1u);
    // The cap is then ground away like any bottom part.
    t.follower->SetSpeed(4);
    ASSERT_TRUE(RunUntil([&] { return Count() == 0; }, 1.5));
    Run(0.1);
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(CrayonStackTest, PickUpPartsJoinUnderTheCapOneByOneTheLastPartFirst) {
    auto* piece = Place(t, "Prefabs/Collectable_3", 2.f)->GetComponent<CollectablePartBehaviour>();
    std::vector<CrayonPartBehaviour*> held;
    for (auto& ref : piece->CrayonPartList) held.push_back(ref.Get());
    ASSERT_EQ(held.size(), 3u);
    CrayonPartBehaviour* cap = Cap();
    t.follower->SetSpeed(4);
    ASSERT_TRUE(RunUntil([&] { return piece->IsCollected(); }, 2));
    // The first part joins at once, the next ones 0.025 s apart.
    EXPECT_EQ(Count(), 6u);
    EXPECT_EQ(Part(Count() - 2), held[2]);
    app->Step();
    app->Step();
    EXPECT_EQ(Count(), 7u);
    Run(0.1);
    ASSERT_EQ(Count(), 8u);
    EXPECT_EQ(Part(4), held[2]);
    EXPECT_EQ(Part(5), held[1]);
    EXPECT_EQ(Part(6), held[0]);
    EXPECT_EQ(Cap(), cap);
    EXPECT_EQ(held[0]->GetTransform().GetParent(), t.stack->GetTransform().GetParent());
    EXPECT_FALSE(piece->_crayonTip->ActiveSelf());
    EXPECT_FALSE(piece->GetGameObject().GetComponent<engine::Collider>()->IsEnabled());
    EXPECT_TRUE(piece->CrayonPartList.empty());
}

TEST_F(CrayonStackTest, TheCameraEasesBackAsTheCrayonGrows) {
    const engine::Vector3 direction = engine::Vec::Normalized(engine::Vector3(0, 6, -5.5f));
    Run(1.0);
    EXPECT_FLOAT_EQ(t.stack->CameraDistance(), 5.5f);  // five parts stand lower than the nearest distance
    PlayerData::Instance().SetPencilPieceLevel(7);
    t.stack->OnPencilPieceUpgrade();
    ASSERT_EQ(Count(), 11u);
    app->Step();
    const float target = ParentY(Count() - 1) * 1.66666f;
    Run(0.5);
    EXPECT_GT(t.stack->CameraDistance(), 5.5f);
    EXPECT_LT(t.stack->CameraDistance(), target - 0.1f);
    Run(2.0);
    EXPECT_NEAR(t.stack->CameraDistance(), target, 0.05f);
    const engine::Vector3 offset = t.vcam->GetFollowOffset();
    EXPECT_NEAR(offset.y, direction.y * t.stack->CameraDistance(), 1e-3f);
    EXPECT_NEAR(offset.z, direction.z * t.stack->CameraDistance(), 1e-3f);
}

TEST_F(CrayonStackTest, APickUpTouchedOnceTheCrayonIsUsedUpIsNotTaken) {
    auto* piece = Place(t, "Prefabs/Collectable_2", 0.4f)->GetComponent<CollectablePartBehaviour>();
    // The crayon is used up just as it reaches the piece.
    t.stack->OnBlockerObstacleHit(100);
    ASSERT_EQ(Count(), 0u);
    t.follower->SetSpeed(4);
    Run(0.5);
    EXPECT_FALSE(piece->IsCollected());
    EXPECT_EQ(piece->CrayonPartList.size(), 2u);
    for (auto& ref : piece->CrayonPartList) EXPECT_EQ(ref->GetTransform().GetParent(), &piece->GetTransform());
}

TEST_F(CrayonStackTest, PartsStillToJoinWhenTheCrayonRunsOutGoOutOfSight) {
    auto* piece = Place(t, "Prefabs/Collectable_3", 2.f)->GetComponent<CollectablePartBehaviour>();
    std::vector<CrayonPartBehaviour*> held;
    for (auto& ref : piece->CrayonPartList) held.push_back(ref.Get());
    t.follower->SetSpeed(4);
    ASSERT_TRUE(RunUntil([&] { return piece->IsCollected(); }, 2));
    ASSERT_EQ(Count(), 6u);
    t.stack->OnBlockerObstacleHit(100);
    Run(0.1);
    EXPECT_EQ(Count(), 0u);
    EXPECT_FALSE(held[0]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(held[1]->GetGameObject().ActiveSelf());
    EXPECT_TRUE(piece->CrayonPartList.empty());
}

// Dot sections built in code: `count` dots in a row.
class CrayonBoostTest : public CrayonStackTest {
protected:
    void SetUp() override {
        CrayonStackTest::SetUp();
        Run(0.5);  // the stack has found the bar and set it to 0
    }
    ConnectDotsController* Section(int count) {
        engine::Scene& scene = GetScene();
        scene.SuspendActivation();
        engine::GameObject& root = scene.CreateGameObject("Section", &t.root->GetTransform());
        root.GetTransform().SetPosition({20, 0, 50});  // off the track
        auto& section = root.AddComponent<ConnectDotsController>();
        for (int i = 0; i < count; ++i) {
            engine::GameObject& dot = scene.CreateGameObject("Dot", &root.GetTransform());
            section._connectDots.emplace_back(&dot.AddComponent<DotBehaviour>());
        }
        scene.ResumeActivation(&root);
        app->Step();
        return &section;
    }
    void Touch(ConnectDotsController& section, int index) {
        t.stack->UpdateBoostProgress(section.OnADotCollected(*section._connectDots[static_cast<size_t>(index)]));
    }
    float Fill() const { return hud->Bar->_fill->GetFillAmount(); }
};

TEST_F(CrayonBoostTest, SectionsOfPointFourAndPointThreeFillTheBarAndAThirdStartsTheBoost) {
    ConnectDotsController* first = Section(10);
    for (int i = 9; i >= 6; --i) Touch(*first, i);
    t.stack->OnDotsSectionEnd();
    EXPECT_NEAR(t.stack->DotProgress(), 0.4f, 1e-5f);
    ConnectDotsController* second = Section(10);
    for (int i = 9; i >= 7; --i) Touch(*second, i);
    t.stack->OnDotsSectionEnd();
    Run(0.3);
    EXPECT_FALSE(t.stack->IsBoostOn);
    EXPECT_NEAR(t.stack->DotProgress(), 0.7f, 1e-5f);
    EXPECT_NEAR(Fill(), 0.7f, 1e-5f);
    EXPECT_EQ(hud->Bar->ComboCount(), 7);  // the dots came less than 2 s apart

    ConnectDotsController* third = Section(10);
    for (int i = 9; i >= 7; --i) Touch(*third, i);
    t.stack->OnDotsSectionEnd();
    EXPECT_TRUE(t.stack->IsBoostOn);
    EXPECT_FLOAT_EQ(t.stack->DotProgress(), 0);
    EXPECT_TRUE(hud->Bar->_boostIcon->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(t.movement->CurrentSpeed(), t.movement->BoostSpeed());
    for (auto& ref : t.stack->Parts())
        EXPECT_EQ(ref->Renderer()->GetSharedMaterial(), CrayonColorData::Load()->RainbowPartMat.Shared());
    EXPECT_TRUE(t.stack->_rainbowTrail->IsEmitting());
    EXPECT_FALSE(t.stack->_crayonTrailParticle->IsDrawing());

    // The bar drains with the boost time; after 4 s everything is back.
    Run(2.0);
    EXPECT_NEAR(Fill(), 0.5f, 0.03f);
    Run(2.1);
    EXPECT_FALSE(t.stack->IsBoostOn);
    Run(0.12);
    EXPECT_FLOAT_EQ(Fill(), 0);
    EXPECT_FALSE(hud->Bar->_boostIcon->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(t.movement->CurrentSpeed(), t.movement->NormalSpeed());
    EXPECT_EQ(Part(1)->Renderer()->GetSharedMaterial(),
              CrayonColorData::Load()->GetSharedMaterialByColor(Part(1)->PartColor()));
    EXPECT_FALSE(t.stack->_rainbowTrail->IsEmitting());
    EXPECT_TRUE(t.stack->_crayonTrailParticle->IsDrawing());
}

TEST_F(CrayonBoostTest, AFullBarMidSectionStartsTheBoostAFifthOfASecondLater) {
    ConnectDotsController* section = Section(5);
    for (int i = 4; i >= 0; --i) Touch(*section, i);
    EXPECT_FALSE(t.stack->IsBoostOn);
    Run(0.16);
    EXPECT_FALSE(t.stack->IsBoostOn);
    Run(0.06);
    EXPECT_TRUE(t.stack->IsBoostOn);
    EXPECT_NEAR(t.stack->RemainingBoostTime(), 4.f, 0.1f);
}

TEST_F(CrayonBoostTest, TheBarDrainsFromFullToEmptyOverTheBoost) {
    t.stack->StartBoostMode();
    // The bar chases the remaining time through a 0.1 s tween restarted each frame, so it fills
    // within a few tenths of a second and then trails the time by a few hundredths.
    const struct {
        double at;
        float fill;
    } table[] = {{0.3, 0.93f}, {1.0, 0.77f}, {3.0, 0.27f}, {4.3, 0.f}};
    double now = 0;
    for (const auto& row : table) {
        SCOPED_TRACE(row.at);
        Run(row.at - now);
        now = row.at;
        EXPECT_NEAR(Fill(), row.fill, 0.04f);
    }
    EXPECT_FALSE(t.stack->IsBoostOn);
}

TEST_F(CrayonBoostTest, AMissedDotTouchedLaterStillAddsItsShare) {
    ConnectDotsController* section = Section(5);
    Touch(*section, 4);
    Touch(*section, 2);  // passes dot 3, which is marked missed
    ASSERT_TRUE(section->_connectDots[3]->IsMissed());
    EXPECT_NEAR(t.stack->DotProgress(), 0.4f, 1e-5f);
    // The crayon runs into the missed dot afterwards: it counts, once.
    engine::Collider& missed = section->_connectDots[3]->GetGameObject().AddComponent<engine::SphereCollider>();
    t.stack->OnTriggerEnter(missed);
    EXPECT_NEAR(t.stack->DotProgress(), 0.6f, 1e-5f);
    EXPECT_TRUE(section->_connectDots[3]->IsCollected);
    t.stack->OnTriggerEnter(missed);
    EXPECT_NEAR(t.stack->DotProgress(), 0.6f, 1e-5f);
}

TEST_F(CrayonBoostTest, ABoostRefilledWhileRunningLastsFourSecondsFromTheRefill) {
    t.stack->StartBoostMode();
    Run(3.0);
    ASSERT_TRUE(t.stack->IsBoostOn);
    t.stack->StartBoostMode();
    Run(3.9);
    EXPECT_TRUE(t.stack->IsBoostOn);
    Run(0.2);
    EXPECT_FALSE(t.stack->IsBoostOn);
}

TEST_F(CrayonBoostTest, BoostedHitsBlowObstaclesUpAndCostNothing) {
    engine::GameObject* blocker = Place(t, "Prefabs/Blocker", 3.f);
    auto* wall = blocker->GetComponentInChildren<BlockerBehaviour>();
    wall->_endGameBlocker = true;
    Run(0.2);
    t.stack->StartBoostMode();
    t.follower->SetSpeed(6);
    ASSERT_TRUE(RunUntil([&] { return !wall->_main->ActiveSelf(); }, 2));
    EXPECT_EQ(Count(), 5u);
    EXPECT_TRUE(wall->_shatter->ActiveSelf());
    EXPECT_GT(t.stack->_bomb->FlyingCount(), 0);
    // A cutter's hit on a part during boost costs nothing either.
    t.stack->OnCutterObstacleHit(*Part(1));
    EXPECT_EQ(Count(), 5u);
}

// The level ends when the last part is gone: won on the platform after its start plane.
struct EndCase {
    const char* name;
    bool crossStartPlane;
    bool success;
};

class CrayonEndTest : public CrayonStackTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CrayonEndTest, EndsWhenTheLastPartIsGone) {
    auto* platform = Place(t, "Prefabs/EndPlatform", 3.f)->GetComponent<EndGamePlatformBehaviour>();
    app->Step();
    t.follower->SetSpeed(4);
    if (GetParam().crossStartPlane) {
        ASSERT_TRUE(RunUntil([&] { return platform->Success; }, 2));
        ASSERT_TRUE(RunUntil([&] { return platform->Multiplier == 4; }, 3)) << platform->Multiplier;
    } else {
        Run(0.3);
    }
    t.stack->OnBlockerObstacleHit(100);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(completions.empty());  // delivered through the scheduler
    app->Step();
    EXPECT_EQ(completions, std::vector<bool>{GetParam().success});
    // The crayon stops; nothing ends the level a second time.
    Run(1.0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(completions.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ends, CrayonEndTest,
                         ::testing::Values(EndCase{"OnThePlatformIsAWin", true, true},
                                           EndCase{"BeforeThePlatformIsALoss", false, false}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(CrayonStackTest, TheFinalPlaneEndsTheLevelOneSecondLaterAndTheCrayonStops) {
    auto* platform = Place(t, "Prefabs/EndPlatform", 3.f)->GetComponent<EndGamePlatformBehaviour>();
    // Start just before the final plane, past the start plane (taken as crossed).
    platform->Success = true;
    t.follower->SetDistance(3.f + 21.2f);
    app->Step();
    t.follower->SetSpeed(4);
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }, 1));
    EXPECT_TRUE(completions.empty());
    Run(0.9);
    EXPECT_TRUE(completions.empty());
    Run(0.12);
    EXPECT_EQ(completions, std::vector<bool>{true});
    // The crayon that ended the level no longer grinds or takes hits, and never ends it again.
    const float height = t.stack->CurrentHeight();
    Run(2);
    EXPECT_FLOAT_EQ(t.stack->CurrentHeight(), height);
    EXPECT_EQ(ends, 1);
}

TEST_F(CrayonStackTest, APencilPiecePurchaseGrowsTheStandingCrayon) {
    PlayerData::Instance().SetPencilPieceLevel(3);
    t.stack->OnPencilPieceUpgrade();
    EXPECT_EQ(Count(), 7u);
    t.stack->OnPencilPieceUpgrade();
    EXPECT_EQ(Count(), 7u);
}

}  // namespace
}  // namespace crayon
