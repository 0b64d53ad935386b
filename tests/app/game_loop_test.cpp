// The game's level loop in its real main scene, headless on the test clock: start-up behind the
// loading panel, the crossfaded level start, the end of a level, the game over hand-over and the
// advance to the next level; level selection from the list.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/input/input.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/controllers/game_controller.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/screens/panels/in_game_panel.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_player_progress.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/app/main_scene_fixture.h"
#include "tests/support/store_probe.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// Steps the real main scene frame by frame and checks one round of play from start-up to the next
// level. Progress shows in three places: the started and ended counters, fed by InGameController's
// static events, the captured log, and the content type of the active panel. The scene tests let
// the game begin through SetIsInitialized(true), wait with StepUntil, end a level with
// OnLevelComplete and then raise GameEnded themselves. The level list's wrap-around is checked on
// its own, without a scene.
TEST(LevelSelectionTest, TheListRepeatsFromItsFirstName) {
    const std::vector<std::string> list = {"a", "b", "c"};
    struct Case {
        int playerLevel;
        const char* path;
    };
    // The expected paths fit (playerLevel - 1) modulo the list's length: level 4 gives 3 % 3 = 0,
    // back at "a", and level 8 gives 7 % 3 = 1, "b".
    const Case cases[] = {{1, "Levels/Level_a"}, {3, "Levels/Level_c"}, {4, "Levels/Level_a"}, {8, "Levels/Level_b"}};
    for (const Case& c : cases) EXPECT_EQ(InGameController::LevelPathFor(list, c.playerLevel), c.path) << c.playerLevel;
    EXPECT_EQ(InGameController::LevelPathFor({"7"}, 5), "Levels/Level_7");
}

class GameLoopTest : public testing_main_scene::MainSceneFixture<> {
protected:
    void SetUp() override {
        Prepare();
        Launch();
        // Both handlers are added before LoadScene, so a start raised while the scene loads would
        // be counted too.
        startedToken = InGameController::GameStarted.Add([this] { ++started; });
        endedToken = InGameController::GameEnded.Add([this](bool) { ++ended; });
        LoadScene();
    }
    // The events are static and outlive the test, while the handlers write to this object's
    // counters. Left attached, they would write to a destroyed fixture when a later test raises
    // the events.
    void TearDown() override {
        InGameController::GameStarted.Remove(startedToken);
        InGameController::GameEnded.Remove(endedToken);
        MainSceneFixture::TearDown();
    }
    // Gives an empty string when there is no panel manager or no active panel, so a comparison
    // with a panel's type just fails.
    std::string ActivePanel() {
        PanelManager* panels = Nav::Panel();
        ContentBase* view = panels ? panels->ActivePanelView() : nullptr;
        return view ? view->ContentType : "";
    }
    // Tests the condition before each step, so it returns 0 when it already holds. Running out of
    // frames is not reported as a failure: callers assert the awaited state afterwards.
    template <class F>
    int StepUntil(F&& done, int maxFrames = 1000) {
        int frames = 0;
        while (!done() && frames < maxFrames) {
            app->Step();
            ++frames;
        }
        return frames;
    }
    // Null until the covered screen lets the first level be made; it needs the loaded scene for
    // the controller's instance.
    LevelBehaviour* Level() { return InGameController::Instance()->CurrentLevel(); }

    // Built with the fixture object, before SetUp runs. Its lines add up over the whole test, so
    // waiting for a repeated line means counting, not just finding it.
    engine::LogCapture log;
    int started = 0, ended = 0;
    engine::EventToken startedToken, endedToken;
};

TEST_F(GameLoopTest, NothingStartsBeforeTheClientAndTheLoadingPanelShowsMeanwhile) {
    app->StepFrames(30);
    EXPECT_EQ(ActivePanel(), GameContentTypes::LoadingPanel);
    EXPECT_FALSE(GameController::Instance()->IsInitialized());
    EXPECT_FALSE(engine::Input::MultiTouchEnabled());
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(log.Contains(engine::LogType::Info, "Begin TRANSITION"));
}

// The loading panel's sky and ground cover the screen opaquely: the UI says so, and nothing
// behind it is drawn.
TEST_F(GameLoopTest, TheLoadingPanelCoversTheScreen) {
    app->StepFrames(30);
    ASSERT_EQ(ActivePanel(), GameContentTypes::LoadingPanel);
    EXPECT_TRUE(engine::UiSystem::Instance().BuildDrawList().CoversScreen());
}

TEST_F(GameLoopTest, ALevelGoesRoundTheWholeLoop) {
    // No frame is stepped before the next checks, so the controller's initialization and the start
    // of the transition must both happen inside this call.
    TalGmControllerBase::SetIsInitialized(true);
    EXPECT_TRUE(GameController::Instance()->IsInitialized());
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "Begin TRANSITION"));
    EXPECT_EQ(Level(), nullptr) << "the level is made only once the screen is covered";
    // Covering: 0.35 s of fade-in, then the level and the in-game panel one step later.
    StepUntil([&] { return started > 0; });
    ASSERT_EQ(started, 1);
    ASSERT_NE(Level(), nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test that allows a
    // suffix on the object's name.
    EXPECT_EQ(Level()->GetGameObject().GetName().rfind("Level_1", 0), 0u);
    // The level starts while the crossfade still covers the screen; its object turning inactive
    // marks the end of the transition.
    StepUntil([&] { return !CrossfadeBehaviour::Instance()->GetGameObject().ActiveSelf(); });
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "End TRANSITION"));
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "Level started: Levels/Level_1 (player level 1)"));
    EXPECT_EQ(ActivePanel(), GameContentTypes::InGamePanel);
    auto* panel = dynamic_cast<InGamePanel*>(Nav::Panel()->ActivePanelView());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->LevelText()->GetText(), "LEVEL 1");
    EXPECT_TRUE(panel->IsUpgradeUIShown()) << "the upgrades show until the opening hint is done";

    // The end: the game over panel is asked for 1 s of game time after the completion.
    Level()->OnLevelComplete(true, 0);
    app->Step();
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "Level ended: Levels/Level_1 completed"));
    const int frames = StepUntil([&] { return log.Contains(engine::LogType::Info, "GameoverPanel"); });
    // The test clock makes about 50 steps in a second of game time. The single step after the
    // completion is not in this count, hence the small tolerance.
    EXPECT_NEAR(frames, 50, 2);

    // The panel's hand-over raises GameEnded: the player level advances and the next level loads.
    InGameController::GameEnded.Invoke(true);
    // Invoke runs the handlers before it returns, so the new player level is checked without a
    // step in between.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 2);
    EXPECT_TRUE(PlayerData::Instance().FirstLevelCompleted());
    StepUntil([&] { return started > 1; });
    EXPECT_EQ(started, 2) << "one start per level";
    EXPECT_EQ(Level()->GetGameObject().GetName().rfind("Level_2", 0), 0u);
    EXPECT_EQ(app->GetScene().FindObjectsOfType<LevelBehaviour>().size(), 1u) << "the finished level is gone";
    StepUntil([&] { return ActivePanel() == GameContentTypes::InGamePanel; });
    // Looked up again rather than reusing the first level's pointer, since the view was opened
    // anew for this level.
    panel = dynamic_cast<InGamePanel*>(Nav::Panel()->ActivePanelView());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->LevelText()->GetText(), "LEVEL 2");
    EXPECT_EQ(LevelBehaviour::Started.Count(), 1u) << "the panel attaches its handlers once, not per opening";
}

TEST_F(GameLoopTest, ALostLevelIsReplayedAndTheFirstLevelReportGoesOutOnce) {
    TalGmControllerBase::SetIsInitialized(true);
    // The counters and the log are never reset, so each round waits for one more than the last:
    // round 1 needs the second start and the second GameoverPanel line.
    for (int round = 0; round < 2; ++round) {
        StepUntil([&] { return started > round && Level(); });
        Level()->OnLevelComplete(false, 0);
        StepUntil([&] { return log.Count("GameoverPanel") > static_cast<size_t>(round); });
        InGameController::GameEnded.Invoke(false);
        EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 1) << "a lost level is replayed";
        EXPECT_TRUE(PlayerData::Instance().FirstLevelCompleted()) << "even after a loss";
        EXPECT_EQ(engine::PlayerPrefs::GetInt(TalAnalyticsController::kFirstLevelCompletedKey), 1);
    }
    StepUntil([&] { return started > 2; });
    EXPECT_EQ(Level()->GetGameObject().GetName().rfind("Level_1", 0), 0u);
    EXPECT_EQ(ended, 2);
}

// The store as a kill would leave it after every commit from the first level's start to the
// next level: the progress tracker's first-start flag never without the finished "GameStart"
// step, and the finished level whole or not at all (the player's next level, the tracker's level
// counter, the level's finished step and the first-level flag), stored before the next level.
TEST_F(GameLoopTest, AKillNeverSplitsTheFirstStartOrAFinishedLevel) {
    // Put in place before the client reports ready, so the first level's start already goes
    // through this tracker.
    TalGm::PlayerProgress = std::make_unique<TalGmPlayerProgress>(false);
    struct Disk {
        std::string level, progressLevel, finished, firstLevel, gameStart;
    };
    std::vector<Disk> disks;
    // Runs at each commit and reads the database file itself, not PlayerPrefs, so each entry is
    // what a restart after a kill would find.
    engine::PlayerPrefs::SetCommitHookForTests([&] {
        testing_support::StoreReader disk(data.Path() / "prefs.db");
        // The second argument stands in for a missing key. "?" equals no expected value, so an
        // absent PlayerLevel or FirstLevelCompleted fails, while an absent progress level counts
        // as "1".
        disks.push_back({disk.Text("PlayerLevel", "?"), disk.Text(TalGmPlayerProgress::ProgressLevel, "1"),
                         disk.Text(TalGmPlayerProgress::PlayerProgressKey, ""), disk.Text("FirstLevelCompleted", "?"),
                         disk.Text(TalGmPlayerProgress::GameStartKey, "0")});
    });
    TalGmControllerBase::SetIsInitialized(true);
    StepUntil([&] { return started > 0 && Level(); });
    Level()->OnLevelComplete(true, 0);
    StepUntil([&] { return log.Contains(engine::LogType::Info, "GameoverPanel"); });
    // The commits are counted right around the Invoke, so only those made by the GameEnded
    // handlers fall between the two numbers.
    const size_t beforeEnd = disks.size();
    InGameController::GameEnded.Invoke(true);
    const size_t afterEnd = disks.size();
    // The hook refers to the local disks vector, so it must be gone before this test's scope ends
    // and teardown can commit again.
    engine::PlayerPrefs::SetCommitHookForTests({});

    ASSERT_FALSE(disks.empty());
    EXPECT_EQ(afterEnd, beforeEnd + 1) << "the level's end is one transaction";
    for (size_t i = 0; i < disks.size(); ++i) {
        const Disk& d = disks[i];
        SCOPED_TRACE("commit " + std::to_string(i));
        // Checked one way only: the flag requires the finished step, but the finished step may be
        // stored without the flag.
        if (d.gameStart == "1") {
            EXPECT_NE(d.finished.find("\"GameStart1\""), std::string::npos);
        }
        // This one entry decides the other three values: a commit holds either 1, 1, 0 or 2, 2, 1,
        // and any mixture is a split level end.
        const bool finished = d.finished.find("\"L0011\"") != std::string::npos;
        EXPECT_EQ(d.level, finished ? "2" : "1");
        EXPECT_EQ(d.progressLevel, finished ? "2" : "1");
        EXPECT_EQ(d.firstLevel, finished ? "1" : "0");
    }
    // Without this the loop would also pass if no commit ever held the finished level.
    EXPECT_EQ(disks.back().level, "2");
    EXPECT_NE(disks.back().finished.find("\"L0011\""), std::string::npos);
}

TEST_F(GameLoopTest, InitializedIsRaisedOnceAndPauseSavesTheDirtyStats) {
    int raised = 0;
    // The handler refers to the local counter, so it is removed again before the test returns.
    auto token = GameController::Initialized.Add([&](bool) { ++raised; });
    GameController* game = GameController::Instance();
    game->SetIsInitialized(true);
    game->SetIsInitialized(true);
    EXPECT_EQ(raised, 1);
    GameController::Initialized.Remove(token);

    // Changes the amount in PlayerData only; the check after the resume shows it has not reached
    // the store, and the pause then puts it there.
    PlayerData::Instance().SetCurrencyAmount(321);
    app->SendPause(false);
    EXPECT_NE(engine::PlayerPrefs::GetInt("CurrencyAmount"), 321) << "resuming saves nothing";
    app->SendPause(true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrencyAmount"), 321);
}

}  // namespace
}  // namespace crayon
