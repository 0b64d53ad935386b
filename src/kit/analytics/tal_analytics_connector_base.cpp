/*
 * Subscribes a connector in two stages. Construction listens for the controller's initialisation
 * event, and that event's handler subscribes to the reports themselves. Reports raised between the
 * two stages do not reach the connector.
 */
#include "src/kit/analytics/tal_analytics_connector_base.h"

#include "src/kit/analytics/tal_analytics_controller.h"

namespace crayon {

TalLog& TalAnalyticsConnectorBase::talLog() {
    static TalLog log("TalAnalyticsConnectorBase", DebugLevels::Debug);
    return log;
}

TalAnalyticsConnectorBase::TalAnalyticsConnectorBase() {
    _initializedToken = TalAnalyticsController::AnalyticsControllerInitialized.Add([this] { InitializeConnector(); });
}

// Both handlers capture this, so neither subscription may outlive the object.
TalAnalyticsConnectorBase::~TalAnalyticsConnectorBase() {
    TalAnalyticsController::AnalyticsControllerInitialized.Remove(_initializedToken);
    TalAnalyticsController::ReportSent.Remove(_reportToken);
}

void TalAnalyticsConnectorBase::InitializeConnector() {
    talLog().Debug("Connector for " + ConnectorName() + " initializing.");
    // A second initialisation must not make the connector send every report twice.
    TalAnalyticsController::ReportSent.Remove(_reportToken);
    // Report is virtual, so the subscription runs the derived connector's override, which calls
    // the base version for its log line. The token kept here is what IsListening tests.
    _reportToken = TalAnalyticsController::ReportSent.Add(
        [this](const std::string& eventName, std::optional<float> valueToSum,
               const std::optional<AnalyticsParameters>& parameters) { Report(eventName, valueToSum, parameters); });
    talLog().Debug(ConnectorName() + " Connector listening...");
}

void TalAnalyticsConnectorBase::Report(const std::string&, std::optional<float>,
                                       const std::optional<AnalyticsParameters>&) {
    talLog().Debug("Trying to send custom event report with " + ConnectorName());
}

}  // namespace crayon
