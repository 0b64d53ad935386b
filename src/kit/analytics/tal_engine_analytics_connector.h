#pragma once

#include "src/kit/analytics/tal_analytics_connector_base.h"

namespace crayon {

// Forwards reports to the engine's analytics service as custom events with the parameter map
// unchanged, at once: it does not wait for the game-management client.
class TalEngineAnalyticsConnector : public TalAnalyticsConnectorBase {
public:
    std::string ConnectorName() const override;
    void Report(const std::string& eventName, std::optional<float> valueToSum,
                const std::optional<AnalyticsParameters>& parameters) override;
};

}  // namespace crayon
