#pragma once

#include <string>
#include <string_view>

#include "engine/platform/player_prefs.h"
#include "src/game/gameplay/models/base_stat.h"
#include "src/game/gameplay/models/stat_table.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// The typed stat store over the device's preference store. Initialize adopts the game's stat
// table, loads every stat that is stored (or writes its default), and starts a keyed routine
// that writes the dirty stats every 15 seconds of real time; pause and quit write them too, and
// so do the moments a kill must not undo: coins credited or spent, and a level's end.
class PlayerStats {
public:
    // The table stays the caller's; it becomes the live one (loading replaces its entries).
    static void Initialize(StatTable& stats);

    // An unknown key or a type that does not fit the stat logs
    // "<key> does NOT exist in DefaultPlayerStats." and gives T's zero value (Set: changes nothing).
    template <class T>
    static T Get(std::string_view statKey) {
        BaseStat* stat = Lookup(statKey);
        if (stat && StatTypeOf<T>() == stat->GetStatType()) return stat->Get<T>();
        ReportMissing(statKey);
        return T{};
    }
    template <class T>
    static void Set(std::string_view statKey, T value) {
        BaseStat* stat = Lookup(statKey);
        if (stat && StatTypeOf<T>() == stat->GetStatType()) {
            stat->Set<T>(std::move(value));
            return;
        }
        ReportMissing(statKey);
    }
    static void Set(std::string_view statKey, const char* value) { Set<std::string>(statKey, value); }
    static bool HasStat(std::string_view statKey) { return Lookup(statKey) != nullptr; }

    // Writes every dirty stat now, in one transaction, and clears their flags (they stay set
    // when the store refuses the write, so the next save point tries again).
    static void SaveDirtyStats();

    // Save points: pausing (not resuming) and quitting write the dirty stats.
    static void OnApplicationPause(bool paused);
    static void OnApplicationQuit();

    // Component name "PlayerStats", threshold Info.
    static TalLog& Log();
    // Key of the save timer routine in the keyed-routine registry.
    static constexpr const char* kSaveTimerKey = "PlayerStatsSaveTimerCoroutine";
    static constexpr float kSaveIntervalSeconds = 15.f;

    // Forgets the live table and stops the save timer (tests).
    static void Reset();

private:
    static BaseStat* Lookup(std::string_view statKey);
    static void ReportMissing(std::string_view statKey);
    static void Load(size_t index);
    static void Save(engine::PlayerPrefsBatch& batch, const std::string& key, const BaseStat& stat);

    static inline StatTable* _stats = nullptr;
};

}  // namespace crayon
