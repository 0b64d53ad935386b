/*
 * Casts the active panel view at run time, so a missing manager or another kind of panel gives
 * null.
 */
#include "src/gameplay/models/in_game_hud.h"

#include "src/navigation/nav.h"
#include "src/navigation/panel_manager.h"

namespace crayon {

InGameHud* InGameHud::Active() {
    PanelManager* panels = Nav::Panel();
    if (!panels) return nullptr;
    return dynamic_cast<InGameHud*>(panels->ActivePanelView());
}

}  // namespace crayon
