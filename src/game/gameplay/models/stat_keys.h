#pragma once

namespace crayon {

// The game's stat keys; each value equals its name.
struct StatKeys {
    static constexpr const char* CurrencyAmount = "CurrencyAmount";
    static constexpr const char* PlayerLevel = "PlayerLevel";
    static constexpr const char* Vibration = "Vibration";
    static constexpr const char* FirstLevelCompleted = "FirstLevelCompleted";
    static constexpr const char* LeaderboardLeagueTypeIndex = "LeaderboardLeagueTypeIndex";
    static constexpr const char* LeaderboardPosition = "LeaderboardPosition";
    static constexpr const char* PencilPieceLevel = "PencilPieceLevel";
    static constexpr const char* IncomeLevel = "IncomeLevel";
    // Whether the game plays its sounds (the settings popup); beside "Vibration".
    static constexpr const char* Sound = "Sound";
};

}  // namespace crayon
