// The player's saved stats: defaults on first launch, clamping, change tracking, save points
// and loading of stored values.
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/date_time.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/platform/player_prefs.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/models/player_stats_save_hook.h"
#include "src/game/gameplay/models/stat_keys.h"
#include "src/game/gameplay/models/stat_kinds.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

using engine::PlayerPrefs;
// Checks how player stats are loaded from PlayerPrefs, clamped when set and written back only when
// dirty. SetUp opens a store in a temporary directory, installs a fresh default table and adds the
// save hook; a test then initializes PlayerStats with a table, which loads stored values and
// writes defaults for absent ones. Setters mark a stat dirty, and the hook or a direct
// SaveDirtyStats carries it to the store. The player data is shared by the process, so each test
// starts from new defaults and ends with a reset.
constexpr int kIntMax = std::numeric_limits<int>::max();

class PlayerStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlayerPrefs::Open(dataDir.Str()));
        PlayerData::Instance().Stats = PlayerData::DefaultStats();
        TalLog::IsDebugModeOn = true;
        app.GetScene().CreateGameObject("Game").AddComponent<PlayerStatsSaveHook>();
    }
    void TearDown() override { engine::ResetProcessState(); }
    // Members are destroyed in reverse order, so the application goes first, while the log capture
    // and the data directory still exist.
    testing_support::TempDir dataDir;
    // Kept out of SetUp so that a test can put values in the store, or a listener on the old
    // stats, before the load.
    void InitializeDefaults() { PlayerStats::Initialize(PlayerData::Instance().Stats); }
    // The cast is to a reference, so a key whose stat is not an IntStat throws std::bad_cast
    // instead of giving null.
    IntStat& Int(const char* key) { return dynamic_cast<IntStat&>(PlayerData::Instance().Stats[key]); }

    engine::LogCapture log;
    engine::Application app{testing_support::HeadlessTestConfig()};
    PlayerData& data = PlayerData::Instance();
};

TEST_F(PlayerStatsTest, FirstLaunchWritesAllEightDefaults) {
    InitializeDefaults();
    struct Case {
        const char* key;
        int stored;
    };
    const Case cases[] = {
        {StatKeys::CurrencyAmount, 0},
        {StatKeys::PlayerLevel, 1},
        {StatKeys::FirstLevelCompleted, 0},
        {StatKeys::Vibration, 1},
        {StatKeys::LeaderboardLeagueTypeIndex, -1},
        {StatKeys::LeaderboardPosition, 1},
        {StatKeys::PencilPieceLevel, 1},
        {StatKeys::IncomeLevel, 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(PlayerPrefs::HasKey(c.key)) << c.key;
        // The fallback 12345 equals none of the expected values, so a missing key cannot pass as a
        // stored default.
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 12345), c.stored) << c.key;
        EXPECT_FALSE(PlayerData::Instance().Stats[c.key].IsDirty()) << c.key;
    }
    EXPECT_EQ(data.CurrencyAmount(), 0);
    EXPECT_EQ(data.PlayerLevel(), 1);
    EXPECT_EQ(data.LeaderboardLeagueIndex(), -1);
    EXPECT_FALSE(data.FirstLevelCompleted());
    EXPECT_TRUE(data.Vibration());
    EXPECT_EQ(Int(StatKeys::PlayerLevel).Max, kIntMax);
    EXPECT_EQ(log.Lines().size(), 0u);  // the store's own lines are debug lines, below its threshold
}

TEST_F(PlayerStatsTest, SetClampsAndChangedFiresOnlyOnARealChange) {
    InitializeDefaults();
    int changes = 0;
    // Added after loading, because loading replaces the stat object and a listener on the old one
    // would hear nothing.
    data.Stats[StatKeys::CurrencyAmount].Changed.Add([&] { ++changes; });

    data.SetCurrencyAmount(-50);  // already 0
    EXPECT_EQ(data.CurrencyAmount(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(data.Stats[StatKeys::CurrencyAmount].IsDirty());

    data.SetCurrencyAmount(10);
    // Clamped to 0, which differs from the 10 just set, so this is the second change; the same
    // call above changed nothing because the value was already 0.
    data.SetCurrencyAmount(-50);
    EXPECT_EQ(data.CurrencyAmount(), 0);
    EXPECT_EQ(changes, 2);

    EXPECT_FALSE(data.Stats[StatKeys::PlayerLevel].Set<int>(1));  // its current value
    EXPECT_FALSE(data.Stats[StatKeys::PlayerLevel].IsDirty());
    // Each stat has its own lower bound: 0 becomes 1 here, and the league index -9 becomes -1
    // below.
    data.SetPlayerLevel(0);
    EXPECT_EQ(data.PlayerLevel(), 1);
    data.SetLeaderboardLeagueIndex(-9);
    EXPECT_EQ(data.LeaderboardLeagueIndex(), -1);
}

TEST_F(PlayerStatsTest, ChangeIsWrittenAtPauseAndAtQuitButNotAtResume) {
    InitializeDefaults();
    app.Step();
    data.SetCurrencyAmount(100);
    // A resume leaves the stored value at 0 although memory holds 100; the pause that follows
    // writes it and clears the dirty mark.
    app.SendPause(false);
    EXPECT_EQ(PlayerPrefs::GetInt(StatKeys::CurrencyAmount), 0);
    app.SendPause(true);
    EXPECT_EQ(PlayerPrefs::GetInt(StatKeys::CurrencyAmount), 100);
    EXPECT_FALSE(data.Stats[StatKeys::CurrencyAmount].IsDirty());

    data.SetPlayerLevel(3);
    app.Shutdown();
    EXPECT_EQ(PlayerPrefs::GetInt(StatKeys::PlayerLevel), 3);
}

// Coins paid and the upgrade bought with them are never stored one without the other.
TEST_F(PlayerStatsTest, TheDirtyStatsAreWrittenInOneTransactionAndCleanOnesNotAtAll) {
    InitializeDefaults();
    int commits = 0;
    // The hook counts transactions: three changed stats must give one commit, and a second save
    // without changes none. It refers to a local variable, so it is cleared at the end of the
    // test.
    PlayerPrefs::SetCommitHookForTests([&] { ++commits; });
    data.SetCurrencyAmount(40);
    data.SetIncomeLevel(3);
    data.SetVibration(false);
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(StatKeys::CurrencyAmount), 40);
    EXPECT_EQ(PlayerPrefs::GetInt(StatKeys::IncomeLevel), 3);
    EXPECT_FALSE(PlayerPrefs::GetBool(StatKeys::Vibration, true));
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(commits, 1) << "nothing dirty, nothing written";
    PlayerPrefs::SetCommitHookForTests({});
}

TEST_F(PlayerStatsTest, TimerWritesChangesEvery15SecondsOfRealTime) {
    InitializeDefaults();
    app.StepFrames(10);
    engine::Time::SetTimeScale(0);  // real time, not game time
    data.SetIncomeLevel(4);
    // The 10 frames of 0.02 s and these 14.5 s make 14.7 s, just short of 15; one more second
    // makes 15.7 s and the write has happened. With the time scale at 0, a timer on game time
    // would stand still.
    app.StepSeconds(14.5);
    EXPECT_EQ(PlayerPrefs::GetInt(StatKeys::IncomeLevel), 1);
    app.StepSeconds(1);
    EXPECT_EQ(PlayerPrefs::GetInt(StatKeys::IncomeLevel), 4);
    engine::Time::SetTimeScale(1);
}

TEST_F(PlayerStatsTest, StoredValuesOutsideTheBoundsAreLoadedAsTheyAre) {
    PlayerPrefs::SetInt(StatKeys::PlayerLevel, 5);
    PlayerPrefs::SetInt(StatKeys::CurrencyAmount, -7);
    PlayerPrefs::SetBool(StatKeys::Vibration, false);
    // After the load this pointer serves only as an address to compare, because the table then
    // holds a new object.
    BaseStat* before = &data.Stats[StatKeys::PlayerLevel];
    int oldListener = 0;
    before->Changed.Add([&] { ++oldListener; });
    InitializeDefaults();

    EXPECT_EQ(data.PlayerLevel(), 5);
    EXPECT_EQ(Int(StatKeys::PlayerLevel).Min, 1);
    EXPECT_EQ(Int(StatKeys::PlayerLevel).Max, kIntMax);
    // The value comes from the store and the bounds from the defaults, and loading does not clamp
    // one to the other: -7 stays although the minimum is 0.
    EXPECT_EQ(data.CurrencyAmount(), -7);
    EXPECT_EQ(Int(StatKeys::CurrencyAmount).Min, 0);
    EXPECT_FALSE(data.Vibration());
    // Loading replaces the stat objects: listeners subscribe after Initialize.
    EXPECT_NE(&data.Stats[StatKeys::PlayerLevel], before);
    data.SetPlayerLevel(6);
    EXPECT_EQ(oldListener, 0);
    EXPECT_EQ(PlayerPrefs::GetInt(StatKeys::CurrencyAmount), -7);  // loading writes nothing
}

TEST_F(PlayerStatsTest, UnknownKeyOrWrongTypeIsLoggedAndGivesZero) {
    InitializeDefaults();
    EXPECT_EQ(PlayerStats::Get<int>("Nope"), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[PlayerStats] : Nope does NOT exist in DefaultPlayerStats."));
    PlayerStats::Set<int>("Nope", 3);
    EXPECT_EQ(log.Count("Nope does NOT exist in DefaultPlayerStats."), 2u);
    EXPECT_FALSE(PlayerStats::HasStat("Nope"));
    EXPECT_TRUE(PlayerStats::HasStat(StatKeys::IncomeLevel));

    // Through PlayerStats a wrong type gives false and logs the same line as an unknown key;
    // asking the stat itself throws instead.
    EXPECT_FALSE(PlayerStats::Get<bool>(StatKeys::CurrencyAmount));
    EXPECT_TRUE(log.Contains("CurrencyAmount does NOT exist in DefaultPlayerStats."));
    EXPECT_THROW(data.Stats[StatKeys::CurrencyAmount].Get<bool>(), InvalidCastError);
}

TEST_F(PlayerStatsTest, OtherStatKindsFollowTheirRules) {
    FloatStat f(0.f, 1.f);
    EXPECT_TRUE(f.Set<float>(2.f));
    EXPECT_EQ(f.Current, 1.f);
    EXPECT_FALSE(f.Set<float>(1.f));

    DateStat d(engine::kUnixEpochTicks, engine::DateTime::kMaxTicks);
    EXPECT_FALSE(d.Set(engine::DateTime::MinValue()));  // clamped to the minimum it already holds
    EXPECT_TRUE(d.Set(engine::DateTime(2020, 1, 1)));
    EXPECT_EQ(d.Get<engine::DateTime>().ToString(), "01/01/2020 00:00:00");

    StatTable table;
    table.Add("When", std::make_shared<DateStat>(0, engine::DateTime::kMaxTicks));
    // The store is given 1 << 50 against this maximum of 1 << 40, to show that loading a long does
    // not clamp either.
    table.Add("Big", std::make_shared<LongStat>(0, int64_t{1} << 40));
    table.Add("Name", std::make_shared<StringStat>("x"));
    // A date stored in the binary form (UTC bit set) is not a tick count; it is decoded.
    PlayerPrefs::SetLong("When", engine::DateTime(2021, 6, 1, 12, 0, 0, engine::DateTimeKind::Utc).ToBinary());
    PlayerPrefs::SetLong("Big", int64_t{1} << 50);
    PlayerStats::Initialize(table);
    EXPECT_EQ(PlayerStats::Get<engine::DateTime>("When").ToString(), "06/01/2021 12:00:00");
    EXPECT_EQ(PlayerStats::Get<int64_t>("Big"), int64_t{1} << 50);
    // Nothing was stored under this key, so Initialize wrote the default.
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "x");
    PlayerStats::Set("Name", "y");
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "y");
    PlayerStats::Reset();  // the table is local to this test
}

}  // namespace
}  // namespace crayon
