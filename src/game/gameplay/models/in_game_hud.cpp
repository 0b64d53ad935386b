/*
 * Gives gameplay typed access to the in-game panel without tying it to the panel's class. The
 * casts live here because dynamic_cast needs the complete types, which the header only forward
 * declares.
 */
#include "src/game/gameplay/models/in_game_hud.h"

#include "src/game/gameplay/behaviours/progress_bar_behaviour.h"
#include "src/game/gameplay/controllers/text_ui_controller.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"

namespace crayon {

ProgressBarBehaviour* InGameHud::BoostProgress() const {
    return dynamic_cast<ProgressBarBehaviour*>(BoostProgressComponent());
}

TextUIController* InGameHud::GetTextUIController() const { return dynamic_cast<TextUIController*>(TextUIComponent()); }

InGameHud* InGameHud::Active() {
    PanelManager* panels = Nav::Panel();
    if (!panels) return nullptr;
    // Casting a null view gives null, so having no active panel and having another one look the
    // same to callers.
    return dynamic_cast<InGameHud*>(panels->ActivePanelView());
}

}  // namespace crayon
