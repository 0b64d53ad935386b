// A whole level from a fixture file, played by a finger through the UI event system: the crayon
// takes a pick-up, steers round a blocker, draws a dot section into a boost that breaks a
// cutter, and ends on the platform as a win.
#include <gtest/gtest.h>

#include "src/game/gameplay/behaviours/collectable_part_behaviour.h"
#include "src/game/gameplay/behaviours/crayon_part_behaviour.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/behaviours/obstacle_object.h"
#include "src/game/gameplay/controllers/connect_dots_controller.h"
#include "tests/game/gameplay/crayon_fixture.h"

namespace crayon {
namespace {

class CrayonLevelTest : public testing_crayon::CrayonWorld {
protected:
    // Press in the middle and keep the finger down; slide left once the pick-up is taken to
    // pass the blocker, then back to the middle for the dots.
    void ScriptTheFinger() {
        const float w = static_cast<float>(Config().width), h = static_cast<float>(Config().height);
        const engine::Vector2 middle(w / 2, h * 0.35f), left = middle - engine::Vector2(w * 0.3f, 0);
        script = std::make_unique<engine::ScriptedInput>();
        script->Press(0.2, middle)
            .Drag(1.6, middle, left, 0.5, 25, 0, false)
            .Drag(3.4, left, middle, 0.5, 25, 0, false);
    }

    // The fixture level at four frames a second (a starved browser tab): each frame moves the
    // crayon more than a unit, further than an end plane and the crayon are deep together, and
    // the twelve fixed steps of a frame see it standing still. Returns whether the level was won
    // on the platform.
    bool PlayAtFourFramesASecond(bool continuous) {
        ListenForCompletion();
        testing_crayon::TestLevel t = LoadLevel("TestLevels/Level_Straight");
        auto* platform = t.root->GetComponentInChildren<EndGamePlatformBehaviour>();
        auto* collider = t.stack->GetGameObject().GetComponent<engine::Collider>();
        EXPECT_TRUE(collider->IsContinuous()) << "the shipped crayon is a fast mover";
        collider->SetContinuous(continuous);
        app->Step();
        ScriptTheFinger();
        for (int frame = 0; frame < 40 * 4 && completions.empty(); ++frame) {
            app->GetTestClock()->Advance(0.25 - Config().fixedStep);
            app->Step();
        }
        EXPECT_GE(platform->Multiplier, 2) << "the crayon came onto the platform";
        return completions == std::vector<bool>{true} && platform->Success;
    }
};

TEST_F(CrayonLevelTest, AFingerPlaysTheFixtureLevelToAWin) {
    ListenForCompletion();
    testing_crayon::TestLevel t = LoadLevel("TestLevels/Level_Straight");
    ASSERT_NE(t.stack, nullptr);
    ASSERT_NE(t.level, nullptr);
    auto* platform = t.root->GetComponentInChildren<EndGamePlatformBehaviour>();
    auto* piece = t.root->GetComponentInChildren<CollectablePartBehaviour>();
    auto* section = t.root->GetComponentInChildren<ConnectDotsController>();
    auto* blocker = t.root->GetComponentInChildren<BlockerBehaviour>();
    auto* cutter = t.root->GetComponentInChildren<CutterBehaviour>();
    ASSERT_TRUE(platform && piece && section && blocker && cutter);
    app->Step();
    ASSERT_EQ(t.stack->Parts().size(), 5u);
    // The crayon starts 10 units along the track, at z 0; the pick-up lies at z 3, the
    // blocker stands at z 10 right of the middle, the dots run from z 14 to 18, the cutter
    // swings at z 24 and the platform starts at z 30.
    ASSERT_NEAR(t.stack->GetTransform().GetPosition().z, 0, 1e-3f);

    ScriptTheFinger();

    bool boosted = false, checkedBlocker = false;
    size_t partsBefore = t.stack->Parts().size();
    for (int frame = 0; frame < 40 * 50 && completions.empty(); ++frame) {
        const bool boosting = t.stack->IsBoostOn;
        app->Step();
        boosted = boosted || t.stack->IsBoostOn;
        // A boosting crayon neither grinds nor loses parts to anything it meets.
        if (boosting && t.stack->IsBoostOn) {
            EXPECT_GE(t.stack->Parts().size(), partsBefore) << "frame " << frame;
        }
        partsBefore = t.stack->Parts().size();
        if (!checkedBlocker && t.stack->GetTransform().GetPosition().z > 10.5f) {
            checkedBlocker = true;
            EXPECT_LT(t.stack->GetTransform().GetLocalPosition().x, -0.8f);
            EXPECT_FALSE(blocker->IsHit()) << "the crayon ran into the blocker";
            EXPECT_TRUE(blocker->_main->ActiveSelf());
        }
    }
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(platform->Success);
    EXPECT_GE(platform->Multiplier, 2);
    EXPECT_TRUE(piece->IsCollected());
    EXPECT_FLOAT_EQ(section->CheckProgress(), 1.f);
    EXPECT_TRUE(boosted);
    EXPECT_TRUE(checkedBlocker);
    // A cutter that met the boosting crayon was broken.
    EXPECT_EQ(cutter->_main->ActiveSelf(), !cutter->_shatter->ActiveSelf());
}

TEST_F(CrayonLevelTest, AtFourFramesASecondTheLevelIsWonOnThePlatformAsAtFifty) {
    EXPECT_TRUE(PlayAtFourFramesASecond(true));
}

TEST_F(CrayonLevelTest, AtFourFramesASecondACrayonTestedWhereItStandsOnlyPassesTheFirstPlane) {
    // The fault the continuous test mends, shown on this level.
    EXPECT_FALSE(PlayAtFourFramesASecond(false));
}

// The same run drawn offscreen; the pictures are kept with the test output.
class CrayonLevelPictureTest : public CrayonLevelTest {
protected:
    engine::AppConfig Config() const override { return testing_support::OffscreenTestConfig(540, 960); }
    void Capture(const char* file) {
        ASSERT_TRUE(app->SaveScreenshot((testing_support::TestOutputDir() / file).string()));
    }
};

TEST_F(CrayonLevelPictureTest, TheFixtureLevelInPlay) {
    if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
    ListenForCompletion();
    testing_crayon::TestLevel t = LoadLevel("TestLevels/Level_Straight");
    auto* platform = t.root->GetComponentInChildren<EndGamePlatformBehaviour>();
    auto* section = t.root->GetComponentInChildren<ConnectDotsController>();
    app->Step();
    ScriptTheFinger();
    int taken = 0, boostFrames = 0, platformFrames = 0;
    for (int frame = 0; frame < 40 * 50 && completions.empty(); ++frame) {
        app->Step();
        const float z = t.stack->GetTransform().GetPosition().z;
        if (taken == 0 && z > 5.5f) {
            Capture("level_pickup_blocker.png");
            ++taken;
        }
        if (taken == 1 && section->CheckProgress() >= 0.6f) {
            Capture("level_dots.png");
            ++taken;
        }
        if (t.stack->IsBoostOn && ++boostFrames == 50) {
            Capture("level_boost.png");
            ++taken;
        }
        if (platform->Success && ++platformFrames == 60) {
            Capture("level_end_platform.png");
            ++taken;
        }
    }
    EXPECT_EQ(taken, 4);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

}  // namespace
}  // namespace crayon
