/*
 * Keeps the SDK's state in memory and records the calls it accepts. Init holds the completion
 * callback until CompleteInit, which runs at once or later depending on CompleteInitAtOnce, and
 * InitSucceeds decides whether app activation works afterwards.
 */
#include "src/kit/analytics/facebook_sdk.h"

#include "engine/core/process_state.h"

namespace crayon {

TalLog& FacebookSdk::Log() {
    static TalLog log("FacebookSdk", DebugLevels::Debug);
    return log;
}

void FacebookSdk::Init(InitDelegate onInitComplete, HideUnityDelegate onHideUnity) {
    s_calls.push_back({Call::Kind::Init});
    s_onHideUnity = std::move(onHideUnity);
    s_pendingInit = std::move(onInitComplete);
    Log().Debug("init", "Init");
    if (CompleteInitAtOnce) CompleteInit();
}

void FacebookSdk::CompleteInit() {
    // The flag is set before the callback runs, so the callback can call ActivateApp straight
    // away.
    s_initialized = InitSucceeds;
    InitDelegate callback = std::move(s_pendingInit);
    s_pendingInit = nullptr;
    if (callback) callback();
}

void FacebookSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    s_trackingEnabled = enabled;
    s_calls.push_back({Call::Kind::SetAdvertiserTrackingEnabled, enabled});
    Log().Debug(enabled ? "advertiser tracking enabled" : "advertiser tracking disabled",
                "SetAdvertiserTrackingEnabled");
}

void FacebookSdk::ActivateApp() {
    // A dropped activation is not added to s_calls and is not repeated once init completes.
    if (!s_initialized) {
        Log().Warning("not initialized; app activation dropped", "ActivateApp");
        return;
    }
    s_calls.push_back({Call::Kind::ActivateApp});
    Log().Debug("app activated", "ActivateApp");
}

void FacebookSdk::ShowOwnInterface(bool covering) {
    // The delegate gets the opposite of covering: true here passes false.
    if (s_onHideUnity) s_onHideUnity(!covering);
}

void FacebookSdk::ResetForTests() {
    s_initialized = false;
    s_trackingEnabled = false;
    s_calls.clear();
    s_pendingInit = nullptr;
    s_onHideUnity = nullptr;
    InitSucceeds = true;
    CompleteInitAtOnce = true;
}

ENGINE_PROCESS_STATE_RESET(FacebookSdk, engine::ProcessState::kDefault) { FacebookSdk::ResetForTests(); }

}  // namespace crayon
