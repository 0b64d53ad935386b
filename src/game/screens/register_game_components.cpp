/*
 * Makes the game's screen types known to the engine's component registry, after the gameplay types
 * that those screens hold. Scene components go through one macro and the data asset through
 * another. The list is kept by hand, so a new screen component needs both its include and its own
 * line here.
 */
#include "src/game/screens/register_game_components.h"

#include "engine/assets/component_registry.h"
#include "src/game/gameplay/register_gameplay_components.h"
#include "src/game/screens/elements/currency_element.h"
#include "src/game/screens/elements/moving_coin_animator.h"
#include "src/game/screens/elements/procedural_picture.h"
#include "src/game/screens/elements/screen_layout.h"
#include "src/game/screens/elements/success_words_element.h"
#include "src/game/screens/leaderboard/country_flags_container.h"
#include "src/game/screens/leaderboard/leaderboard_competitor_element.h"
#include "src/game/screens/leaderboard/leaderboard_competitors_frame.h"
#include "src/game/screens/leaderboard/leaderboard_database.h"
#include "src/game/screens/leaderboard/leaderboard_league_indicator_element.h"
#include "src/game/screens/leaderboard/leaderboard_table_element.h"
#include "src/game/screens/panels/game_over_panel.h"
#include "src/game/screens/panels/in_game_panel.h"
#include "src/game/screens/panels/level_load_error_overlay.h"
#include "src/game/screens/panels/loading_panel.h"
#include "src/game/screens/popups/settings_popup.h"

namespace crayon {

// The gameplay registration is called from inside, so a caller that wants the screens need not
// call it separately.
void RegisterGameComponents() {
    // The game's views hold gameplay components (the boost bar, the upgrade buttons).
    RegisterGameplayComponents();

    // Panels
    ENGINE_REGISTER_COMPONENT(crayon::LoadingPanel);
    // Types are passed with their namespace, while the names returned by TypeName, such as
    // "LevelLoadErrorOverlay", leave it out.
    ENGINE_REGISTER_COMPONENT(crayon::InGamePanel);
    ENGINE_REGISTER_COMPONENT(crayon::LevelLoadErrorOverlay);
    ENGINE_REGISTER_COMPONENT(crayon::SettingsPopup);
    // The popup refers to two of these toggles and learns of a flip only through their events, so
    // the two types belong together in the registry.
    ENGINE_REGISTER_COMPONENT(crayon::SettingsToggle);

    // Screen elements
    ENGINE_REGISTER_COMPONENT(crayon::SuccessWordsElement);
    ENGINE_REGISTER_COMPONENT(crayon::CurrencyElement);
    ENGINE_REGISTER_COMPONENT(crayon::MovingCoinAnimator);
    // This type, ReferenceFrame and MirrorText have no include named after them; they come in
    // through headers with other names.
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
    // Registered as an asset and not as a scene component, hence the different macro.
    ENGINE_REGISTER_DATA_ASSET(crayon::CountryFlagsContainer);
}

}  // namespace crayon
