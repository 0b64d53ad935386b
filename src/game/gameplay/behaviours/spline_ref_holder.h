#pragma once

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/spline/spline.h"
#include "src/kit/utils/helpers/singleton_behaviour.h"

namespace crayon {

// Marks the level's track: the spline on the same object.
class SplineRefHolder : public SingletonBehaviour<SplineRefHolder> {
public:
    std::string_view TypeName() const override { return "SplineRefHolder"; }
    engine::Spline* Spline() const { return GetGameObject().GetComponent<engine::Spline>(); }
};

}  // namespace crayon
