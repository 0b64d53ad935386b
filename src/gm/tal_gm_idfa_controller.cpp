/*
 * Finishes an authorization attempt within the call itself: the callback is stored, the platform
 * check logs, and the callback runs. Both flags are ignored.
 */
#include "src/gm/tal_gm_idfa_controller.h"

namespace crayon {

TalLog& TalGmIDFAController::Log() {
    static TalLog log("TalGmIDFAController", DebugLevels::Debug);
    return log;
}

void TalGmIDFAController::TryToInitiateAuthorization(bool /*overrideInterval*/, bool /*atStart*/,
                                                     std::function<void()> callback) {
    s_callback = std::move(callback);
    IsAuthorizationNeeded();
    ExecuteCallback();
}

bool TalGmIDFAController::IsAuthorizationNeeded() {
    Log().Debug("Request Authorization is ONLY avaliable in iOS");
    return false;
}

void TalGmIDFAController::ExecuteCallback() {
    // Moved out and cleared before it runs, so a callback that starts another attempt does not
    // lose the new one.
    std::function<void()> callback = std::move(s_callback);
    s_callback = nullptr;
    if (callback) callback();
}

}  // namespace crayon
