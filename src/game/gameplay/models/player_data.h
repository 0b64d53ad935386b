#pragma once

#include "src/game/gameplay/models/stat_table.h"

namespace crayon {

// The player's saved record: the game's stat table and typed properties over the stat store.
class PlayerData {
public:
    static PlayerData& Instance();

    // Built once with the defaults; after PlayerStats::Initialize(Stats) it holds the live stats.
    StatTable Stats;
    static StatTable DefaultStats();

    int CurrencyAmount() const;
    void SetCurrencyAmount(int value);
    int PlayerLevel() const;
    void SetPlayerLevel(int value);
    bool FirstLevelCompleted() const;
    void SetFirstLevelCompleted(bool value);
    bool Vibration() const;
    void SetVibration(bool value);
    bool Sound() const;
    void SetSound(bool value);
    int LeaderboardLeagueIndex() const;
    void SetLeaderboardLeagueIndex(int value);
    int LeaderboardPosition() const;
    void SetLeaderboardPosition(int value);
    int PencilPieceLevel() const;
    void SetPencilPieceLevel(int value);
    int IncomeLevel() const;
    void SetIncomeLevel(int value);

private:
    PlayerData();
};

}  // namespace crayon
