#include "src/kit/analytics/tal_analytics_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/platform/player_prefs.h"
#include "src/kit/analytics/tal_analytics_gm_link.h"
#include "src/kit/analytics/tal_engine_analytics_connector.h"
#include "src/kit/analytics/tal_game_analytics_connector.h"

namespace crayon {

TalLog& TalAnalyticsController::Log() {
    static TalLog log("TalAnalyticsController", DebugLevels::Debug);
    return log;
}

void TalAnalyticsController::Report(const std::string& eventName, std::optional<float> valueToSum,
                                    std::optional<AnalyticsParameters> parameters) {
    if (ReportSent.Empty()) return;
    ReportSent.Invoke(eventName, valueToSum, parameters);
}

void TalAnalyticsController::ReportFirstLevelCompleted() {
    if (engine::PlayerPrefs::GetInt(kFirstLevelCompletedKey) == 1) return;
    engine::PlayerPrefs::SetInt(kFirstLevelCompletedKey, 1);
    Report("FirstLevelCompleted");
}

TalAnalyticsConnectorBase* TalAnalyticsController::Connector(SupportedAnalyticsTools tool) const {
    auto it = _talvixAnalyticsConnectors.find(tool);
    return it == _talvixAnalyticsConnectors.end() ? nullptr : it->second.get();
}

void TalAnalyticsController::Awake() {
    GetGameObject().GetScene().DontDestroyOnLoad(GetGameObject());
    _talvixAnalyticsConnectors[SupportedAnalyticsTools::EngineAnalytics] =
        std::make_unique<TalEngineAnalyticsConnector>();
    _talvixAnalyticsConnectors[SupportedAnalyticsTools::GameAnalytics] = std::make_unique<TalGameAnalyticsConnector>();
    Initialize();
}

void TalAnalyticsController::Initialize() {
    Log().Debug("Initializing the controller.");
    if (engine::PlayerPrefs::HasKey(kLegacyFirstLevelCompletedKey)) {
        Log().Debug("Replacing facebook level completed key.");
        engine::PlayerPrefs::SetInt(kFirstLevelCompletedKey, 1);
    }
    // The connectors listen before "FirstOpen" is queued: when the client is already
    // initialised the report goes out at once and would otherwise find nobody listening, and
    // GameAnalytics must be initialised (its initialisation is queued first) before the report
    // reaches it.
    AnalyticsControllerInitialized.Invoke();
    TalAnalyticsGmLink::RunAfterInitialized([] {
        if (TalAnalyticsGmLink::FirstSession()) Report("FirstOpen");
    });
}

void TalAnalyticsController::OnDestroy() {
    // Connectors unsubscribe themselves; the reports they queued are dropped with them.
    _talvixAnalyticsConnectors.clear();
}

void TalAnalyticsController::ResetForTests() {
    ReportSent.Clear();
    AnalyticsControllerInitialized.Clear();
}

ENGINE_PROCESS_STATE_RESET(TalAnalyticsController, engine::ProcessState::kDefault) {
    TalAnalyticsController::ResetForTests();
    TalAnalyticsGmLink::Reset();
}

}  // namespace crayon
