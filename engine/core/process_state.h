#pragma once

#include <string>
#include <vector>

namespace engine {

// Process-wide state (statics and singletons: the service client, the navigation facade, the
// preference store, the UI system...) that tests put back as it was at start between cases.
// Each owner registers the reset of its own state once, in the file that defines that state:
//
//     ENGINE_PROCESS_STATE_RESET(TalGm, 50) { TalGm::ResetForTests(); }
//
// and every fixture calls ResetProcessState() (once its application is gone) instead of a
// list of its own. A state whose file is not linked into a binary does not exist there and
// needs no reset.
class ProcessState {
public:
    // Resets run in ascending order, ties in registration order. Keyed routines go first
    // (nothing runs while the rest is reset), the preference store last (others may still
    // write to it while they reset).
    static constexpr int kFirst = 0;
    static constexpr int kDefault = 50;
    static constexpr int kLast = 100;

    // Registers a reset under a name (one per owner; registering a name again replaces it).
    static void Register(std::string name, int order, void (*reset)());
    // Runs every registered reset.
    static void ResetAll();
    // The registered names, in the order their resets run.
    static std::vector<std::string> Names();
};

inline void ResetProcessState() { ProcessState::ResetAll(); }

namespace detail {
struct ProcessStateRegistrar {
    ProcessStateRegistrar(const char* name, int order, void (*reset)()) { ProcessState::Register(name, order, reset); }
};
}  // namespace detail

}  // namespace engine

// Defines the reset of the owner's process-wide state and registers it at start-up; the body
// follows the macro. Use at namespace scope in the owner's .cpp file.
#define ENGINE_PROCESS_STATE_RESET(Owner, order)                                                                     \
    static void ProcessStateReset_##Owner();                                                                         \
    static const ::engine::detail::ProcessStateRegistrar kProcessStateRegistrar_##Owner(#Owner, order,               \
                                                                                        &ProcessStateReset_##Owner); \
    static void ProcessStateReset_##Owner()
