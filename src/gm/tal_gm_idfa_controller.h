#pragma once

#include <functional>

#include "src/utils/log/tal_log.h"

namespace crayon {

// The user's permission for ad tracking. No native authorization exists on this platform, so a
// start-up attempt only logs and runs its completion callback at once.
class TalGmIDFAController {
public:
    static TalLog& Log();

    static void TryToInitiateAuthorization(bool overrideInterval = false, bool atStart = false,
                                           std::function<void()> callback = {});
    static bool IsAuthorizationNeeded();
    // Runs the pending completion callback once and clears it.
    static void ExecuteCallback();

    static void ResetForTests() { s_callback = nullptr; }

private:
    static inline std::function<void()> s_callback;
};

}  // namespace crayon
