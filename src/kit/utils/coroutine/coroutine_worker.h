#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace crayon {

// The hidden host of the keyed routines: a component on the scene object "_CoroutineWorker",
// kept across scene loads. Created on first use, and again when the scene that held it is gone.
class CoroutineWorker : public engine::Behaviour {
public:
    static constexpr const char* kObjectName = "_CoroutineWorker";

    std::string_view TypeName() const override { return "CoroutineWorker"; }

    // Keys of the registered routines, in registration order; for inspection only.
    std::vector<std::string> ActiveCoroutines;

    static CoroutineWorker& Instance();
    // The host if it exists, without creating one.
    static CoroutineWorker* Existing() { return s_instance.Get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::ObjectRef<CoroutineWorker> s_instance;
    // Texts of keys that have left ActiveCoroutines, reused for the next ones.
    std::vector<std::string> _spareKeys;
    engine::EventToken _started;
    engine::EventToken _finished;
};

}  // namespace crayon
