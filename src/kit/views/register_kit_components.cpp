/*
 * Tells the engine's component registry about the kit's component classes, so that scene assets
 * can create them by name. LoadNavigationScene calls it before loading its template; code that
 * loads kit assets by another route has to call it first as well. A new component needs its header
 * included here and a line in the function, or assets cannot name it.
 */
#include "src/kit/views/register_kit_components.h"

#include "engine/assets/component_registry.h"
#include "engine/assets/engine_components.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/gm/tal_gm_controller.h"
#include "src/kit/navigation/blacken_manager.h"
#include "src/kit/navigation/models/async_popup_view.h"
#include "src/kit/navigation/models/content_base.h"
#include "src/kit/navigation/models/content_manager_base.h"
#include "src/kit/navigation/models/overlay_view.h"
#include "src/kit/navigation/models/panel_view.h"
#include "src/kit/navigation/models/popup_view.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/views/ad_ui_controller.h"
#include "src/kit/views/ads_not_ready_overlay.h"
#include "src/kit/views/consent_overlay.h"
#include "src/kit/views/demo_panels.h"
#include "src/kit/views/idfa_authorization_overlay.h"
#include "src/kit/views/loading_overlay.h"
#include "src/kit/views/loading_spinner.h"
#include "src/kit/views/no_internet_overlay.h"
#include "src/kit/views/tal_button.h"
#include "src/kit/views/text_shadow.h"
#include "src/kit/views/update_required_popup.h"

namespace crayon {

void RegisterKitComponents() {
    // The kit's views refer to engine texts, images and buttons, so their assets need both sets of
    // types; callers get them with one call.
    engine::RegisterEngineComponents();
    // Navigation: the managers, the dimming, the facade, and the view bases that reference
    // fields name.
    ENGINE_REGISTER_COMPONENT(crayon::ContentBase);
    ENGINE_REGISTER_COMPONENT(crayon::ContentManagerBase);
    ENGINE_REGISTER_COMPONENT(crayon::PanelView);
    ENGINE_REGISTER_COMPONENT(crayon::PopupView);
    ENGINE_REGISTER_COMPONENT(crayon::OverlayView);
    ENGINE_REGISTER_COMPONENT(crayon::AsyncPopupView);
    ENGINE_REGISTER_COMPONENT(crayon::PanelManager);
    ENGINE_REGISTER_COMPONENT(crayon::PopupManager);
    ENGINE_REGISTER_COMPONENT(crayon::OverlayManager);
    ENGINE_REGISTER_COMPONENT(crayon::BlackenManager);
    // No include above bears this class's name; its declaration arrives through one of the
    // navigation headers.
    ENGINE_REGISTER_COMPONENT(crayon::VelNavigation);
    ENGINE_REGISTER_COMPONENT(crayon::Nav);

    // Template views
    ENGINE_REGISTER_COMPONENT(crayon::LoadingOverlay);
    // LoadNavigationScene casts each template view to its own class, so an asset that named plain
    // OverlayView for this one would leave noInternetOverlay null.
    ENGINE_REGISTER_COMPONENT(crayon::NoInternetOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::AdsNotReadyOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::UpdateRequiredPopup);
    ENGINE_REGISTER_COMPONENT(crayon::IDFAAuthorizationOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::ConsentOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::AdUiController);
    ENGINE_REGISTER_COMPONENT(crayon::TalButton);
    ENGINE_REGISTER_COMPONENT(crayon::LoadingSpinner);
    // The two demo panels differ from PanelView just in their type names, so each needs a
    // registration of its own.
    ENGINE_REGISTER_COMPONENT(crayon::DemoPanel);
    ENGINE_REGISTER_COMPONENT(crayon::DemoSettingsPanel);
    ENGINE_REGISTER_COMPONENT(crayon::TextShadow);

    // Game management
    ENGINE_REGISTER_COMPONENT(crayon::TalGmController);

    // Analytics
    ENGINE_REGISTER_COMPONENT(crayon::TalAnalyticsController);
}

}  // namespace crayon
