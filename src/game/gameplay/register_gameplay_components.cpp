/*
 * Hands the game's component and data asset types to the engine through two registration macros,
 * one for each kind. The list runs straight through with no condition and no result, so each call
 * registers the same set and the caller gets nothing to check. The entries are grouped by game
 * feature, not by kind or by header, and several types have no header of their own name among the
 * includes.
 */
#include "src/game/gameplay/register_gameplay_components.h"

#include "engine/assets/component_registry.h"
#include "src/game/gameplay/behaviours/camera_proximity_fade.h"
#include "src/game/gameplay/behaviours/collectable_part_behaviour.h"
#include "src/game/gameplay/behaviours/confetti_behaviour.h"
#include "src/game/gameplay/behaviours/crayon_part_behaviour.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/behaviours/dot_behaviour.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/behaviours/obstacle_behaviour.h"
#include "src/game/gameplay/behaviours/obstacle_object.h"
#include "src/game/gameplay/behaviours/progress_bar_behaviour.h"
#include "src/game/gameplay/behaviours/spline_ref_holder.h"
#include "src/game/gameplay/behaviours/track_renderer.h"
#include "src/game/gameplay/behaviours/upgrade_button_behaviour.h"
#include "src/game/gameplay/controllers/connect_dots_controller.h"
#include "src/game/gameplay/controllers/crayon_stack_controller.h"
#include "src/game/gameplay/controllers/crayon_trail_particle_controller.h"
#include "src/game/gameplay/controllers/fake_cursor.h"
#include "src/game/gameplay/controllers/game_controller.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/controllers/movement_controller.h"
#include "src/game/gameplay/controllers/text_ui_controller.h"
#include "src/game/gameplay/models/crayon_color_data.h"
#include "src/game/gameplay/models/text_data.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"

namespace crayon {

// A new type needs the header that declares it among the includes and one line here, using the
// macro that fits its kind.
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
    // TutorialBase and the three tutorials below it get their declarations through headers named
    // after other types, so removing an include that seems to serve a single entry can break these
    // lines too.
    ENGINE_REGISTER_COMPONENT(crayon::TutorialBase);
    ENGINE_REGISTER_COMPONENT(crayon::DragTutorial);
    ENGINE_REGISTER_COMPONENT(crayon::HoldTutorial);
    ENGINE_REGISTER_COMPONENT(crayon::TapTutorial);
    ENGINE_REGISTER_COMPONENT(crayon::TutorialController);
    // The crayon: stack, parts, colours, trail
    ENGINE_REGISTER_COMPONENT(crayon::CrayonStackController);
    ENGINE_REGISTER_COMPONENT(crayon::CrayonPartBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::CollectablePartBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::CrayonTrailParticleController);
    // Uses the data asset macro although its neighbours are components, because it belongs to the
    // same feature.
    ENGINE_REGISTER_DATA_ASSET(crayon::CrayonColorData);
    // Obstacles, dots, end game
    ENGINE_REGISTER_COMPONENT(crayon::ObstacleObject);
    // BlockerBehaviour and CutterBehaviour also come in through a header named after another type.
    ENGINE_REGISTER_COMPONENT(crayon::BlockerBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::CutterBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::CameraProximityFade);
    ENGINE_REGISTER_COMPONENT(crayon::ObstacleBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::ConnectDotsController);
    ENGINE_REGISTER_COMPONENT(crayon::DotBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::EndGamePlatformBehaviour);
    // A separate type from EndGamePlatformBehaviour above, despite the similar name; each needs
    // its own entry.
    ENGINE_REGISTER_COMPONENT(crayon::EndGamePlaneBehaviour);
    // In-game screen: upgrades, boost bar, pop-up words
    ENGINE_REGISTER_COMPONENT(crayon::UpgradeButtonBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::ProgressBarBehaviour);
    ENGINE_REGISTER_COMPONENT(crayon::TextUIController);
    // TextData has no base class; it offers its word and colour lists through Fields and is
    // registered as data, not as a component.
    ENGINE_REGISTER_DATA_ASSET(crayon::TextData);
}

}  // namespace crayon
