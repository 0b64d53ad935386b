#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "src/kit/analytics/supported_analytics_tools.h"
#include "src/kit/analytics/tal_analytics_connector_base.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// The one reporting call of the system, fanned out to every connected analytics service. The
// scene holds one controller; it survives scene loads and, when it is created, builds the
// connectors (engine analytics first, then GameAnalytics), reports "FirstOpen" in the first
// session and then lets the connectors listen.
class TalAnalyticsController : public engine::Behaviour {
public:
    // Events
    // Every report; the connectors listen once initialised.
    using ReportEvent =
        engine::Event<const std::string&, std::optional<float>, const std::optional<AnalyticsParameters>&>;
    static inline ReportEvent& ReportSent = *new ReportEvent();
    // Raised at the end of the controller's start; initialises the connectors, in creation order.
    static inline engine::Event<>& AnalyticsControllerInitialized = *new engine::Event<>();

    // Preference keys
    static constexpr const char* kFirstLevelCompletedKey = "gmFirstLevelCompleted";
    // The same flag as an earlier version of the kit stored it.
    static constexpr const char* kLegacyFirstLevelCompletedKey = "facebookFirstLevelCompleted";

    static TalLog& Log();

    // Raises ReportSent when anyone listens; otherwise the report is lost.
    static void Report(const std::string& eventName, std::optional<float> valueToSum = std::nullopt,
                       std::optional<AnalyticsParameters> parameters = std::nullopt);
    // "FirstLevelCompleted", once per installation.
    static void ReportFirstLevelCompleted();

    // The connector for a service (null before the controller's start).
    TalAnalyticsConnectorBase* Connector(SupportedAnalyticsTools tool) const;

    std::string_view TypeName() const override { return "TalAnalyticsController"; }
    void Awake() override;
    void OnDestroy() override;

    // Tests: drops every subscriber.
    static void ResetForTests();

private:
    void Initialize();

    std::map<SupportedAnalyticsTools, std::unique_ptr<TalAnalyticsConnectorBase>> _talvixAnalyticsConnectors;
};

}  // namespace crayon
