/*
 * Declares the player's saved stats with their defaults and offers typed accessors for them. The
 * accessors do not touch the Stats member directly: they go through PlayerStats, which looks the
 * key up in the table given to Initialize, or in this object's table before that. Setters change
 * the stat in memory, and the preference store is written later by PlayerStats.
 */
#include "src/game/gameplay/models/player_data.h"

#include <limits>

#include "engine/core/process_state.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/models/stat_keys.h"
#include "src/game/gameplay/models/stat_kinds.h"

namespace crayon {

namespace {
constexpr int kIntMax = std::numeric_limits<int>::max();
}

PlayerData& PlayerData::Instance() {
    static PlayerData data;
    return data;
}

// PlayerStats falls back to Instance() while it has no table, so building the defaults must not
// read or set a stat through PlayerStats: that would enter Instance() again while its static is
// still being constructed.
PlayerData::PlayerData() : Stats(DefaultStats()) {}

// Each key is also the name under which the value is stored. A renamed key is not found at the
// next launch, so the stat starts again from its default. The kind of stat given here has to match
// the type used by the accessor below, or reads give zero or false and writes are dropped, with an
// error in the log.
StatTable PlayerData::DefaultStats() {
    StatTable t;
    t.Add(StatKeys::CurrencyAmount, std::make_shared<IntStat>(0, kIntMax));
    t.Add(StatKeys::PlayerLevel, std::make_shared<IntStat>(1, kIntMax));
    t.Add(StatKeys::FirstLevelCompleted, std::make_shared<BoolStat>(false));
    // Vibration and Sound start switched on, so a first launch has both before the player opens
    // the settings.
    t.Add(StatKeys::Vibration, std::make_shared<BoolStat>(true));
    t.Add(StatKeys::LeaderboardLeagueTypeIndex, std::make_shared<IntStat>(-1, kIntMax));
    t.Add(StatKeys::LeaderboardPosition, std::make_shared<IntStat>(1, kIntMax));
    t.Add(StatKeys::PencilPieceLevel, std::make_shared<IntStat>(1, kIntMax));
    t.Add(StatKeys::IncomeLevel, std::make_shared<IntStat>(1, kIntMax));
    t.Add(StatKeys::Sound, std::make_shared<BoolStat>(true));
    return t;
}

int PlayerData::CurrencyAmount() const { return PlayerStats::Get<int>(StatKeys::CurrencyAmount); }
void PlayerData::SetCurrencyAmount(int value) { PlayerStats::Set<int>(StatKeys::CurrencyAmount, value); }
int PlayerData::PlayerLevel() const { return PlayerStats::Get<int>(StatKeys::PlayerLevel); }
void PlayerData::SetPlayerLevel(int value) { PlayerStats::Set<int>(StatKeys::PlayerLevel, value); }
bool PlayerData::FirstLevelCompleted() const { return PlayerStats::Get<bool>(StatKeys::FirstLevelCompleted); }
void PlayerData::SetFirstLevelCompleted(bool value) { PlayerStats::Set<bool>(StatKeys::FirstLevelCompleted, value); }
bool PlayerData::Vibration() const { return PlayerStats::Get<bool>(StatKeys::Vibration); }
void PlayerData::SetVibration(bool value) { PlayerStats::Set<bool>(StatKeys::Vibration, value); }
bool PlayerData::Sound() const { return PlayerStats::Get<bool>(StatKeys::Sound); }
void PlayerData::SetSound(bool value) { PlayerStats::Set<bool>(StatKeys::Sound, value); }
// The key here is LeaderboardLeagueTypeIndex, longer than the accessor's name; the stored value
// goes by the key.
int PlayerData::LeaderboardLeagueIndex() const { return PlayerStats::Get<int>(StatKeys::LeaderboardLeagueTypeIndex); }
void PlayerData::SetLeaderboardLeagueIndex(int value) {
    PlayerStats::Set<int>(StatKeys::LeaderboardLeagueTypeIndex, value);
}
int PlayerData::LeaderboardPosition() const { return PlayerStats::Get<int>(StatKeys::LeaderboardPosition); }
void PlayerData::SetLeaderboardPosition(int value) { PlayerStats::Set<int>(StatKeys::LeaderboardPosition, value); }
int PlayerData::PencilPieceLevel() const { return PlayerStats::Get<int>(StatKeys::PencilPieceLevel); }
void PlayerData::SetPencilPieceLevel(int value) { PlayerStats::Set<int>(StatKeys::PencilPieceLevel, value); }
int PlayerData::IncomeLevel() const { return PlayerStats::Get<int>(StatKeys::IncomeLevel); }
void PlayerData::SetIncomeLevel(int value) { PlayerStats::Set<int>(StatKeys::IncomeLevel, value); }

ENGINE_PROCESS_STATE_RESET(PlayerData, engine::ProcessState::kDefault) {
    // Assigns into the existing table instead of making a new object, so a pointer to Stats held
    // by PlayerStats still leads to a live table.
    PlayerData::Instance().Stats = PlayerData::DefaultStats();
}

}  // namespace crayon
