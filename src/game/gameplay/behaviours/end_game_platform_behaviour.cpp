/*
 * Turns plane crossings at the end of a level into a win, a growing multiplier and the final call
 * to the level. Each plane finds its platform among its parents, or else takes the singleton, and
 * changes the platform's Success and Multiplier. Those two outlive the single crossing: ForceEnd
 * passes Success on, and the multiplier is copied to LevelStats.
 */
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"

#include <string>

#include "engine/assets/resources.h"
#include "engine/core/content_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/models/level_stats.h"
#include "src/game/gameplay/sound/game_feedback.h"

namespace crayon {

void EndGamePlatformBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_tmp", _tmp);
    visitor.Visit("_renderer", _renderer);
    visitor.Visit("Multiplier", Multiplier);
    visitor.Visit("Success", Success);
    visitor.Visit("LevelBehaviour", LevelBehaviour);
}

void EndGamePlatformBehaviour::CheckContent(engine::ContentCheck& check) const {
    // The multiplier pays out the earned coins: 1 is the plain reward.
    check.Within("Multiplier", Multiplier, 1, 1000);
}

void EndGamePlatformBehaviour::Set() {
    const auto materials = engine::Resources::LoadAll<engine::Material>(MaterialsFolder);
    // The number of materials sets the number of steps handled; labels and renderers beyond it
    // stay untouched.
    for (size_t i = 0; i < materials.size(); ++i) {
        if (i < _tmp.size())
            if (engine::TextLabel* label = _tmp[i].Get()) label->SetText("x" + std::to_string(i + 1));
        if (i < _renderer.size())
            if (engine::MeshRenderer* renderer = _renderer[i].Get()) renderer->SetSharedMaterial(materials[i]);
    }
}

// The result is cached in LevelBehaviour, so the parent and scene searches run only while that
// reference is empty.
crayon::LevelBehaviour* EndGamePlatformBehaviour::Level() {
    if (!LevelBehaviour) {
        crayon::LevelBehaviour* level = GetGameObject().GetComponentInParent<crayon::LevelBehaviour>();
        if (!level) level = GetGameObject().GetScene().FindObjectOfType<crayon::LevelBehaviour>();
        LevelBehaviour.Reset(level);
    }
    return LevelBehaviour.Get();
}

void EndGamePlatformBehaviour::ForceEnd() {
    if (_ended) return;
    _ended = true;
    // Success is still false if the start plane wasn't crossed, and the level then ends as lost.
    if (crayon::LevelBehaviour* level = Level()) level->OnLevelComplete(Success, 1);
}

void EndGamePlaneBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_collider", _collider);
    visitor.Visit("_endGameStarter", _endGameStarter);
    visitor.Visit("_forceEndGame", _forceEndGame);
}

void EndGamePlaneBehaviour::Start() { _collider.Reset(GetGameObject().GetComponentInParent<engine::Collider>()); }

void EndGamePlaneBehaviour::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().CompareTag("Player")) return;
    if (engine::Collider* collider = _collider.Get()) {
        // The collider's enabled state doubles as the record that this plane has already acted.
        if (!collider->IsEnabled()) return;
        collider->SetEnabled(false);
    }
    EndGamePlatformBehaviour* platform = GetGameObject().GetComponentInParent<EndGamePlatformBehaviour>();
    if (!platform) platform = EndGamePlatformBehaviour::Instance();
    if (!platform) return;
    // The starter flag is tested first, so it wins if both flags are set.
    if (_endGameStarter) {
        platform->Success = true;
        GameFeedback::Play(GameSound::Plane, 0);
    } else if (_forceEndGame) {
        platform->ForceEnd();
    } else {
        platform->Multiplier += 1;
        // Takes the value after the increase: the first multiplier plane makes it 2 and passes 1,
        // following the 0 of the start plane.
        GameFeedback::Play(GameSound::Plane, static_cast<int>(platform->Multiplier) - 1);
    }
    // Only a won level records a multiplier: the start plane writes 1, the next plane 2.
    if (platform->Success) LevelStats::Current().multiplier = static_cast<float>(platform->Multiplier);
}

}  // namespace crayon
