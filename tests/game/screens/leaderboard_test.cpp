// The league table on the game over panel: entering a league, the climb with the rows wrapping,
// the cut at rank 1, the advance to the next league, the final rank, the timing of the scroll,
// and the names and flags of the competitors.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "src/game/screens/leaderboard/country_flags_container.h"
#include "src/game/screens/leaderboard/leaderboard_database.h"
#include "src/game/screens/leaderboard/leaderboard_table_element.h"
#include "src/game/screens/register_game_components.h"
#include "tests/game/screens/game_over_fixture.h"

namespace crayon {
namespace {

// Drives the league table of a real game over panel on a stepped clock and reads the result back
// in three places: the stored standing, the table, and the rows with their heights and texts. A
// scene test starts the scene, may then store a standing, opens the panel, which takes up that
// standing, and steps through the climb. That order matters, because the table pointer and the
// completion counter are set up right after the start. The scroll time, the name list and the flag
// table are checked without opening a panel.
struct TimingCase {
    int progress;
    float seconds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimingCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << "progress " << c.progress; }

class MovementTimeTest : public ::testing::TestWithParam<TimingCase> {};

// The time grows in a straight line over the 19 steps from 1 to 20 ranks: 0.5 + (progress - 1) *
// 1.5 / 19. For 10 ranks that is 0.5 + 9 * 1.5 / 19, about 1.21 seconds.
TEST_P(MovementTimeTest, HalfASecondForOneRankRisingToTwoForTwenty) {
    EXPECT_NEAR(LeaderboardTableElement::MovementTimeFor(GetParam().progress), GetParam().seconds, 1e-4f);
}

// 0 and 35 lie outside the range of 1 to 20 and pin the limits at both ends: no time below half a
// second and none above two.
INSTANTIATE_TEST_SUITE_P(Progress, MovementTimeTest,
                         ::testing::Values(TimingCase{0, 0.5f}, TimingCase{1, 0.5f},
                                           TimingCase{10, 0.5f + 9 * 1.5f / 19}, TimingCase{20, 2.f},
                                           TimingCase{35, 2.f}),
                         [](const ::testing::TestParamInfo<TimingCase>& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, so two cases with the same progress would clash here.
                             return "Progress" + std::to_string(info.param.progress);
                         });

class LeaderboardTest : public testing_game_over::GameOverFixture {
protected:
    // Each test starts the scene itself, some with their own league data.
    void SetUp() override {}
    // Keeps the league data of the scene, so tests that use it read player counts and climb limits
    // from the table instead of writing numbers down.
    void StartDefault() {
        Start(testing_support::HeadlessTestConfig());
        Watch();
    }
    // The scene's table with every league climbing exactly `progress` ranks per game over.
    void StartWithProgress(int progress) {
        // With the smallest and largest amount equal, the climb has one possible length and the
        // tests can expect exact ranks and heights.
        Start(testing_support::HeadlessTestConfig(), [progress](GameOverPanel& p) {
            for (LeagueData& league : p.LeaderboardTableElement()->_leagueData)
                league.MINProgressAmount = league.MAXProgressAmount = progress;
        });
        Watch();
    }
    // Needs a started scene, since the table is taken from the panel. Subscribing before the panel
    // opens means no finished climb is missed.
    void Watch() {
        table = panel->LeaderboardTableElement();
        table->ProgressUpdateCompleted.Add([this] { ++climbs; });
    }
    // League indexes count from 0, while ranks count from 1 at the top. The callers do this
    // between starting the scene and opening the panel, which is when the standing is taken up.
    void StoreStanding(int league, int position) {
        PlayerData::Instance().SetLeaderboardLeagueIndex(league);
        PlayerData::Instance().SetLeaderboardPosition(position);
    }
    // The index is the place in the array, not on the screen: after a wrap, row 4 can stand above
    // row 0.
    LeaderboardCompetitorElement& Row(int i) const {
        return *table->CompetitorsFrame()->CompetitorElements()[static_cast<size_t>(i)].Get();
    }
    // Reads the shown text, which can differ from Position: a row the player has just passed holds
    // Position 30 and still shows "#29".
    std::string RankText(int i) const { return Row(i)._playerPositionText->GetText(); }
    // Until the climb has played (drop, scale up, scroll, scale down).
    void PlayClimb() { app->StepSeconds(GameOverPanel::TopPanelDropTime + 0.5 + table->GetMovementTime() + 0.5 + 0.1); }

    // Null until Watch has run.
    LeaderboardTableElement* table = nullptr;
    // Counts finished climbs; 0 means that none has ended yet, whether or not one is under way.
    int climbs = 0;
};

TEST_F(LeaderboardTest, AFirstGameOverEntersTheFirstLeagueAtItsBottomAndClimbs) {
    StartDefault();
    // League -1 with rank 1 is how an untouched save reads. Opening the panel has to turn it into
    // league 0 at its last rank.
    ASSERT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), -1);
    ASSERT_EQ(PlayerData::Instance().LeaderboardPosition(), 1);
    const LeagueData first = table->LeagueData().front();
    OpenPanel(true, 150);
    EXPECT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), 0);
    EXPECT_EQ(table->PlayerCurrentPosition(), first.PlayerCount);
    // The amount may lie anywhere between the league's two limits, so it is read back and the
    // later expectations are built on it.
    const int p = table->ProgressAmount();
    EXPECT_GE(p, first.MINProgressAmount);
    EXPECT_LE(p, first.MAXProgressAmount);
    EXPECT_EQ(table->_leagueIndicatorText->GetText(), first.LeagueName + " LEAGUE");
    // The rank is stored when the strip has dropped, before the rows scroll.
    app->StepSeconds(GameOverPanel::TopPanelDropTime + 0.05);
    // Climbing lowers the number: from rank 50, a climb of 3 stores 47. The new rank is already
    // stored while the completion counter is still 0, so the stored standing does not wait for the
    // animation.
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), first.PlayerCount - p);
    EXPECT_EQ(climbs, 0);
    // Steps the whole duration again although part of it has passed. The surplus does no harm, and
    // the count of 1 also shows that the climb does not repeat.
    PlayClimb();
    EXPECT_EQ(climbs, 1);
    LeaderboardCompetitorElement* player = table->CompetitorsFrame()->PlayerElement();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->_playerNameText->GetText(), "YOU");
    EXPECT_EQ(player->_playerPositionText->GetText(), "#" + std::to_string(first.PlayerCount - p));
    // The player's row grows before the scroll and has to be back at normal size afterwards.
    EXPECT_FLOAT_EQ(player->GetTransform().GetLocalScale().x, 1.f);
}

TEST_F(LeaderboardTest, OneRankUpScrollsTheRowsOneStepAndWrapsTheBottomRowToTheTop) {
    StartWithProgress(1);
    StoreStanding(0, 30);
    OpenPanel(true, 150);
    // Index 2 is the middle of the five rows, so rank 30 puts ranks 28 to 32 on the screen.
    ASSERT_EQ(table->CompetitorsFrame()->PlayerArrayPosition(), 2);
    // Rows stand 55.5 apart around 0, with index 0 at the top.
    const std::vector<float> startY{111, 55.5f, 0, -55.5f, -111};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(Row(i).AnchoredY(), startY[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(Row(i).Position, 28 + i) << i;
    }
    PlayClimb();
    EXPECT_EQ(climbs, 1);
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 29);
    // The row just above the player hops over it: two steps down, one rank further, its text kept.
    EXPECT_NEAR(Row(1).AnchoredY(), -55.5f, 0.01f);
    EXPECT_EQ(Row(1).Position, 30);
    EXPECT_EQ(RankText(1), "#29");
    // The others move one step; the bottom one wraps to the top as a new competitor above.
    EXPECT_NEAR(Row(0).AnchoredY(), 55.5f, 0.01f);
    EXPECT_NEAR(Row(3).AnchoredY(), -111.f, 0.01f);
    // One step further down would be -166.5, below the last place, so the row goes to the top
    // place at 111.
    EXPECT_NEAR(Row(4).AnchoredY(), 111.f, 0.01f);
    // A wrap takes the number of rows off the rank: 32 - 5 = 27. From top to bottom the rows now
    // hold 27, 28, 29, 30 and 31, again five ranks without a gap.
    EXPECT_EQ(Row(4).Position, 32 - 5);
    EXPECT_EQ(RankText(4), "#27");
    // The player's row stays and counts down.
    EXPECT_FLOAT_EQ(Row(2).AnchoredY(), 0.f);
    EXPECT_EQ(RankText(2), "#29");
}

TEST_F(LeaderboardTest, AClimbPastTheTopIsCutAtRankOne) {
    StartWithProgress(10);
    StoreStanding(0, 5);
    OpenPanel(true, 150);
    // Ten ranks are asked for, but only 5 - 1 = 4 are left above rank 5.
    EXPECT_EQ(table->ProgressAmount(), 4);
    // Index 1 instead of the middle leaves a single row above the player once rank 1 is reached.
    EXPECT_EQ(table->CompetitorsFrame()->PlayerArrayPosition(), 1);
    EXPECT_TRUE(Row(1).IsPlayer);
    EXPECT_TRUE(Row(1)._outerFrame->GetGameObject().ActiveSelf());
    PlayClimb();
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 1);
    EXPECT_EQ(RankText(1), "#1");
    // The row above rank 1 stands for nobody and shows nothing.
    EXPECT_LT(Row(0).Position, 1);
    EXPECT_FALSE(Row(0)._playerNameText->IsEnabled());
}

TEST_F(LeaderboardTest, FromRankOneTheNextGameOverEntersTheBottomOfTheNextLeague) {
    StartDefault();
    // Rank 1 leaves nothing to climb in league 0, which is what makes the next opening move on to
    // league 1.
    StoreStanding(0, 1);
    OpenPanel(true, 150);
    EXPECT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), 1);
    const LeagueData& second = table->LeagueData()[1];
    EXPECT_EQ(table->PlayerCurrentPosition(), second.PlayerCount);
    EXPECT_EQ(table->_leagueIndicatorText->GetText(), second.LeagueName + " LEAGUE");
    // Leagues before the current one are passed and those after it locked. Comparing sizes first
    // keeps the loop inside both lists, and it ties this test to a scene with four leagues.
    const std::vector<LeagueIndicatorState> states{LeagueIndicatorState::Passed, LeagueIndicatorState::Current,
                                                   LeagueIndicatorState::Locked, LeagueIndicatorState::Locked};
    ASSERT_EQ(table->_leagueIndicatorElements.size(), states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        LeaderboardLeagueIndicatorElement& cup = *table->_leagueIndicatorElements[i];
        EXPECT_EQ(cup.State(), states[i]) << i;
        // The enabled and disabled cups exclude each other, and a passed league shows the enabled
        // one just as the current league does. The outer frame is what tells those two apart.
        EXPECT_EQ(cup._enabledCupImage->GetGameObject().ActiveSelf(), states[i] != LeagueIndicatorState::Locked) << i;
        EXPECT_EQ(cup._disabledCupImage->GetGameObject().ActiveSelf(), states[i] == LeagueIndicatorState::Locked) << i;
        EXPECT_EQ(cup._outerFrame->GetGameObject().ActiveSelf(), states[i] == LeagueIndicatorState::Current) << i;
    }
    PlayClimb();
    EXPECT_EQ(climbs, 1);
    // The climb is counted from the bottom of the new league, not from the rank 1 that was stored
    // before.
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), second.PlayerCount - table->ProgressAmount());
}

TEST_F(LeaderboardTest, RankOneOfTheLastLeagueIsTheEndNothingMovesOrIsStored) {
    StartDefault();
    const int last = static_cast<int>(table->LeagueData().size()) - 1;
    StoreStanding(last, 1);
    OpenPanel(true, 150);
    EXPECT_TRUE(table->IsLeaderboardCompleted());
    EXPECT_EQ(table->ProgressAmount(), 0);
    // The heights are recorded before time passes, so any movement shows as a difference
    // afterwards.
    std::vector<float> before;
    for (int i = 0; i < 5; ++i) before.push_back(Row(i).AnchoredY());
    // Twice the longest scroll time of two seconds, enough for a climb started by mistake to shift
    // the rows.
    app->StepSeconds(4);
    EXPECT_EQ(climbs, 0);
    EXPECT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), last);
    EXPECT_EQ(PlayerData::Instance().LeaderboardPosition(), 1);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(Row(i).AnchoredY(), before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(table->CompetitorsFrame()->PlayerElement()->_playerPositionText->GetText(), "#1");
}

TEST_F(LeaderboardTest, ASavedLeagueBeyondTheListIsTakenAsTheLast) {
    StartDefault();
    // Rank 7 rather than 1, so the league index comes from the correction alone and not from an
    // advance to another league.
    StoreStanding(40, 7);
    OpenPanel(true, 150);
    const int last = static_cast<int>(table->LeagueData().size()) - 1;
    EXPECT_EQ(table->CurrentLeagueDataIndex(), last);
    // The corrected index is written back to the stored standing as well as being used by the
    // table.
    EXPECT_EQ(PlayerData::Instance().LeaderboardLeagueIndex(), last);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "does not exist; the last league is used"));
}

TEST_F(LeaderboardTest, NamesAndFlagsOfTheCompetitorsAndThePlayer) {
    StartDefault();
    OpenPanel(true, 150);
    LeaderboardDatabase& database = *table->CompetitorsFrame()->Database();
    EXPECT_EQ(database.GetName(true), "YOU");
    // Each call may give another name, so a single draw would say little about the rest.
    for (int i = 0; i < 50; ++i) {
        const std::string& name = database.GetName(false);
        EXPECT_NE(std::find(LeaderboardDatabase::names.begin(), LeaderboardDatabase::names.end(), name),
                  LeaderboardDatabase::names.end())
            << name;
    }
    // Pins both ends of the list, so an entry added or lost there is noticed.
    EXPECT_EQ(LeaderboardDatabase::names.front(), "Luke");
    EXPECT_EQ(LeaderboardDatabase::names.back(), "Christine");
    EXPECT_EQ(database.GetFlag(true), database.FlagSprite("row"));
    // A texture of 0 means that no picture was found. Without this check, two missing flags would
    // compare equal in the line before.
    EXPECT_NE(database.GetFlag(true).texture, 0u);
    // Every competitor's flag is one of the table.
    for (int i = 0; i < 5; ++i) {
        if (!Row(i).IsPlayer) {
            EXPECT_NE(Row(i)._countryFlag->GetSprite().texture, 0u) << i;
        }
    }
}

TEST_F(LeaderboardTest, RowsSeenTogetherNeverShareANameAsTheyScrollAndWrap) {
    StartDefault();
    OpenPanel(true, 150);
    PlayClimb();
    // The frame is driven directly from here on. The panel's own climb has to be over first, or
    // both would move the same rows.
    LeaderboardCompetitorsFrame& frame = *table->CompetitorsFrame();
    int checks = 0;
    // Sorting puts equal names side by side, where adjacent_find sees them. A duplicate records a
    // failure and yields false, so the caller stops at the first one instead of reporting it again
    // on every step.
    auto expectDistinct = [&](int climb) {
        std::vector<std::string> names;
        for (int i = 0; i < 5; ++i) names.push_back(Row(i).Name());
        std::sort(names.begin(), names.end());
        ++checks;
        return std::adjacent_find(names.begin(), names.end()) == names.end() ||
               (ADD_FAILURE() << "climb " << climb << ": a name shows twice: " << ::testing::PrintToString(names),
                false);
    };
    // Long climbs: every row wraps to the top several times, taking a new name each time.
    for (int climb = 0; climb < 8; ++climb) {
        frame.Reset();
        // The numbers change with every round, from 90 and 17 to 83 and 24, so the wraps fall at
        // different moments.
        frame.UpdateProgress(90 - climb, 2.f, 17 + climb);
        if (!expectDistinct(climb)) return;
        frame.ReorderCompetitors();
        // 160 steps of 0.02 seconds make 3.2 seconds, more than the two seconds given to the
        // scroll. Checking after each step catches a name that repeats for a single frame.
        for (int step = 0; step < 160; ++step) {
            app->Step();
            if (!expectDistinct(climb)) return;
        }
    }
    // A full run makes 8 * (1 + 160) = 1288 checks; this notices loops cut down so far that they
    // prove little.
    EXPECT_GT(checks, 1000);
}

// Chad, Georgia and Jordan are given names too and could easily enter the list, where a row would
// then show one country's name beside another's flag.
TEST(LeaderboardDatabaseTest, NoCompetitorIsNamedAfterACountry) {
    // The English names of the countries whose flags the table shows, and a few more.
    const std::vector<std::string> countries{
        "Argentina", "Austria",   "Belgium",     "Brazil",   "Bulgaria", "Chad",    "Colombia",
        "Czechia",   "Denmark",   "Estonia",     "Finland",  "France",   "Georgia", "Germany",
        "Hungary",   "India",     "Indonesia",   "Ireland",  "Israel",   "Italy",   "Japan",
        "Jordan",    "Lithuania", "Netherlands", "Nigeria",  "Poland",   "Romania", "Russia",
        "Spain",     "Sweden",    "Switzerland", "Thailand", "Turkey",   "Ukraine", "Vietnam"};
    for (const std::string& name : LeaderboardDatabase::names)
        EXPECT_EQ(std::find(countries.begin(), countries.end(), name), countries.end()) << name;
}

TEST(CountryFlagsContainerTest, CodesInAnyCaseAnEmptyCodeAndAnUnknownOne) {
    RegisterGameComponents();
    auto flags = engine::Resources::Load<CountryFlagsContainer>("Leaderboard/CountryFlags");
    ASSERT_TRUE(flags);
    ASSERT_GT(flags->Flags().Count(), 20u);
    ASSERT_TRUE(flags->Flags().ContainsKey("row"));
    // Comparing addresses proves that the very entry of the table is returned, not an equal copy,
    // and that upper case finds the lower-case key.
    EXPECT_EQ(&flags->GetFlag("DE"), flags->Flags().Find("de"));
    EXPECT_EQ(&flags->GetFlag("de"), flags->Flags().Find("de"));
    EXPECT_EQ(&flags->GetFlag("zz"), &flags->DefaultFlag());
    engine::LogCapture log;
    // Both an unknown and an empty code end at the default flag; the empty one is also logged as
    // an error.
    EXPECT_EQ(&flags->GetFlag(""), &flags->DefaultFlag());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Country Code is NULL or EMPTY!!!"));
    // A random code is always one of the table; an empty table has none.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(flags->Flags().ContainsKey(flags->GetRandomCountryCode()));
    // With no flags the random code is empty, and passing it on still gives a usable flag, so
    // callers can chain the two calls without a check.
    CountryFlagsContainer empty;
    EXPECT_EQ(empty.GetRandomCountryCode(), "");
    EXPECT_EQ(&empty.GetFlag(empty.GetRandomCountryCode()), &empty.DefaultFlag());
}

}  // namespace
}  // namespace crayon
