#pragma once

#include <functional>
#include <memory>

#include "engine/core/event.h"
#include "src/kit/gm/idfa_authorization_status.h"
#include "src/kit/gm/remote_settings/remote_variable.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// The user's permission for ad tracking: the status other parts consult, the remote switches
// that govern a request, and the events through which a request is announced. No native
// authorization exists on this platform: the status stays NotNecessary, every attempt logs
// that the request is iOS-only, a start-up attempt runs its completion callback at once, and
// the status events are never raised.
class TalGmIDFAController {
public:
    // Preference keys (ints)
    static constexpr const char* kRequestedKey = "idfaAuthorizationRequested";
    static constexpr const char* kTotalTryCountKey = "idfaAuthorizationTotalTryCount";
    static constexpr const char* kInGameInitialShownKey = "idfaAuthorizationInGameInitialShown";

    // The remote switches, with their defaults.
    struct RemoteValues {
        RemoteInt IdfaAuthorizationInterval{"idfaAuthorizationInterval", 3};
        RemoteInt IdfaAuthorizationInitialThreshold{"idfaAuthorizationInitialThreshold", 1};
        RemoteBool IdfaAuthorizationEnabled{"idfaAuthorizationEnabled", true};
        RemoteBool IdfaAuthorizationWithCustomUi{"idfaAuthorizationWithCustomUi", false};
    };

    // Events
    static inline engine::Event<crayon::IDFAAuthorizationStatus>& AuthorizationStatusChanged =
        *new engine::Event<crayon::IDFAAuthorizationStatus>();
    // (atStart, isInitial): the custom pre-permission screen is asked for.
    static inline engine::Event<bool, bool>& IDFACustomUiAuthorizationInitiated = *new engine::Event<bool, bool>();
    // (atStart, isInitial, try count): the platform's own request is shown.
    static inline engine::Event<bool, bool, int>& IDFANativeUiAuthorizationInitiated =
        *new engine::Event<bool, bool, int>();

    static TalLog& Log();

    // Application start: makes the remote values.
    static void Initialize();
    static RemoteValues& Remote();

    static crayon::IDFAAuthorizationStatus IDFAAuthorizationStatus() { return s_status; }

    // The start-up attempt: keeps the callback as the pending one, asks whether a request is
    // needed, and runs the callback (here at once).
    static void TryToInitiateAuthorization(bool overrideInterval = false, bool atStart = false,
                                           std::function<void()> callback = {});
    static bool IsAuthorizationNeeded();
    // Requests at most once per installation, and only while requests are enabled. True while a
    // native request waits for the user's answer; never on this platform, where a request is
    // complete when the call returns.
    static bool RequestAuthorization(bool atStart = false, bool isInitial = false);
    // Runs the pending completion callback once and clears it.
    static void ExecuteCallback();
    static bool HasPendingCallback() { return static_cast<bool>(s_callback); }

    // Properties over the preference store.
    static bool IDFAAuthorizationRequested();
    static int IDFAAuthorizationTotalTryCount();
    static void SetIDFAAuthorizationTotalTryCount(int count);
    static bool IDFAAuthorizationInGameInitialShown();
    static void SetIDFAAuthorizationInGameInitialShown(bool shown);

    // Tests: a pending callback as a platform with a native request leaves one while it asks.
    static void SetPendingCallbackForTests(std::function<void()> callback) { s_callback = std::move(callback); }
    // Tests: status, pending callback, subscribers and remote values back to the start.
    static void ResetForTests();

private:
    // Starts a request through the custom screen, or directly when that is switched off.
    // Nothing on this platform decides to start one.
    static void TriggerRequestAuthorization(bool atStart, bool isInitial);

    static inline crayon::IDFAAuthorizationStatus s_status = crayon::IDFAAuthorizationStatus::NotNecessary;
    static inline std::function<void()> s_callback;
    static inline std::unique_ptr<RemoteValues> s_remote;
    // The provider the remote values were bound to; they are made again for a new one.
    static inline std::weak_ptr<TalRemoteSettingsProvider> s_remoteProvider;
};

}  // namespace crayon
