#include "app/analytics_setup.h"

#include "engine/core/game_object.h"
#include "src/analytics/tal_analytics_controller.h"
#include "src/analytics/tal_analytics_gm_link.h"
#include "src/analytics/tal_facebook_controller.h"
#include "src/gm/tal_gm.h"
#include "src/gm/tal_gm_idfa_controller.h"

namespace crayon {

void InstallAnalyticsGmLink() {
    TalAnalyticsGmLink::DoAfterInitialized = [](std::function<void()> action) {
        TalGm::DoAfterInitialized(std::move(action));
    };
    TalAnalyticsGmLink::PlayerId = [] { return TalGm::PlayerId; };
    TalAnalyticsGmLink::IsFirstSession = [] { return TalGm::Config() && TalGm::Config()->IsFirstSession(); };
    TalAnalyticsGmLink::IsAuthorizationNeeded = [] { return TalGmIDFAController::IsAuthorizationNeeded(); };
    // No native tracking authorization exists on this platform, so the status never changes.
    TalAnalyticsGmLink::CurrentAuthorizationStatus = [] {
        return TalAnalyticsGmLink::AuthorizationStatus::NotNecessary;
    };
}

TalAnalyticsController& AddAnalyticsController(engine::Scene& scene) {
    InstallAnalyticsGmLink();
    engine::GameObject& object = scene.CreateGameObject("TalAnalyticsController");
    TalAnalyticsController& controller = object.AddComponent<TalAnalyticsController>();
    TalFacebookController::Initialize();
    return controller;
}

}  // namespace crayon
