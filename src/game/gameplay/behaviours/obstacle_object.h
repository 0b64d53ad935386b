#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"

namespace crayon {

enum class ObstacleType { Blocker = 0, Cutter = 1 };

// What the crayon runs into. `_main` is the intact obstacle, `_shatter` its broken version
// (hidden until a boost hit breaks it). The collider is switched on 0.1 s after start.
class ObstacleObject : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "ObstacleObject"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    // Twice the local scale's y: the full height of a mesh two units high. Setting it to v
    // sets the scale's y and the position's y to v, so the obstacle stands on the ground.
    float ObstacleHeight() const;
    void SetObstacleHeight(float value);

    // Called once by whatever hits the obstacle.
    virtual void OnObstacleHit(bool boostOn) = 0;

    void Start() override;

    engine::ObjectRef<engine::GameObject> _shatter;
    engine::ObjectRef<engine::GameObject> _main;
    engine::ObjectRef<engine::Collider> _collider;
    ObstacleType Type = ObstacleType::Blocker;

protected:
    ObstacleObject() = default;
    void SetColliderEnabled(bool enabled);
    void Shatter();
};

// A low wall, often rising and sinking, that takes parts off the bottom of the crayon.
class BlockerBehaviour : public ObstacleObject {
public:
    BlockerBehaviour() { Type = ObstacleType::Blocker; }
    std::string_view TypeName() const override { return "BlockerBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void OnObstacleHit(bool boostOn) override;
    bool IsMoving() const { return _moveUp.IsActive() || _moveDown.IsActive() || _moverdelay.IsActive(); }
    bool IsHit() const { return _isHit; }

    void Start() override;
    void OnDisable() override;

    bool _endGameBlocker = false;
    std::vector<engine::Color> _colors;
    std::vector<engine::ObjectRef<engine::MeshRenderer>> _renderers;

private:
    void Rise();
    void Sink();
    void KillMoves();

    engine::Tween _moveUp, _moveDown, _moverdelay;
    bool _isHit = false;
};

// A swinging blade that cuts the crayon at the part it touches; switched off once the crayon
// is 2 units past it.
class CutterBehaviour : public ObstacleObject {
public:
    CutterBehaviour() { Type = ObstacleType::Cutter; }
    std::string_view TypeName() const override { return "CutterBehaviour"; }

    void OnObstacleHit(bool boostOn) override;
    bool IsSwinging() const { return _tweener.IsActive(); }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Tween _tweener;
};

}  // namespace crayon
