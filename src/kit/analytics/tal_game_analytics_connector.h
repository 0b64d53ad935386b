#pragma once

#include "src/kit/analytics/tal_analytics_connector_base.h"

namespace crayon {

// Forwards reports to GameAnalytics as design events whose id carries the parameters. The
// client's player id becomes the GameAnalytics user id, so the SDK's initialisation and every
// report wait for the game-management client to be initialised, in the order they were made.
class TalGameAnalyticsConnector : public TalAnalyticsConnectorBase {
public:
    // At most this many parameters make it into a design-event id.
    static constexpr size_t kMaxIdParameters = 4;

    std::string ConnectorName() const override { return "Game Analytics"; }
    void InitializeConnector() override;
    void Report(const std::string& eventName, std::optional<float> valueToSum,
                const std::optional<AnalyticsParameters>& parameters) override;

    // eventName, then ":" + key + "_" + value text for each of the first four parameters.
    static std::string DesignEventId(const std::string& eventName,
                                     const std::optional<AnalyticsParameters>& parameters);
};

}  // namespace crayon
