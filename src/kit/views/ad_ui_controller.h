#pragma once

#include "engine/core/component.h"

namespace crayon {

// The ad layer's UI hook; there is nothing to set up for it yet.
class AdUiController : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "AdUiController"; }
    static void Initialize() {}
};

}  // namespace crayon
