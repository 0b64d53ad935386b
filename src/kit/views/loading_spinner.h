#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace crayon {

// Turns its object steadily in real time, so that it keeps turning while the game is paused.
class LoadingSpinner : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "LoadingSpinner"; }
    float DegreesPerSecond = 300;
    void Fields(engine::FieldVisitor& visitor) override { visitor.Visit("DegreesPerSecond", DegreesPerSecond); }
    void Update() override;
};

}  // namespace crayon
