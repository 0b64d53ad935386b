#pragma once

#include <functional>

#include "engine/core/time.h"
#include "engine/routines/routine.h"

namespace crayon {

// Waits in scaled game time until the predicate holds or the time runs out, whichever is first.
class WaitUntilWithTimeout : public engine::CustomYieldInstruction {
public:
    WaitUntilWithTimeout(std::function<bool()> predicate, float timeoutSeconds)
        : _predicate(std::move(predicate)), _remaining(timeoutSeconds) {}

    bool KeepWaiting() override {
        _remaining -= engine::Time::DeltaTime();
        if (_remaining <= 0) return false;
        return !(_predicate && _predicate());
    }

private:
    std::function<bool()> _predicate;
    float _remaining;
};

}  // namespace crayon
