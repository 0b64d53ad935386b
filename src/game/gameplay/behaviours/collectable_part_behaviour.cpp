/*
 * Runs the idle motion of a pick-up, its switch-off when collected and the authoring step that
 * stacks its parts. Start plays one tilt tween, and its completion calls StartIdle, which starts
 * two endless tweens on the same transform. Nothing here ends those loops except OnDisable.
 * OnCollected changes only state and effects: the motion and CrayonPartList stay as they are for
 * the caller.
 */
#include "src/game/gameplay/behaviours/collectable_part_behaviour.h"

#include "engine/core/content_check.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/tween/transform_tweens.h"
#include "src/game/gameplay/behaviours/crayon_part_behaviour.h"

namespace crayon {

void CollectablePartBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_colorsList", _colorsList);
    visitor.Visit("_crayonPart", _crayonPart);
    visitor.Visit("_crayonTip", _crayonTip);
    visitor.Visit("_collectedParticle", _collectedParticle);
    visitor.Visit("CrayonPartList", CrayonPartList);
}

void CollectablePartBehaviour::CheckContent(engine::ContentCheck& check) const {
    check.Indexes("_colorsList", _colorsList, kCrayonColorCount, "colour");
}

void CollectablePartBehaviour::Start() {
    engine::Transform& t = GetTransform();
    // The random duration lets pieces that start together enter their loops at different moments,
    // so they don't turn in step.
    engine::TransformTweens::LocalRotate(t, {10, 0, 0}, engine::Random::Range(0.01f, 1.f)).OnComplete([this] {
        StartIdle();
    });
}

void CollectablePartBehaviour::StartIdle() {
    engine::Transform& t = GetTransform();
    // Linear easing with Restart joins each turn to the next without a hitch, at 360 / 5 = 72
    // degrees per second.
    engine::TransformTweens::Rotate(t, {0, 360, 0}, 5, engine::RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
    engine::TransformTweens::LocalMoveY(t, 0.25f, 2)
        .SetRelative()
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void CollectablePartBehaviour::OnDisable() { engine::Tweens::Kill(&GetTransform()); }

void CollectablePartBehaviour::OnCollected() {
    _collected = true;
    if (engine::Collider* collider = GetGameObject().GetComponent<engine::Collider>()) collider->SetEnabled(false);
    if (engine::GameObject* tip = _crayonTip.Get()) tip->SetActive(false);
    if (engine::ParticleSystem* burst = _collectedParticle.Get()) burst->Play();
}

void CollectablePartBehaviour::SetPositions() {
    const engine::Vector3 origin = GetTransform().GetPosition();
    CrayonPartBehaviour* below = nullptr;
    // With parts 0.42 high, the first lands at y 0.84 (0.42 + 0.42) and the second at 1.26.
    for (size_t i = 0; i < CrayonPartList.size(); ++i) {
        CrayonPartBehaviour* part = CrayonPartList[i].Get();
        if (!part) continue;
        if (!below) part->UpdatePartPositions({0, 0.42f, 0}, origin, 0, 0);
        else
            part->UpdatePartPositions(below->GetTransform().GetLocalPosition(), below->GetTransform().GetPosition(), 0,
                                      0);
        // The colour goes by list slot, so an empty slot uses up its colour too.
        if (i < _colorsList.size()) part->SetColor(_colorsList[i]);
        below = part;
    }
}

}  // namespace crayon
