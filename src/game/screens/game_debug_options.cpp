/*
 * Connects the testers' console to the saved player data and lists the leagues as text. Install
 * only packs callbacks and hands them over; player data is read or written when the console calls
 * them. Each callback fetches the PlayerData instance anew instead of keeping a reference.
 */
#include "src/game/screens/game_debug_options.h"

#include <stdexcept>

#include "engine/app/debug_console.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/screens/panels/game_over_panel.h"
#include "src/kit/debug/debug_options.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"

namespace crayon {

void GameDebugOptions::Install() {
    DebugGameOptions options;
    options.addOptions = [](engine::DebugOptionContainer& c) {
        c.AddInt(
            DebugOptions::kGamePlay, "Level", [] { return PlayerData::Instance().PlayerLevel(); },
            [](int v) { PlayerData::Instance().SetPlayerLevel(v); });
        c.AddInt(
            DebugOptions::kGamePlay, "Currency", [] { return PlayerData::Instance().CurrencyAmount(); },
            [](int v) { PlayerData::Instance().SetCurrencyAmount(v); });
        // Read only: this option has a getter and no setter, and the text is built again at each
        // call.
        c.AddText(DebugOptions::kLeaderboard, "LeagueData", [] { return LeagueDataText(); });
        c.AddInt(
            DebugOptions::kLeaderboard, "League", [] { return PlayerData::Instance().LeaderboardLeagueIndex(); },
            [](int v) { PlayerData::Instance().SetLeaderboardLeagueIndex(v); });
        c.AddInt(
            DebugOptions::kLeaderboard, "PositionInTheLeague",
            [] { return PlayerData::Instance().LeaderboardPosition(); },
            [](int v) { PlayerData::Instance().SetLeaderboardPosition(v); });
    };
    // Stats changed since their last write would otherwise be written back by the quit-time
    // save and survive the clearing.
    options.beforeClearSaveStore = [] { PlayerStats::SaveDirtyStats(); };
    DebugOptions::SetGameOptions(std::move(options));
}

std::string GameDebugOptions::LeagueDataText() {
    PanelManager* panels = Nav::Panel();
    if (!panels) return {};
    PanelView* view = nullptr;
    // Only invalid_argument counts as a missing panel; other exceptions pass through to the
    // caller.
    try {
        view = panels->GetPanelView(GameContentTypes::GameOverPanel);
    } catch (const std::invalid_argument&) {
        return {};  // no game over panel in this scene
    }
    // A dynamic_cast of a null view gives null, so a missing view and a view of another type both
    // end at the empty result below.
    auto* panel = dynamic_cast<GameOverPanel*>(view);
    LeaderboardTableElement* table = panel ? panel->LeaderboardTableElement() : nullptr;
    if (!table) return {};
    std::string text;
    // Each block starts and ends with a line break, so two leagues are parted by one blank line.
    for (const LeagueData& league : table->LeagueData()) {
        text += "\nLeague Name: " + league.LeagueName;
        text += "\nTotal Competitors: " + std::to_string(league.PlayerCount);
        text += "\nMin Progress: " + std::to_string(league.MINProgressAmount);
        text += "\nMax Progress: " + std::to_string(league.MAXProgressAmount) + "\n";
    }
    return text;
}

}  // namespace crayon
