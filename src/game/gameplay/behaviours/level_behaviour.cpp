/*
 * Announces the start and end of a level and sets up its skybox, drag tutorial, camera and end
 * effects. Initialize doesn't wait for the player: onInitialized runs right after the tutorial is
 * requested.
 */
#include "src/game/gameplay/behaviours/level_behaviour.h"

#include "engine/render/render_settings.h"
#include "src/game/gameplay/behaviours/confetti_behaviour.h"
#include "src/game/gameplay/sound/game_feedback.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

void LevelBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_skybox", _skybox);
    visitor.Visit("_vCam", _vCam);
}

void LevelBehaviour::Initialize(std::function<void()> onInitialized) {
    Started.Invoke();
    if (_skybox) engine::RenderSettings::SetSkybox(_skybox.Shared());
    if (TutorialController* tutorials = TutorialController::Instance())
        tutorials->Play(
            TutorialType::Drag, [] { TutorialCompleted.Invoke(); }, "Drag To Start", 1.0f);
    if (onInitialized) onInitialized();
}

void LevelBehaviour::OnLevelComplete(bool success, float delayTime) {
    if (engine::VirtualCamera* cam = _vCam.Get()) {
        // With no target to follow or look at, the camera no longer tracks the crayon.
        cam->SetFollow(nullptr);
        cam->SetLookAt(nullptr);
    }
    OnComplete.Invoke();
    GameFeedback::Play(success ? GameSound::Win : GameSound::Lose);
    if (success) ConfettiBehaviour::Launch();
    // OnComplete fires at once, Completed only after delayTime. The callback captures just the
    // result, so it doesn't depend on this level still existing.
    CoroutineController::DoAfterGivenTime(
        delayTime, [success] { Completed.Invoke(success); }, {}, false, true);
}

}  // namespace crayon
