// The game's options in the testers' console: its saved data and the game over panel's leagues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/debug_console.h"
#include "engine/platform/player_prefs.h"
#include "src/game/gameplay/models/stat_keys.h"
#include "src/game/screens/game_debug_options.h"
#include "src/kit/debug/debug_options.h"
#include "tests/game/screens/game_over_fixture.h"

namespace crayon {
namespace {

// Reaches the game's debug options through the console by category and name, as a tester would,
// and checks what they read and change. Setup runs the game over fixture first, since that resets
// the process state and builds the panel and stats, then installs the game's options and registers
// the full set. The tests then compare the options with the live stats, the preference store and
// the panel's league table.
class GameDebugOptionsTest : public testing_game_over::GameOverFixture {
protected:
    void SetUp() override {
        GameOverFixture::SetUp();
        GameDebugOptions::Install();
        DebugOptions::Register();
    }
    void TearDown() override { GameOverFixture::TearDown(); }
    static const engine::DebugOption* Find(const char* category, const char* name) {
        return engine::DebugConsole::Instance().Find(category, name);
    }
    // A missing option gets a text of its own, so it cannot pass for the empty text that the last
    // test expects.
    static std::string Shown() {
        const engine::DebugOption* option = Find("Leaderboard", "LeagueData");
        return option ? option->ValueText() : "<no option>";
    }
};

TEST_F(GameDebugOptionsTest, TheConsoleListsTheTestersTableInItsOrder) {
    std::vector<std::string> listed;
    // Flattens the categories into one list, so a single comparison covers names, grouping and
    // order.
    for (const engine::DebugCategory& c : engine::DebugConsole::Instance().Categories())
        for (const engine::DebugOption* o : c.options) listed.push_back(c.name + "/" + o->name);
    const std::vector<std::string> expected = {
        "Device Options/ClearSaveStore",
        "Device Options/Debug logs",
        "GamePlay/PlayerId",
        "GamePlay/ConnectedServer",
        "GamePlay/Level",
        "GamePlay/Currency",
        "AbTest/ABTestId",
        "AbTest/ABTestGroup",
        "AbTest/Update AbTest",
        "AbTest/Clear AbTest",
        "AnalyticsTest/SendStringAndIntParameter",
        "AnalyticsTest/SendOnlyStringParameter",
        "Leaderboard/LeagueData",
        "Leaderboard/League",
        "Leaderboard/PositionInTheLeague",
        "Project Settings/ForceCustomBuildNumberUsage",
        "Project Settings/CustomBuildNumber",
    };
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(Find("Leaderboard", "LeagueData")->IsReadOnly());
}

TEST_F(GameDebugOptionsTest, PlayerDataFieldsReadAndWriteTheSavedStats) {
    struct Case {
        const char* category;
        const char* name;
        const char* statKey;
    };
    for (const Case& c :
         {Case{"GamePlay", "Level", StatKeys::PlayerLevel}, Case{"GamePlay", "Currency", StatKeys::CurrencyAmount},
          Case{"Leaderboard", "League", StatKeys::LeaderboardLeagueTypeIndex},
          Case{"Leaderboard", "PositionInTheLeague", StatKeys::LeaderboardPosition}}) {
        const engine::DebugOption* o = Find(c.category, c.name);
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_EQ(o->kind, engine::DebugOptionKind::Int) << c.name;
        EXPECT_EQ(o->getInt(), PlayerStats::Get<int>(c.statKey)) << c.name;
        o->setInt(1234);
        // The new value is in the live stat straight away; it is looked up in the store only after
        // the save below. The fallback of -1 there makes a key that was not written fail.
        EXPECT_EQ(PlayerStats::Get<int>(c.statKey), 1234) << c.name;
        EXPECT_EQ(o->ValueText(), "1234") << c.name;
        PlayerStats::SaveDirtyStats();
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.statKey, -1), 1234) << c.name;
    }
}

TEST_F(GameDebugOptionsTest, AClearedStoreKeepsNoStatChangedSinceItsLastWrite) {
    // Sets up two kinds of data: a level written straight to the store, and a balance changed only
    // through the stats and so still waiting to be saved.
    engine::PlayerPrefs::SetInt(StatKeys::PlayerLevel, 4);
    PlayerData::Instance().SetCurrencyAmount(777);
    Find("Device Options", "ClearSaveStore")->invoke();
    EXPECT_TRUE(app->QuitRequested());
    // Plays the save that comes at quitting. If clearing had left the balance marked as changed,
    // this call would write 777 back into the emptied store.
    PlayerStats::OnApplicationQuit();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(StatKeys::CurrencyAmount));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(StatKeys::PlayerLevel));
}

TEST_F(GameDebugOptionsTest, LeagueDataListsEveryLeagueOfTheTableWhetherThePanelIsOpenOrNot) {
    std::string expected;
    for (const LeagueData& league : panel->LeaderboardTableElement()->LeagueData())
        expected += "\nLeague Name: " + league.LeagueName +
                    "\nTotal Competitors: " + std::to_string(league.PlayerCount) +
                    "\nMin Progress: " + std::to_string(league.MINProgressAmount) +
                    "\nMax Progress: " + std::to_string(league.MAXProgressAmount) + "\n";
    EXPECT_EQ(Shown(), expected);
    // rfind with position 0 can match only at the very start, so this is a prefix check. The
    // literal text pins the first league, because the comparison above would also hold if the
    // table were empty.
    EXPECT_EQ(expected.rfind("\nLeague Name: BRONZE\nTotal Competitors: 50\nMin Progress: 6\nMax Progress: 12\n", 0),
              0u);
    OpenPanel(true, 150);
    app->Step();
    EXPECT_EQ(Shown(), expected);
}

TEST_F(GameDebugOptionsTest, LeagueDataWithoutAGameOverPanelIsEmpty) {
    // A scene whose panel manager has no game over panel, and one with no panel manager at all.
    nav.panels->Definitions().Clear();
    EXPECT_EQ(Shown(), "");
    // Destroys the scene with its panel manager, then drops the navigation's own state. The
    // fixture's panel and counter pointers dangle after this, so only the option's text is read;
    // the second reset in TearDown finds an empty pointer and does nothing.
    app.reset();
    Nav::Reset();
    EXPECT_EQ(Shown(), "");
}

}  // namespace
}  // namespace crayon
