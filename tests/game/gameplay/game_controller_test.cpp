// The game controller's end of a level on its own, without the main scene: the player's level
// goes up only on a win, and it reaches the store in the same transaction as the level's
// finished progress step.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_builder.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/controllers/game_controller.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_player_progress.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/support/store_probe.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

class GameControllerEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::PlayerPrefs::Open(data.Str()));
        PlayerData::Instance().Stats = PlayerData::DefaultStats();
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        TalGm::PlayerProgress = std::make_unique<TalGmPlayerProgress>(false);
        TalGmControllerBase::SetIsInitialized(true);
        // Once the client is ready the controller subscribes to the level's start and end, and
        // starts the crossfade into the first level (none here).
        engine::Scene& scene = app->GetScene();
        engine::Canvas& canvas = engine::UiBuilder::CreateCanvas(scene, "Cover");
        auto& cover = engine::UiBuilder::CreateElement(scene, "Crossfade", canvas.GetTransform(), {0, 0}, {10, 10});
        cover.AddComponent<engine::Image>();
        cover.AddComponent<CrossfadeBehaviour>();
        scene.CreateGameObject("Game").AddComponent<GameController>();
        app->Step();
        ASSERT_TRUE(GameController::Instance()->IsInitialized());
        InGameController::GameStarted.Invoke();
    }
    void TearDown() override {
        engine::PlayerPrefs::SetCommitHookForTests({});
        app.reset();
        engine::ResetProcessState();
    }

    struct Disk {
        std::string level, steps;
    };
    // What the store holds after each commit made while the level ends.
    std::vector<Disk> EndLevel(bool success) {
        std::vector<Disk> disks;
        engine::PlayerPrefs::SetCommitHookForTests([&] {
            testing_support::StoreReader disk(data.Path() / "prefs.db");
            disks.push_back({disk.Text("PlayerLevel", "?"), disk.Text(TalGmPlayerProgress::PlayerProgressKey, "")});
        });
        InGameController::GameEnded.Invoke(success);
        engine::PlayerPrefs::SetCommitHookForTests({});
        return disks;
    }

    testing_support::TempDir data;
    std::unique_ptr<engine::Application> app;
};

TEST_F(GameControllerEndTest, AWinAdvancesTheLevelInTheTransactionThatStoresItsStep) {
    const std::vector<Disk> disks = EndLevel(true);
    ASSERT_EQ(disks.size(), 1u) << "the level's end is one transaction";
    EXPECT_EQ(disks[0].level, "2");
    EXPECT_NE(disks[0].steps.find("\"L0011\""), std::string::npos) << disks[0].steps;
    EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 2);
}

TEST_F(GameControllerEndTest, ALossKeepsTheLevelAndStoresItsStep) {
    const std::vector<Disk> disks = EndLevel(false);
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_NE(disks[0].level, "2");
    EXPECT_NE(disks[0].steps.find("\"L0010\""), std::string::npos) << disks[0].steps;
    EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 1);
}

}  // namespace
}  // namespace crayon
