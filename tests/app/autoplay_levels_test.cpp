// The autoplay bot with the crayon's planner plays shipped levels in the real main scene,
// headless on the test clock, through the input layer only, and wins them: the first levels and
// one of each later pattern (the balance script plays them all, continuously). It also spends
// its coins on the in-game panel at a level's start, by tapping the button.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/level_checker.h"
#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/random.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/bot/autoplay_bot.h"
#include "src/game/gameplay/bot/crayon_planner.h"
#include "src/game/gameplay/bot/upgrade_choice.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/models/level_stats.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/models/stat_keys.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/app/main_scene_fixture.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

class AutoplayLevelsTest : public testing_main_scene::MainSceneFixture<::testing::TestWithParam<int>> {
protected:
    // Saved stats the game starts from, set before the scene loads: the level, and on later
    // levels the longer start crayon of a player who bought upgrades on the way there (about the
    // pencil-piece level the bot itself has bought by then in continuous play).
    virtual void Save() {
        engine::PlayerPrefs::SetInt(StatKeys::PlayerLevel, GetParam());
        engine::PlayerPrefs::SetInt(StatKeys::PencilPieceLevel, GetParam() <= 3 ? 1 : std::min(9, 2 + GetParam() / 3));
    }
    void SetUp() override {
        Prepare();
        Save();
        engine::Random::InitState(11);
        Launch();
        bot = std::make_unique<AutoplayBot>();
        SteerWithPlanner(*bot);
        bot->SetUpgradeFinder([this](engine::Vector2& at) { return FindUpgradeToBuy(app->GetScene(), at); });
        completedToken = LevelBehaviour::Completed.Add([this](bool success) { results.push_back(success); });
        LoadScene();
        TalGmControllerBase::SetIsInitialized(true);
    }
    void TearDown() override {
        LevelBehaviour::Completed.Remove(completedToken);
        bot.reset();
        MainSceneFixture::TearDown();
    }

    std::unique_ptr<AutoplayBot> bot;
    std::vector<bool> results;
    engine::EventToken completedToken;
    engine::LogCapture log;
};

TEST_P(AutoplayLevelsTest, TheBotWinsTheLevel) {
    const std::string level = "Levels/Level_" + std::to_string(GetParam());
    // 90 s at 50 frames per second is 4500 frames; the loop leaves as soon as the first result
    // arrives.
    for (int frame = 0; frame < 90 * 50 && results.empty(); ++frame) app->Step();
    ASSERT_TRUE(log.Contains("Level started: " + level)) << "the list gives another level";
    // Size 0 means the time ran out. The check for exactly 1 also catches a level that reports its
    // end twice.
    ASSERT_EQ(results.size(), 1u) << "the level did not end in 90 s";
    const LevelStats& stats = LevelStats::Current();
    EXPECT_TRUE(results[0]) << "lost with " << stats.pickupsTaken << " pick-ups, " << stats.dotsCollected << "/"
                            << stats.dotsTotal << " dots, " << stats.boosts << " boosts";
    EXPECT_GE(stats.multiplier, 1.f);
    EXPECT_GT(stats.pickupsTaken, 0);
    EXPECT_GT(stats.dotsCollected, stats.dotsTotal / 2);
    // The game over panel follows one second later.
    for (int frame = 0; frame < 60 && !log.Contains("GameoverPanel"); ++frame) app->Step();
    // The loop above allows 60 frames, 1.2 s at 50 per second, which leaves 10 frames to spare
    // after the panel's one-second delay.
    EXPECT_TRUE(log.Contains("GameoverPanel"));
}

// 13: a row with one gap, 15: alternating lanes, 17: a cutter pair, 19: zig-zag dots, 21: a
// narrow climb, 30: the last.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, AutoplayLevelsTest, ::testing::Values(1, 2, 3, 13, 15, 17, 19, 21, 30),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level_" + std::to_string(info.param);
                         });

// The shipped content reads cleanly: the main scene loads and runs its first frame, and every
// level of its list (with the prefabs and materials it uses) loads, without one warning or error.
class CleanContentTest : public AutoplayLevelsTest {};

TEST_P(CleanContentTest, TheMainSceneAndEveryLevelLoadWithoutAWarning) {
    std::vector<LevelProblem> problems;
    const std::vector<std::string> levels = MainSceneLevelList(problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(levels.size(), 30u);
    for (const std::string& name : levels)
        EXPECT_TRUE(engine::Resources::LoadTemplate("Levels/Level_" + name))
            << name << ": " << engine::Resources::LastError();
    for (const auto& line : log.Lines()) EXPECT_EQ(line.type, engine::LogType::Info) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Shipped, CleanContentTest, ::testing::Values(1));

// With 150 coins, the pencil piece at level 1 (100) and income at level 2 (150), the careful
// player buys the pencil piece, once, and then plays the level.
class UpgradeAtStartTest : public AutoplayLevelsTest {
protected:
    void Save() override {
        engine::PlayerPrefs::SetInt(StatKeys::PlayerLevel, 2);
        engine::PlayerPrefs::SetInt(StatKeys::CurrencyAmount, 150);
        engine::PlayerPrefs::SetInt(StatKeys::PencilPieceLevel, 1);
        engine::PlayerPrefs::SetInt(StatKeys::IncomeLevel, 2);
    }
};

TEST_P(UpgradeAtStartTest, TheBotBuysTheCheaperUpgradeOnceAndPlays) {
    for (int frame = 0; frame < 90 * 50 && results.empty(); ++frame) app->Step();
    ASSERT_EQ(results.size(), 1u) << "the level did not end in 90 s";
    EXPECT_EQ(bot->UpgradesBought(), 1);
    EXPECT_EQ(log.Count("SpentCoin: 100"), 1u);
    EXPECT_EQ(log.Count("SpentCoin:"), 1u) << "one purchase a level start";
    EXPECT_EQ(PlayerData::Instance().PencilPieceLevel(), 2);
    EXPECT_EQ(PlayerData::Instance().IncomeLevel(), 2);
    EXPECT_TRUE(results[0]) << "the tap on the panel must not spoil the start";
}

INSTANTIATE_TEST_SUITE_P(Shop, UpgradeAtStartTest, ::testing::Values(2));

}  // namespace
}  // namespace crayon
