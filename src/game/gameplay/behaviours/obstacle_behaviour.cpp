/*
 * Applies an obstacle's level data once at start: Place writes lane, height and yaw to the child
 * and the obstacle, then sets the distance along the spline, and a reference that is not set just
 * skips its own step.
 */
#include "src/game/gameplay/behaviours/obstacle_behaviour.h"

#include "engine/core/content_check.h"
#include "src/game/gameplay/behaviours/obstacle_object.h"

namespace crayon {

void ObstacleBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_spline", _spline);
    visitor.Visit("_child", _child);
    visitor.Visit("_obs", _obs);
    visitor.Visit("_position", _position);
    visitor.Visit("_laneX", _laneX);
    visitor.Visit("_height", _height);
    visitor.Visit("_rotY", _rotY);
}

void ObstacleBehaviour::CheckContent(engine::ContentCheck& check) const {
    check.NotNegative("_position", _position);
    check.Positive("_height", _height);
}

void ObstacleBehaviour::Start() { Place(); }

void ObstacleBehaviour::Place() {
    engine::Transform* child = _child.Get();
    ObstacleObject* obstacle = _obs.Get();
    if (child) {
        engine::Vector3 p = child->GetLocalPosition();
        p.x = _laneX;
        if (obstacle && obstacle->Type == ObstacleType::Cutter) p.y = _height;
        child->SetLocalPosition(p);
    }
    // A blocker with `_height` 0.5 gets y scale 0.5 and local y 0.5, so ObstacleHeight() then
    // reads 1; a cutter was only moved and keeps its scale.
    if (obstacle && obstacle->Type == ObstacleType::Blocker) obstacle->SetObstacleHeight(_height);
    if (child) child->SetLocalRotation(engine::Quat::Euler({0, _rotY, 0}));
    if (engine::SplinePositioner* spline = _spline.Get()) spline->SetDistance(_position);
}

}  // namespace crayon
