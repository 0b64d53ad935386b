/*
 * Swaps a dot's material and plays a short tween when it is collected or missed. DotInit must come
 * first: it finds the renderer and records the resting position and scale that both reactions
 * start from or return to.
 */
#include "src/game/gameplay/behaviours/dot_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "src/game/gameplay/controllers/connect_dots_controller.h"

namespace crayon {

void DotBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_collectedParticle", _collectedParticle);
    visitor.Visit("_renderer", _renderer);
    visitor.Visit("ConnectDotsController", ConnectDotsController);
}

void DotBehaviour::DotInit(int, const std::shared_ptr<engine::Material>& emptyMat,
                           crayon::ConnectDotsController* controller) {
    if (!_renderer) _renderer.Reset(GetGameObject().GetComponentInChildren<engine::MeshRenderer>(true));
    if (engine::MeshRenderer* renderer = _renderer.Get()) renderer->SetSharedMaterial(emptyMat);
    ConnectDotsController.Reset(controller);
    _startPos = GetTransform().GetPosition();
    _startScale = GetTransform().GetLocalScale();
}

void DotBehaviour::OnCollected(const std::shared_ptr<engine::Material>& filledMat) {
    if (engine::ParticleSystem* particle = _collectedParticle.Get()) particle->Play();
    // Two Yoyo loops make one pop: 0.25 seconds up to 1.5 times the resting scale and 0.25 back.
    engine::TransformTweens::Scale(GetTransform(), _startScale * 1.5f, 0.25f).SetLoops(2, engine::LoopType::Yoyo);
    if (engine::MeshRenderer* renderer = _renderer.Get()) renderer->SetSharedMaterial(filledMat);
    IsCollected = true;
}

void DotBehaviour::OnMissed(const std::shared_ptr<engine::Material>& missedMat) {
    if (_isMissed) return;
    _isMissed = true;
    if (engine::MeshRenderer* renderer = _renderer.Get()) renderer->SetSharedMaterial(missedMat);
    engine::Transform& t = GetTransform();
    // The shake goes 0.2 to one side, 0.4 across and 0.2 back, in 0.1, 0.2 and 0.1 seconds, so the
    // average pace is even. The targets are absolute, so the dot ends exactly on _startPos.
    const engine::Vector3 side(0.2f, 0, 0);
    engine::Sequence::Create()
        .Append(engine::TransformTweens::Move(t, _startPos - side, 0.1f))
        .Append(engine::TransformTweens::Move(t, _startPos + side, 0.2f))
        .Append(engine::TransformTweens::Move(t, _startPos, 0.1f))
        .SetTarget(&t);
}

}  // namespace crayon
