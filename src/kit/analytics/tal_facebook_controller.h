#pragma once

#include "src/kit/analytics/tal_analytics_gm_link.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// Brings up the social network's client library once at application start, passes it the
// advertiser-tracking permission and records the app activation. While the library's own
// interface covers the game, game time stops.
class TalFacebookController {
public:
    using AuthorizationStatus = TalAnalyticsGmLink::AuthorizationStatus;

    static TalLog& log();

    // Application start.
    static void Initialize();
    // The library's init-complete callback.
    static void InitCallback();
    // The library's hide-game callback: time scale 1 when the game is shown, 0 while hidden.
    static void OnHideGame(bool isGameShown);
    static void OnInitialize();
    static void ActivateApp();
    static void OnAuthorizationStatusChanged(AuthorizationStatus status);

    static void ResetForTests();

private:
    static inline engine::EventToken s_statusToken;
};

}  // namespace crayon
