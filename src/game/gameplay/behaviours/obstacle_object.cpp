/*
 * Runs both kinds of obstacle from start to hit. They share a collider that comes on shortly after
 * start and goes off on a hit, and a swap to the broken object that only a boost hit makes. A
 * blocker may loop between Rise and Sink, each completed tween scheduling the next move, while a
 * cutter swings on one endless tween. In a moving blocker, `_isHit` keeps the collider off until a
 * Sink has ended.
 */
#include "src/game/gameplay/behaviours/obstacle_object.h"

#include "engine/core/content_check.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/transform_tweens.h"
#include "src/game/gameplay/controllers/movement_controller.h"

namespace crayon {

// ObstacleObject

void ObstacleObject::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_shatter", _shatter);
    visitor.Visit("_main", _main);
    visitor.Visit("_collider", _collider);
    visitor.Visit("Type", Type);
}

void ObstacleObject::CheckContent(engine::ContentCheck& check) const {
    check.Within("Type", static_cast<int>(Type), 0, 1);
}

// Not the inverse of the setter: after SetObstacleHeight(0.6) this returns 1.2, which is why Sink
// halves it.
float ObstacleObject::ObstacleHeight() const { return GetTransform().GetLocalScale().y * 2.f; }

void ObstacleObject::SetObstacleHeight(float value) {
    engine::Transform& t = GetTransform();
    engine::Vector3 scale = t.GetLocalScale();
    scale.y = value;
    t.SetLocalScale(scale);
    engine::Vector3 position = t.GetLocalPosition();
    position.y = value;
    t.SetLocalPosition(position);
}

void ObstacleObject::Start() {
    engine::Tween::DelayedCall(0.1f, [this] { SetColliderEnabled(true); }).SetTarget(this);
}

void ObstacleObject::SetColliderEnabled(bool enabled) {
    if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(enabled);
}

void ObstacleObject::Shatter() {
    if (engine::GameObject* shatter = _shatter.Get()) shatter->SetActive(true);
    if (engine::GameObject* main = _main.Get()) main->SetActive(false);
}

// BlockerBehaviour

void BlockerBehaviour::Fields(engine::FieldVisitor& visitor) {
    ObstacleObject::Fields(visitor);
    visitor.Visit("_endGameBlocker", _endGameBlocker);
    visitor.Visit("_colors", _colors);
    visitor.Visit("_renderers", _renderers);
}

void BlockerBehaviour::Start() {
    ObstacleObject::Start();
    // An end-game blocker keeps its own colour and never starts the loop; its collider is already
    // scheduled by the base Start.
    if (_endGameBlocker) return;
    if (!_colors.empty()) {
        const engine::Color color =
            _colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_colors.size())))];
        for (auto& ref : _renderers)
            if (engine::MeshRenderer* renderer = ref.Get()) renderer->GetMaterial().SetColor(color);
    }
    // Draws 0, 1 or 2, so about two blockers in three move and the rest stand still.
    if (engine::Random::Range(0, 3) > 0) Rise();
}

void BlockerBehaviour::Rise() {
    const float target = engine::Random::Range(0.4f, 0.8f);
    const float duration = engine::Random::Range(0.8f, 1.3f);
    _moveUp =
        engine::Tween::Float(0.01f, target, duration,
                             [this](float value) {
                                 // A hit freezes the wall at its present height, but the tween
                                 // runs on, so its completion still leads to Sink.
                                 if (_isHit) return;
                                 SetColliderEnabled(value > 0.05f);
                                 SetObstacleHeight(value);
                             })
            .SetTarget(this)
            .OnComplete([this] { _moverdelay = engine::Tween::DelayedCall(0.7f, [this] { Sink(); }).SetTarget(this); });
}

void BlockerBehaviour::Sink() {
    const float duration = engine::Random::Range(0.8f, 1.3f);
    // Starts from the height the wall really has: one frozen at 0.3 by a hit sinks from 0.3,
    // without a jump.
    _moveDown = engine::Tween::Float(ObstacleHeight() * 0.5f, 0.01f, duration,
                                     [this](float value) {
                                         SetObstacleHeight(value);
                                         if (!_isHit) SetColliderEnabled(value > 0.05f);
                                     })
                    .SetTarget(this)
                    .OnComplete([this] {
                        // From here the next Rise may switch the collider on again, once it is
                        // past 0.05.
                        _isHit = false;
                        _moverdelay = engine::Tween::DelayedCall(0.7f, [this] { Rise(); }).SetTarget(this);
                    });
}

// All three have to go, since whichever is left would start the next move when it completes.
void BlockerBehaviour::KillMoves() {
    _moveUp.Kill();
    _moveDown.Kill();
    _moverdelay.Kill();
}

void BlockerBehaviour::OnObstacleHit(bool boostOn) {
    engine::Debug::Log("OnObstacleHit");
    _isHit = true;
    SetColliderEnabled(false);
    if (!boostOn) return;
    KillMoves();
    Shatter();
}

void BlockerBehaviour::OnDisable() { KillMoves(); }

// CutterBehaviour

void CutterBehaviour::Start() {
    ObstacleObject::Start();
    _tweener = engine::TransformTweens::LocalRotate(GetTransform(), {-90, 0, 180}, engine::Random::Range(1.5f, 2.5f))
                   .SetLoops(-1, engine::LoopType::Yoyo)
                   .SetEase(engine::Ease::InOutSine);
}

void CutterBehaviour::Update() {
    // Measured against the blade's world z: a blade at z 30 goes once Position exceeds 32.
    if (MovementController::Position > GetTransform().GetPosition().z + 2.f) {
        _tweener.Kill();
        GetGameObject().SetActive(false);
    }
}

void CutterBehaviour::OnObstacleHit(bool boostOn) {
    engine::Debug::Log("OnObstacleHit");
    SetColliderEnabled(false);
    if (!boostOn) return;
    _tweener.Kill();
    // Done before the swap, so the broken version appears at the angle the intact one had reached.
    if (engine::GameObject* shatter = _shatter.Get())
        if (engine::GameObject* main = _main.Get())
            shatter->GetTransform().SetRotation(main->GetTransform().GetRotation());
    Shatter();
}

void CutterBehaviour::OnDisable() { engine::Tweens::Kill(&GetTransform()); }

}  // namespace crayon
