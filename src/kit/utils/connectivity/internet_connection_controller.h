#pragma once

#include <functional>

#include "engine/core/event.h"
#include "engine/platform/device_info.h"
#include "engine/routines/routine.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// The process-wide answer to "is there a network route?", polled once a second of real time
// from the engine's reachability report once Initialize has run. No request is made to test the
// route; a connection here is only what the operating system reports.
class InternetConnectionController {
public:
    // Raised when HasConnection changes, with the new value.
    static inline engine::Event<bool>& StatusChanged = *new engine::Event<bool>();
    // Raised when the reachability kind changes, with the connection flag as it was before.
    static inline engine::Event<bool>& ConnectionSourceChanged = *new engine::Event<bool>();

    static TalLog& Log();

    // Starts the polling routine; later calls do nothing.
    static void Initialize();
    static bool IsInitialized() { return s_isInitialized; }

    static bool HasConnection() { return s_hasConnection; }
    // Raises StatusChanged when the value differs.
    static void SetHasConnection(bool hasConnection);
    // Takes a new reachability value: raises ConnectionSourceChanged on a change, then sets the flag.
    static void SetInternetReachability(engine::NetworkReachability reachability);

    // Runs the action now when connected, else once at the first change to connected.
    static void DoAfterConnectionAvailable(std::function<void()> action);

    // Tests: back to the state at start (not initialised, no connection, no subscribers).
    static void ResetForTests();

private:
    static engine::Routine PollRoutine();

    static inline bool s_hasConnection = false;
    static inline engine::NetworkReachability s_reachability = engine::NetworkReachability::NotReachable;
    static inline bool s_isInitialized = false;
};

}  // namespace crayon
