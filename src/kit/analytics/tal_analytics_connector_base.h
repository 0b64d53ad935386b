#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/platform/analytics_service.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

using engine::AnalyticsParameters;
using engine::AnalyticsValue;

// One analytics service behind the controller. Constructing a connector subscribes its
// InitializeConnector to TalAnalyticsController::AnalyticsControllerInitialized; initialising
// subscribes Report to TalAnalyticsController::ReportSent. Destroying it removes both, and
// anything it queued for later is dropped.
class TalAnalyticsConnectorBase {
public:
    TalAnalyticsConnectorBase();
    virtual ~TalAnalyticsConnectorBase();
    TalAnalyticsConnectorBase(const TalAnalyticsConnectorBase&) = delete;
    TalAnalyticsConnectorBase& operator=(const TalAnalyticsConnectorBase&) = delete;

    // Shared by all connectors.
    static TalLog& talLog();

    // Used in log lines.
    virtual std::string ConnectorName() const = 0;
    virtual void InitializeConnector();
    virtual void Report(const std::string& eventName, std::optional<float> valueToSum,
                        const std::optional<AnalyticsParameters>& parameters);

    bool IsListening() const { return static_cast<bool>(_reportToken); }

protected:
    // Reads as expired once the connector is gone; deferred work checks it before running.
    std::weak_ptr<void> AliveToken() const { return _alive; }

private:
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    engine::EventToken _initializedToken;
    engine::EventToken _reportToken;
};

}  // namespace crayon
