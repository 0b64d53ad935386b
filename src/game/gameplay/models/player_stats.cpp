/*
 * Moves the game's stats between a table in memory and the device's preference store. Initialize
 * adopts the table, then loads each stored stat and collects the others as defaults in one batch.
 * From then on Get and Set work on the table alone, while the save timer, pause and quit all end
 * in SaveDirtyStats, which commits the dirty stats together. The static table pointer ties these
 * steps: while it is null, lookups use PlayerData's own table and saving does nothing.
 */
#include "src/game/gameplay/models/player_stats.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/process_state.h"
#include "engine/platform/player_prefs.h"
#include "engine/routines/routine.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/stat_kinds.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {

using engine::PlayerPrefs;

// Shortest text of up to 7 significant digits that reads back as the same float.
std::string FloatText(float v) {
    char text[32];
    // Tries the shortest form first: 0.25 becomes "0.2" with one digit, which reads back
    // differently, then "0.25", which matches. A value that needs more digits keeps the
    // seven-digit text, as 16777216 gives "1.677722E+07". Only log lines use this text, so stored
    // floats lose nothing.
    for (int precision = 1; precision <= 7; ++precision) {
        std::snprintf(text, sizeof text, "%.*G", precision, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    std::string out = text;
    // "1E-05" keeps two exponent digits; printf already writes at least two.
    return out;
}

std::string ValueText(const StatValue& value) {
    // The variant's index is read as a StatType, so the enumerators must keep the order of
    // StatValue's alternatives; otherwise std::get throws.
    switch (static_cast<StatType>(value.index())) {
        case StatType::Int: return std::to_string(std::get<int32_t>(value));
        case StatType::Float: return FloatText(std::get<float>(value));
        case StatType::Long: return std::to_string(std::get<int64_t>(value));
        case StatType::Date: return std::get<engine::DateTime>(value).ToString();
        case StatType::Bool: return std::get<bool>(value) ? "True" : "False";
        case StatType::String: return std::get<std::string>(value);
    }
    return {};
}

// Saves first and waits afterwards, without end, until the routine is stopped. A change made just
// after a pass can wait almost 15 seconds unless another save point comes first.
engine::Routine SaveTimer() {
    for (;;) {
        PlayerStats::SaveDirtyStats();
        co_await engine::WaitForSecondsRealtime(PlayerStats::kSaveIntervalSeconds);
    }
}

}  // namespace

TalLog& PlayerStats::Log() {
    static TalLog log("PlayerStats", DebugLevels::Info);
    return log;
}

// Callers use the pointer at once. Load swaps entries for new objects, so one kept across
// Initialize could go stale.
BaseStat* PlayerStats::Lookup(std::string_view statKey) {
    // Before Initialize the default table answers, so the defaults are readable.
    StatTable& table = _stats ? *_stats : PlayerData::Instance().Stats;
    return table.Find(statKey);
}

void PlayerStats::ReportMissing(std::string_view statKey) {
    Log().Error(std::string(statKey) + " does NOT exist in DefaultPlayerStats.", "");
}

void PlayerStats::Initialize(StatTable& stats) {
    // Must be set before the loop, because Load reaches the table through it.
    _stats = &stats;
    // The defaults of a first launch go in together.
    engine::PlayerPrefsBatch defaults;
    // Walks by index because Load replaces the entry at that index during the walk.
    for (size_t i = 0; i < stats.Count(); ++i) {
        const std::string& key = stats.At(i).first;
        if (PlayerPrefs::HasKey(key)) Load(i);
        else Save(defaults, key, *stats.At(i).second);
    }
    // The store is flushed only when the commit succeeds. A failure is logged and the game goes on
    // with the values in memory, with the timer still started.
    if (!PlayerPrefs::Commit(defaults) || !PlayerPrefs::Save())
        Log().Error("Player stats could NOT be written to the preference store!");
    // Put together, the two names spell kSaveTimerKey, which Reset uses to find the routine;
    // change them together.
    CoroutineController::StartCoroutine(SaveTimer().Named("PlayerStats", "SaveTimerCoroutine"), false, {});
}

// Builds a new stat from the stored value with the bounds of the declared one, then puts it in the
// table in place of the default. The bounds therefore come from the code, not from the store.
void PlayerStats::Load(size_t index) {
    const std::string key = _stats->At(index).first;
    BaseStat& stat = *_stats->At(index).second;
    Log().Debug("Populating " + key, "");
    std::shared_ptr<BaseStat> loaded;
    const char* keyWord = "Key";
    // Each case also checks the class behind the type tag. If the two disagree, loaded stays null
    // and the throw after the switch reports it.
    switch (stat.GetStatType()) {
        case StatType::Int:
            if (auto* s = dynamic_cast<IntStat*>(&stat))
                loaded = std::make_shared<IntStat>(s->Min, s->Max, PlayerPrefs::GetInt(key));
            break;
        case StatType::Float:
            if (auto* s = dynamic_cast<FloatStat*>(&stat))
                loaded = std::make_shared<FloatStat>(s->Min, s->Max, PlayerPrefs::GetFloat(key));
            break;
        case StatType::Long:
            keyWord = "key";
            if (auto* s = dynamic_cast<LongStat*>(&stat))
                loaded = std::make_shared<LongStat>(s->Min, s->Max, PlayerPrefs::GetLong(key));
            break;
        case StatType::Date:
            keyWord = "key";
            if (auto* s = dynamic_cast<DateStat*>(&stat)) {
                int64_t raw = PlayerPrefs::GetLong(key);
                engine::DateTime date(raw);
                // A number within the tick range is taken as ticks, and only one outside it is
                // tried as the binary form. The stat holds ticks in either case, so a later save
                // writes plain ticks.
                if (!engine::DateTime::IsValidTicks(raw)) {
                    Log().Debug("Incoming value was saved as Binary", "PopulateFromSaveStore");
                    if (!engine::DateTime::FromBinary(raw, date)) {
                        // Neither form: keep the declared value rather than a wrapped one.
                        Log().Warning(key + " holds no valid date; the default is kept", "PopulateFromSaveStore");
                        date = engine::DateTime(s->Current);
                    }
                }
                loaded = std::make_shared<DateStat>(s->Min, s->Max, date.Ticks());
            }
            break;
        case StatType::Bool:
            if (dynamic_cast<BoolStat*>(&stat)) loaded = std::make_shared<BoolStat>(PlayerPrefs::GetBool(key));
            break;
        case StatType::String:
            if (auto* s = dynamic_cast<StringStat*>(&stat)) {
                std::string text = PlayerPrefs::GetString(key);
                // A container stat is refilled in place and stays the same object in the table, so
                // it returns before the null check and the replacement.
                if (s->IsContainer()) {
                    s->Reconstruct(text);
                    Log().Debug("Value " + text + " with Key " + key + " Loaded", "PopulateFromSaveStore");
                    return;
                }
                loaded = std::make_shared<StringStat>(std::move(text));
            }
            break;
    }
    if (!loaded)
        throw InvalidCastError(std::string("Wrong Type ") + StatTypeName(stat.GetStatType()) +
                               " in default player data dictionary ");
    // The reference to the old stat may dangle after this, so the log line reads from the new one.
    _stats->Replace(index, loaded);
    if (Log().Enabled(DebugLevels::Debug))
        Log().Debug("Value " + ValueText(loaded->GetValue()) + " with " + keyWord + " " + key + " Loaded",
                    "PopulateFromSaveStore");
}

// Only adds the value to the batch; nothing reaches the store until the caller commits. The setter
// chosen for each type has to pair with the getter in Load, which is why a date goes in as its
// ticks.
void PlayerStats::Save(engine::PlayerPrefsBatch& batch, const std::string& key, const BaseStat& stat) {
    StatValue value = stat.GetValue();
    switch (stat.GetStatType()) {
        case StatType::Int: batch.SetInt(key, std::get<int32_t>(value)); break;
        case StatType::Float: batch.SetFloat(key, std::get<float>(value)); break;
        case StatType::Long: batch.SetLong(key, std::get<int64_t>(value)); break;
        case StatType::Date: batch.SetLong(key, std::get<engine::DateTime>(value).Ticks()); break;
        case StatType::Bool: batch.SetBool(key, std::get<bool>(value)); break;
        case StatType::String: batch.SetString(key, std::get<std::string>(value)); break;
        default:
            throw InvalidCastError(std::string("Wrong Type ") + StatTypeName(stat.GetStatType()) +
                                   " in default player data dictionary ");
    }
    if (Log().Enabled(DebugLevels::Debug))
        Log().Debug("Value " + ValueText(value) + " with Key " + key + " Saved", "SaveToSaveStore");
}

void PlayerStats::SaveDirtyStats() {
    if (!_stats) return;  // nothing is saved before Initialize
    // One transaction for all of them: coins paid and the upgrade they bought are never stored
    // one without the other.
    engine::PlayerPrefsBatch batch;
    for (const auto& [key, stat] : *_stats)
        if (stat->IsDirty()) Save(batch, key, *stat);
    // With nothing dirty, a timer pass ends here without opening a transaction.
    if (batch.Empty()) return;
    if (!PlayerPrefs::Commit(batch)) {
        // The flags stay set, so the next save point writes the changes again.
        Log().Error("Player stats could NOT be written to the preference store!");
        return;
    }
    // Flags are cleared in a second walk, after the commit, so a refused write loses nothing. This
    // relies on no stat being set between the two walks: such a change would be marked as saved
    // without being in the batch.
    for (const auto& [key, stat] : *_stats) {
        if (!stat->IsDirty()) continue;
        stat->SetIsDirty(false);
        if (Log().Enabled(DebugLevels::Debug))
            Log().Debug(" " + key + " stat saved as " + StatTypeName(stat->GetStatType()), "SaveTimerCoroutine");
    }
}

void PlayerStats::OnApplicationPause(bool paused) {
    // A mobile system can end a paused app without a quit notice, so saving on quit alone would
    // lose changes.
    if (paused) SaveDirtyStats();
}

void PlayerStats::OnApplicationQuit() { SaveDirtyStats(); }

// Dirty stats are not written here; a caller that wants them kept has to save first. Afterwards
// lookups fall back to PlayerData's table, and Initialize is needed before anything is saved
// again.
void PlayerStats::Reset() {
    if (CoroutineController::Coroutines().count(kSaveTimerKey)) CoroutineController::StopCoroutine(kSaveTimerKey);
    _stats = nullptr;
}

ENGINE_PROCESS_STATE_RESET(PlayerStats, engine::ProcessState::kDefault) { PlayerStats::Reset(); }

}  // namespace crayon
