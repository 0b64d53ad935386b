// The autoplay bot with the crayon's planner plays each shipped level in the real main scene,
// headless on the test clock, through the input layer only, and wins it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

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
    void SetUp() override {
        Prepare();
        engine::PlayerPrefs::SetInt(StatKeys::PlayerLevel, GetParam());
        engine::Random::InitState(11);
        Launch();
        bot = std::make_unique<AutoplayBot>();
        bot->SetPlanner([planner = std::make_shared<CrayonPlanner>()](const LevelBehaviour& level,
                                                                      const MovementController& movement) {
            return (*planner)(level, movement);
        });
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
    for (int frame = 0; frame < 90 * 50 && results.empty(); ++frame) app->Step();
    ASSERT_TRUE(log.Contains("Level started: " + level)) << "the list gives another level";
    ASSERT_EQ(results.size(), 1u) << "the level did not end in 90 s";
    const LevelStats& stats = LevelStats::Current();
    EXPECT_TRUE(results[0]) << "lost with " << stats.pickupsTaken << " pick-ups, " << stats.dotsCollected << "/"
                            << stats.dotsTotal << " dots, " << stats.boosts << " boosts";
    EXPECT_GE(stats.multiplier, 1.f);
    EXPECT_GT(stats.pickupsTaken, 0);
    EXPECT_GT(stats.dotsCollected, stats.dotsTotal / 2);
    // The game over panel follows one second later.
    for (int frame = 0; frame < 60 && !log.Contains("GameoverPanel"); ++frame) app->Step();
    EXPECT_TRUE(log.Contains("GameoverPanel"));
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, AutoplayLevelsTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level_" + std::to_string(info.param); });

}  // namespace
}  // namespace crayon
