// "LeagueData": the leagues of the game over panel's table as the console shows them.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/debug_console.h"
#include "src/kit/debug/debug_options.h"
#include "tests/game/screens/game_over_fixture.h"

namespace crayon {
namespace {

class LeagueDataOptionTest : public testing_game_over::GameOverFixture {
protected:
    void SetUp() override {
        GameOverFixture::SetUp();
        engine::DebugConsole::Instance().ClearContainers();
        DebugOptions::Register();
    }
    void TearDown() override {
        engine::DebugConsole::Instance().ClearContainers();
        GameOverFixture::TearDown();
    }
    static std::string Shown() {
        const engine::DebugOption* option = engine::DebugConsole::Instance().Find("Leaderboard", "LeagueData");
        return option ? option->ValueText() : "<no option>";
    }
};

TEST_F(LeagueDataOptionTest, ListsEveryLeagueOfTheTableWhetherThePanelIsOpenOrNot) {
    std::string expected;
    for (const LeagueData& league : panel->LeaderboardTableElement()->LeagueData())
        expected += "\nLeague Name: " + league.LeagueName + "\nTotal Competitors: " + std::to_string(league.PlayerCount) +
                    "\nMin Progress: " + std::to_string(league.MINProgressAmount) +
                    "\nMax Progress: " + std::to_string(league.MAXProgressAmount) + "\n";
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(expected.rfind("\nLeague Name: BRONZE\nTotal Competitors: 50\nMin Progress: 6\nMax Progress: 12\n", 0), 0u);
    OpenPanel(true, 150);
    app->Step();
    EXPECT_EQ(Shown(), expected);
}

TEST_F(LeagueDataOptionTest, WithoutAGameOverPanelItIsEmpty) {
    // A scene whose panel manager has no game over panel, and one with no panel manager at all.
    nav.panels->Definitions().Clear();
    EXPECT_EQ(Shown(), "");
    app.reset();
    Nav::Reset();
    EXPECT_EQ(Shown(), "");
}

}  // namespace
}  // namespace crayon
