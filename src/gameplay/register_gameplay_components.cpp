/*
 * Makes the components for game flow, levels, input, movement and hints known to the engine's
 * registry. The list is kept by hand and grouped by role, with one macro call for each type. A new
 * gameplay component is not picked up from its folder; it needs its own line in the function
 * below.
 */
#include "src/gameplay/register_gameplay_components.h"

#include "engine/assets/component_registry.h"
#include "src/gameplay/behaviours/confetti_behaviour.h"
#include "src/gameplay/behaviours/crossfade_behaviour.h"
#include "src/gameplay/behaviours/level_behaviour.h"
#include "src/gameplay/behaviours/spline_ref_holder.h"
#include "src/gameplay/behaviours/track_renderer.h"
#include "src/gameplay/controllers/fake_cursor.h"
#include "src/gameplay/controllers/game_controller.h"
#include "src/gameplay/controllers/in_game_controller.h"
#include "src/gameplay/controllers/input_controller.h"
#include "src/gameplay/controllers/movement_controller.h"
#include "src/gameplay/tutorials/tutorial_controller.h"

namespace crayon {

void RegisterGameplayComponents() {
    // Game flow
    ENGINE_REGISTER_COMPONENT(crayon::GameController);
    ENGINE_REGISTER_COMPONENT(crayon::InGameController);
    ENGINE_REGISTER_COMPONENT(crayon::CrossfadeBehaviour);
    // Level
    ENGINE_REGISTER_COMPONENT(crayon::LevelBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::SplineRefHolder);
    ENGINE_REGISTER_COMPONENT(crayon::ConfettiBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::TrackRenderer);
    // Input, movement, hints
    ENGINE_REGISTER_COMPONENT(crayon::InputController);
    ENGINE_REGISTER_COMPONENT(crayon::MovementController);
    ENGINE_REGISTER_COMPONENT(crayon::FakeCursor);
    // For the tutorial types only tutorial_controller.h is included, so a new kind of tutorial may
    // need an include of its own as well as a line here.
    ENGINE_REGISTER_COMPONENT(crayon::TutorialBase);
    ENGINE_REGISTER_COMPONENT(crayon::DragTutorial);
    ENGINE_REGISTER_COMPONENT(crayon::HoldTutorial);
    ENGINE_REGISTER_COMPONENT(crayon::TapTutorial);
    ENGINE_REGISTER_COMPONENT(crayon::TutorialController);
}

}  // namespace crayon
