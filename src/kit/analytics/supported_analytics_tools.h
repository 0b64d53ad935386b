#pragma once

namespace crayon {

// The analytics services the controller fans reports out to.
enum class SupportedAnalyticsTools {
    GameAnalytics = 0,
    EngineAnalytics = 1,
};

}  // namespace crayon
