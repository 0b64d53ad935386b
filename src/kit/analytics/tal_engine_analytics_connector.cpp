/*
 * Hands each report to the engine's service within the same call; valueToSum goes no further than
 * the base class, so the service receives just the name and parameters.
 */
#include "src/kit/analytics/tal_engine_analytics_connector.h"

namespace crayon {

std::string TalEngineAnalyticsConnector::ConnectorName() const {
    return std::string(engine::AnalyticsService::DisplayName());
}

void TalEngineAnalyticsConnector::Report(const std::string& eventName, std::optional<float> valueToSum,
                                         const std::optional<AnalyticsParameters>& parameters) {
    TalAnalyticsConnectorBase::Report(eventName, valueToSum, parameters);
    talLog().Debug(ConnectorName() + " sending new Custom Event");
    engine::AnalyticsService::CustomEvent(eventName, parameters);
}

}  // namespace crayon
