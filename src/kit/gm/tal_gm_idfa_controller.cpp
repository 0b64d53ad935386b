#include "src/kit/gm/tal_gm_idfa_controller.h"

#include "engine/platform/player_prefs.h"
#include "src/kit/gm/remote_settings/tal_remote_settings_provider.h"
#include "src/kit/gm/tal_gm.h"

namespace crayon {

TalLog& TalGmIDFAController::Log() {
    static TalLog log("TalGmIDFAController", DebugLevels::Debug);
    return log;
}

void TalGmIDFAController::Initialize() { Remote(); }

TalGmIDFAController::RemoteValues& TalGmIDFAController::Remote() {
    std::shared_ptr<TalRemoteSettingsProvider> provider = TalGm::RemoteSettingsShared();
    if (!s_remote || s_remoteProvider.lock() != provider) {
        // The values follow one provider; a client set up anew (tests) brings a new one.
        s_remote.reset();
        s_remote = std::make_unique<RemoteValues>();
        s_remoteProvider = provider;
    }
    return *s_remote;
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

bool TalGmIDFAController::RequestAuthorization(bool /*atStart*/, bool /*isInitial*/) {
    if (!Remote().IdfaAuthorizationEnabled || IDFAAuthorizationRequested()) return false;
    engine::PlayerPrefs::SetInt(kRequestedKey, 1);
    IsAuthorizationNeeded();
    return false;
}

void TalGmIDFAController::TriggerRequestAuthorization(bool atStart, bool isInitial) {
    if (!Remote().IdfaAuthorizationWithCustomUi) {
        RequestAuthorization(false, false);
        return;
    }
    IDFACustomUiAuthorizationInitiated.Invoke(atStart, isInitial);
}

void TalGmIDFAController::ExecuteCallback() {
    std::function<void()> callback = std::move(s_callback);
    s_callback = nullptr;
    if (callback) callback();
}

bool TalGmIDFAController::IDFAAuthorizationRequested() { return engine::PlayerPrefs::GetInt(kRequestedKey, 0) == 1; }

int TalGmIDFAController::IDFAAuthorizationTotalTryCount() { return engine::PlayerPrefs::GetInt(kTotalTryCountKey, 0); }

void TalGmIDFAController::SetIDFAAuthorizationTotalTryCount(int count) {
    engine::PlayerPrefs::SetInt(kTotalTryCountKey, count);
}

bool TalGmIDFAController::IDFAAuthorizationInGameInitialShown() {
    return engine::PlayerPrefs::GetInt(kInGameInitialShownKey, 0) == 1;
}

void TalGmIDFAController::SetIDFAAuthorizationInGameInitialShown(bool shown) {
    engine::PlayerPrefs::SetInt(kInGameInitialShownKey, shown ? 1 : 0);
}

void TalGmIDFAController::ResetForTests() {
    s_callback = nullptr;
    s_status = crayon::IDFAAuthorizationStatus::NotNecessary;
    AuthorizationStatusChanged.Clear();
    IDFACustomUiAuthorizationInitiated.Clear();
    IDFANativeUiAuthorizationInitiated.Clear();
    s_remote.reset();
    s_remoteProvider.reset();
}

}  // namespace crayon
