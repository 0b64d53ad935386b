/*
 * Turns reports into GameAnalytics design events, with every SDK call passed through
 * RunAfterInitialized. Initialisation queues the SDK's start and Report queues one event at a
 * time, so the SDK is started before events reach it as long as the queue keeps its order. A weak
 * token lets queued work outlive the connector harmlessly.
 */
#include "src/kit/analytics/tal_game_analytics_connector.h"

#include "src/kit/analytics/game_analytics_sdk.h"
#include "src/kit/analytics/tal_analytics_gm_link.h"

namespace crayon {

void TalGameAnalyticsConnector::InitializeConnector() {
    // Subscribing comes first, so reports made while the client is still starting are received and
    // queued.
    TalAnalyticsConnectorBase::InitializeConnector();
    talLog().Debug("Waiting for Game Master to initialize.");
    // The action captures the token instead of this, and its body uses static functions, so it
    // touches no connector that has been destroyed.
    TalAnalyticsGmLink::RunAfterInitialized([alive = AliveToken()] {
        if (alive.expired()) return;
        talLog().Debug("Game Master initialized. Initializing the SDK.");
        // The player id is read when the action runs, not when it is queued, because the handshake
        // supplies it.
        GameAnalyticsSdk::SetCustomId(std::to_string(TalAnalyticsGmLink::CurrentPlayerId()));
        talLog().Debug("Starting  to initialize the SDK");
        talLog().Debug("Initializing the GameAnalytics SDK");
        GameAnalyticsSdk::Initialize();
    });
}

void TalGameAnalyticsConnector::Report(const std::string& eventName, std::optional<float> valueToSum,
                                       const std::optional<AnalyticsParameters>& parameters) {
    TalAnalyticsConnectorBase::Report(eventName, valueToSum, parameters);
    // The name and parameters are copied, as the caller's references may be gone by the time this
    // runs.
    TalAnalyticsGmLink::RunAfterInitialized([alive = AliveToken(), eventName, parameters] {
        if (alive.expired()) return;
        std::string id = DesignEventId(eventName, parameters);
        talLog().Debug("Game Analytics sending New Design Event");
        GameAnalyticsSdk::NewDesignEvent(id);
    });
}

// Missing and empty parameters both give the bare event name; only the empty case is logged.
std::string TalGameAnalyticsConnector::DesignEventId(const std::string& eventName,
                                                     const std::optional<AnalyticsParameters>& parameters) {
    std::string id = eventName;
    if (!parameters) return id;
    if (parameters->empty()) {
        talLog().Debug("You have tried to send an event with empty parameters dictionary in " + eventName +
                       " event. You either forgot to add keys in that dictionary, or unnecessarily added that "
                       "parameter variable.");
        return id;
    }
    // Five parameters give min(4, 5) = 4, so the last is left out. "Win" with key "level" and
    // value text "3" becomes "Win:level_3".
    size_t count = std::min(kMaxIdParameters, parameters->size());
    for (size_t i = 0; i < count; ++i) {
        const auto& [key, value] = (*parameters)[i];
        id += ":" + key + "_" + value.Text();
    }
    return id;
}

}  // namespace crayon
