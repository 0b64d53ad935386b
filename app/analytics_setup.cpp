/*
 * Connects analytics to the game-management client by filling the link's function slots with
 * lambdas that ask the client when they are called, so no value is fixed at installation. Status
 * changes travel the other way, as an event the link raises again for its own listeners. The link
 * goes in before the controller is added, because the connectors start at once.
 */
#include "app/analytics_setup.h"

#include "engine/core/game_object.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/analytics/tal_analytics_gm_link.h"
#include "src/kit/analytics/tal_facebook_controller.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_idfa_controller.h"

namespace crayon {

void InstallAnalyticsGmLink() {
    TalAnalyticsGmLink::DoAfterInitialized = [](std::function<void()> action) {
        TalGm::DoAfterInitialized(std::move(action));
    };
    TalAnalyticsGmLink::PlayerId = [] { return TalGm::PlayerId; };
    // Without a configuration the answer is false, and the pointer is not followed.
    TalAnalyticsGmLink::IsFirstSession = [] { return TalGm::Config() && TalGm::Config()->IsFirstSession(); };
    TalAnalyticsGmLink::IsAuthorizationNeeded = [] { return TalGmIDFAController::IsAuthorizationNeeded(); };
    // The two enumerations share their values.
    TalAnalyticsGmLink::CurrentAuthorizationStatus = [] {
        return static_cast<TalAnalyticsGmLink::AuthorizationStatus>(TalGmIDFAController::IDFAAuthorizationStatus());
    };
    static engine::EventToken forwarding;
    // The static token survives the call, so a second installation takes out the earlier handler
    // and a status change is not forwarded twice.
    TalGmIDFAController::AuthorizationStatusChanged.Remove(forwarding);
    forwarding = TalGmIDFAController::AuthorizationStatusChanged.Add([](IDFAAuthorizationStatus status) {
        TalAnalyticsGmLink::AuthorizationStatusChanged.Invoke(
            static_cast<TalAnalyticsGmLink::AuthorizationStatus>(status));
    });
}

TalAnalyticsController& AddAnalyticsController(engine::Scene& scene) {
    InstallAnalyticsGmLink();
    engine::GameObject& object = scene.CreateGameObject("TalAnalyticsController");
    TalAnalyticsController& controller = object.AddComponent<TalAnalyticsController>();
    TalFacebookController::Initialize();
    return controller;
}

}  // namespace crayon
