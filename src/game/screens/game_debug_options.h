#pragma once

#include <string>

namespace crayon {

// The game's options in the testers' console: the saved player level and coins under
// "GamePlay", and under "Leaderboard" the game over panel's leagues and the saved league and
// position.
class GameDebugOptions {
public:
    // Hands the game's options to the kit's debug options (before DebugOptions::Register).
    static void Install();

    // The leagues of the game over panel's table, one block each; empty without that panel.
    static std::string LeagueDataText();
};

}  // namespace crayon
