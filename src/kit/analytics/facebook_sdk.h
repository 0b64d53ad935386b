#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// The social network's client library as this platform has it: no network. Initialisation
// succeeds and completes at once unless a test says otherwise; every call is logged and kept,
// in order.
class FacebookSdk {
public:
    using InitDelegate = std::function<void()>;
    using HideUnityDelegate = std::function<void(bool isGameShown)>;

    struct Call {
        enum class Kind { Init, SetAdvertiserTrackingEnabled, ActivateApp };
        Kind kind;
        bool flag = false;  // the tracking flag for SetAdvertiserTrackingEnabled
        bool operator==(const Call&) const = default;
    };

    static TalLog& Log();

    static bool IsInitialized() { return s_initialized; }
    static void Init(InitDelegate onInitComplete, HideUnityDelegate onHideUnity);
    static void SetAdvertiserTrackingEnabled(bool enabled);
    static void ActivateApp();

    static bool AdvertiserTrackingEnabled() { return s_trackingEnabled; }
    static const std::vector<Call>& Calls() { return s_calls; }

    // The library's own interface covering (false) or uncovering (true) the game.
    static void ShowOwnInterface(bool covering);

    // Tests and tools: how the next Init behaves. With completeAtOnce false, Init keeps the
    // callback until CompleteInit.
    static inline bool InitSucceeds = true;
    static inline bool CompleteInitAtOnce = true;
    static void CompleteInit();
    // Tests: a library that was initialised before the bridge started.
    static void SetInitializedForTests(bool initialized) { s_initialized = initialized; }

    static void ResetForTests();

private:
    static inline bool s_initialized = false;
    static inline bool s_trackingEnabled = false;
    static inline std::vector<Call> s_calls;
    static inline InitDelegate s_pendingInit;
    static inline HideUnityDelegate s_onHideUnity;
};

}  // namespace crayon
