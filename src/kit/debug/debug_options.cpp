#include "src/kit/debug/debug_options.h"

#include <stdexcept>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_config.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_reporting.h"
#include "src/kit/utils/log/tal_log.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/game/screens/panels/game_over_panel.h"

namespace crayon {

namespace {
std::shared_ptr<DebugOptions> g_instance;

TalGmConfig* ConfigOrWarn() {
    TalGmConfig* config = TalGm::Config();
    if (!config) engine::Debug::LogWarning("[DebugOptions] the client's configuration is not built yet");
    return config;
}
}  // namespace

DebugOptions& DebugOptions::Register() {
    if (!g_instance) g_instance = std::shared_ptr<DebugOptions>(new DebugOptions());
    engine::DebugConsole::Instance().AddContainer(g_instance);  // a second time does nothing
    return *g_instance;
}

DebugOptions* DebugOptions::Instance() { return g_instance.get(); }

DebugOptions::DebugOptions() : DebugOptionContainer("DebugOptions") {
    AddButton(kDeviceOptions, "ClearSaveStore", [] { ClearSaveStore(); });
    // The kit's debug lines while the game runs, not only from --verbose at launch.
    AddBool(kDeviceOptions, "Debug logs", [] { return TalLog::IsDebugModeOn; }, [](bool on) { TalLog::IsDebugModeOn = on; });

    AddText(kGamePlay, "PlayerId", [] { return PlayerIdText(); });
    AddText(kGamePlay, "ConnectedServer", [] { return ConnectedServerText(); });
    AddInt(kGamePlay, "Level", [] { return PlayerData::Instance().PlayerLevel(); },
           [](int v) { PlayerData::Instance().SetPlayerLevel(v); });
    AddInt(kGamePlay, "Currency", [] { return PlayerData::Instance().CurrencyAmount(); },
           [](int v) { PlayerData::Instance().SetCurrencyAmount(v); });

    // Edited in memory only; "Update AbTest" is what sends them.
    AddInt(kAbTest, "ABTestId", [] { return TalGm::Config() ? TalGm::Config()->AbTestId : 0; },
           [](int v) {
               if (TalGmConfig* c = ConfigOrWarn()) c->AbTestId = v;
           },
           4);
    AddInt(kAbTest, "ABTestGroup", [] { return TalGm::Config() ? TalGm::Config()->AbTestGroup : 0; },
           [](int v) {
               if (TalGmConfig* c = ConfigOrWarn()) c->AbTestGroup = v;
           },
           5);
    AddButton(kAbTest, "Update AbTest", [] { UpdateAbTest(); }, 6);
    AddButton(kAbTest, "Clear AbTest", [] { ClearAbTest(); }, 7);

    AddButton(kAnalyticsTest, "SendStringAndIntParameter", [] {
        TalAnalyticsController::Report("Test Event 1", std::nullopt,
                                       AnalyticsParameters{{"TestKey1", "TestValue1"}, {"TestKey2", 33}});
    });
    AddButton(kAnalyticsTest, "SendOnlyStringParameter", [] {
        TalAnalyticsController::Report("Test Event 2", std::nullopt,
                                       AnalyticsParameters{{"TestKey1", "TestValue1"}, {"TestKey2", "TestValue2"}});
    });

    AddText(kLeaderboard, "LeagueData", [] { return LeagueDataText(); });
    AddInt(kLeaderboard, "League", [] { return PlayerData::Instance().LeaderboardLeagueIndex(); },
           [](int v) { PlayerData::Instance().SetLeaderboardLeagueIndex(v); });
    AddInt(kLeaderboard, "PositionInTheLeague", [] { return PlayerData::Instance().LeaderboardPosition(); },
           [](int v) { PlayerData::Instance().SetLeaderboardPosition(v); });

    AddBool(kProjectSettings, "ForceCustomBuildNumberUsage", [] { return TalGmControllerBase::IsCustomBuildNumberUsageForced(); },
            [](bool v) { TalGmControllerBase::SetIsCustomBuildNumberUsageForced(v); });
    AddFloat(kProjectSettings, "CustomBuildNumber", [] { return TalGmControllerBase::CustomBuildNumber(); },
             [](float v) { TalGmControllerBase::SetCustomBuildNumber(v); });
}

std::string DebugOptions::PlayerIdText() {
    return TalGm::PlayerId == 0 ? std::string("Not Initialized yet.") : std::to_string(TalGm::PlayerId);
}

std::string DebugOptions::ConnectedServerText() { return std::string("GM") + " : " + TalGm::TalGmTrackerUrl(); }

std::string DebugOptions::LeagueDataText() {
    PanelManager* panels = Nav::Panel();
    if (!panels) return {};
    PanelView* view = nullptr;
    try {
        view = panels->GetPanelView(GameContentTypes::GameOverPanel);
    } catch (const std::invalid_argument&) {
        return {};  // no game over panel in this scene
    }
    auto* panel = dynamic_cast<GameOverPanel*>(view);
    LeaderboardTableElement* table = panel ? panel->LeaderboardTableElement() : nullptr;
    if (!table) return {};
    std::string text;
    for (const LeagueData& league : table->LeagueData()) {
        text += "\nLeague Name: " + league.LeagueName;
        text += "\nTotal Competitors: " + std::to_string(league.PlayerCount);
        text += "\nMin Progress: " + std::to_string(league.MINProgressAmount);
        text += "\nMax Progress: " + std::to_string(league.MAXProgressAmount) + "\n";
    }
    return text;
}

void DebugOptions::ClearSaveStore() {
    // Stats changed since their last write would otherwise be written back by the quit-time
    // save and survive the clearing.
    PlayerStats::SaveDirtyStats();
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::Save();
    if (engine::Application* app = engine::Application::Current()) app->RequestQuit();
    else engine::Debug::LogWarning("[DebugOptions] the save store is cleared; no application to quit");
}

void DebugOptions::UpdateAbTest() {
    TalGmConfig* config = TalGm::Config();
    SendAbTestAndClearOnSuccess(config ? config->AbTestId : 0, config ? config->AbTestGroup : 0);
}

void DebugOptions::ClearAbTest() { SendAbTestAndClearOnSuccess(0, 0); }

void DebugOptions::SendAbTestAndClearOnSuccess(int abTestId, int abTestGroup) {
    if (!TalGm::Reporting) {
        engine::Debug::LogError("[DebugOptions] the game-management client is not set up; the A/B test is not sent");
        return;
    }
    TalGm::Reporting->UpdateAbTestAttributes(abTestId, abTestGroup, [](bool success) {
        if (success) ClearSaveStore();
    });
}

}  // namespace crayon
