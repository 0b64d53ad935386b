/*
 * Keeps one process-wide connection flag in step with the engine's reachability value. Initialize
 * takes a first reading and starts a routine that reads again every second. Both go through
 * SetInternetReachability, which ignores an unchanged value and otherwise updates the flag through
 * SetHasConnection, whose event also releases actions waiting in DoAfterConnectionAvailable.
 */
#include "src/kit/utils/connectivity/internet_connection_controller.h"

#include <memory>

#include "engine/core/process_state.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

TalLog& InternetConnectionController::Log() {
    static TalLog log("InternetConnectionController", DebugLevels::Info);
    return log;
}

void InternetConnectionController::Initialize() {
    if (s_isInitialized) return;
    // Set before the first reading, so an event handler that calls Initialize again returns at
    // once.
    s_isInitialized = true;
    SetInternetReachability(engine::DeviceInfo::InternetReachability());
    CoroutineController::StartCoroutine(PollRoutine());
}

engine::Routine InternetConnectionController::PollRoutine() {
    return []() -> engine::Routine {
        for (;;) {
            SetInternetReachability(engine::DeviceInfo::InternetReachability());
            co_await engine::WaitForSecondsRealtime(1.f);
        }
    }()
                       .Named("InternetConnectionController", "PollRoutine");
}

void InternetConnectionController::SetHasConnection(bool hasConnection) {
    if (hasConnection == s_hasConnection) return;
    s_hasConnection = hasConnection;
    StatusChanged.Invoke(hasConnection);
}

void InternetConnectionController::SetInternetReachability(engine::NetworkReachability reachability) {
    if (reachability == s_reachability) return;
    s_reachability = reachability;
    // Going from NotReachable to a reachable kind raises ConnectionSourceChanged(false), then
    // StatusChanged(true). A move between two reachable kinds with the flag already true raises
    // only ConnectionSourceChanged(true).
    ConnectionSourceChanged.Invoke(s_hasConnection);
    SetHasConnection(reachability != engine::NetworkReachability::NotReachable);
}

void InternetConnectionController::DoAfterConnectionAvailable(std::function<void()> action) {
    if (!action) return;
    if (s_hasConnection) {
        action();
        return;
    }
    // Shared because the handler needs its own token, which is known only once Add has returned.
    auto token = std::make_shared<engine::EventToken>();
    *token = StatusChanged.Add([token, action = std::move(action)](bool hasConnection) {
        if (!hasConnection) return;
        StatusChanged.Remove(*token);
        action();
    });
}

void InternetConnectionController::ResetForTests() {
    StatusChanged.Clear();
    ConnectionSourceChanged.Clear();
    s_hasConnection = false;
    s_reachability = engine::NetworkReachability::NotReachable;
    s_isInitialized = false;
}

ENGINE_PROCESS_STATE_RESET(InternetConnectionController, engine::ProcessState::kDefault) {
    InternetConnectionController::ResetForTests();
}

}  // namespace crayon
