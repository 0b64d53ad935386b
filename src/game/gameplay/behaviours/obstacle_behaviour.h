#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/spline/spline_follower.h"

namespace crayon {

class ObstacleObject;

// Where an obstacle stands in its level: the child is moved to its lane, raised (a cutter) or
// given its height (a blocker) and turned by its yaw; when `_spline` is set, the root is put
// at `_position` along the track. A level that places the root itself leaves `_spline` empty.
class ObstacleBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "ObstacleBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    void Place();
    void Start() override;

    engine::ObjectRef<engine::SplinePositioner> _spline;
    engine::ObjectRef<engine::Transform> _child;
    engine::ObjectRef<ObstacleObject> _obs;
    float _position = 0;
    float _laneX = 0;
    float _height = 0.5f;
    float _rotY = 0;
};

}  // namespace crayon
