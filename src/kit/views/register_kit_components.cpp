#include "src/kit/views/register_kit_components.h"

#include "engine/assets/component_registry.h"
#include "engine/assets/engine_components.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/game/gameplay/register_gameplay_components.h"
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
#include "src/game/screens/elements/currency_element.h"
#include "src/game/screens/elements/moving_coin_animator.h"
#include "src/game/screens/elements/procedural_picture.h"
#include "src/game/screens/elements/screen_layout.h"
#include "src/game/screens/elements/success_words_element.h"
#include "src/game/screens/elements/text_shadow.h"
#include "src/game/screens/leaderboard/country_flags_container.h"
#include "src/game/screens/leaderboard/leaderboard_competitor_element.h"
#include "src/game/screens/leaderboard/leaderboard_competitors_frame.h"
#include "src/game/screens/leaderboard/leaderboard_database.h"
#include "src/game/screens/leaderboard/leaderboard_league_indicator_element.h"
#include "src/game/screens/leaderboard/leaderboard_table_element.h"
#include "src/game/screens/panels/game_over_panel.h"
#include "src/game/screens/panels/in_game_panel.h"
#include "src/game/screens/panels/level_load_error_overlay.h"
#include "src/game/screens/popups/settings_popup.h"
#include "src/game/screens/panels/loading_panel.h"
#include "src/kit/views/ad_ui_controller.h"
#include "src/kit/views/ads_not_ready_overlay.h"
#include "src/kit/views/consent_overlay.h"
#include "src/kit/views/demo_panels.h"
#include "src/kit/views/idfa_authorization_overlay.h"
#include "src/kit/views/loading_overlay.h"
#include "src/kit/views/loading_spinner.h"
#include "src/kit/views/no_internet_overlay.h"
#include "src/kit/views/tal_button.h"
#include "src/kit/views/update_required_popup.h"

namespace crayon {

void RegisterKitComponents() {
    engine::RegisterEngineComponents();
    // The game's own views hold gameplay components (the boost bar, the upgrade buttons).
    RegisterGameplayComponents();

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
    ENGINE_REGISTER_COMPONENT(crayon::VelNavigation);
    ENGINE_REGISTER_COMPONENT(crayon::Nav);

    // Template views
    ENGINE_REGISTER_COMPONENT(crayon::LoadingOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::NoInternetOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::AdsNotReadyOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::UpdateRequiredPopup);
    ENGINE_REGISTER_COMPONENT(crayon::IDFAAuthorizationOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::ConsentOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::AdUiController);
    ENGINE_REGISTER_COMPONENT(crayon::TalButton);
    ENGINE_REGISTER_COMPONENT(crayon::LoadingSpinner);
    ENGINE_REGISTER_COMPONENT(crayon::DemoPanel);
    ENGINE_REGISTER_COMPONENT(crayon::DemoSettingsPanel);

    // The game's panels
    ENGINE_REGISTER_COMPONENT(crayon::LoadingPanel);
    ENGINE_REGISTER_COMPONENT(crayon::InGamePanel);
    ENGINE_REGISTER_COMPONENT(crayon::LevelLoadErrorOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::SettingsPopup);
    ENGINE_REGISTER_COMPONENT(crayon::SettingsToggle);

    // Screen elements
    ENGINE_REGISTER_COMPONENT(crayon::SuccessWordsElement);
    ENGINE_REGISTER_COMPONENT(crayon::TextShadow);
    ENGINE_REGISTER_COMPONENT(crayon::CurrencyElement);
    ENGINE_REGISTER_COMPONENT(crayon::MovingCoinAnimator);
    ENGINE_REGISTER_COMPONENT(crayon::ProceduralImage);
    ENGINE_REGISTER_COMPONENT(crayon::ReferenceFrame);
    ENGINE_REGISTER_COMPONENT(crayon::MirrorText);

    // The game over panel and its league table
    ENGINE_REGISTER_COMPONENT(crayon::GameOverPanel);
    ENGINE_REGISTER_COMPONENT(crayon::LeaderboardTableElement);
    ENGINE_REGISTER_COMPONENT(crayon::LeaderboardCompetitorsFrame);
    ENGINE_REGISTER_COMPONENT(crayon::LeaderboardCompetitorElement);
    ENGINE_REGISTER_COMPONENT(crayon::LeaderboardLeagueIndicatorElement);
    ENGINE_REGISTER_COMPONENT(crayon::LeaderboardDatabase);
    ENGINE_REGISTER_DATA_ASSET(crayon::CountryFlagsContainer);

    // Game management
    ENGINE_REGISTER_COMPONENT(crayon::TalGmController);

    // Analytics
    ENGINE_REGISTER_COMPONENT(crayon::TalAnalyticsController);
}

}  // namespace crayon
