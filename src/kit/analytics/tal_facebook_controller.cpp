/*
 * Takes the client library from start-up to app activation, setting the tracking flag before
 * activating. Initialize reaches OnInitialize directly or through InitCallback. If the player has
 * not yet answered a required authorization request, both steps wait for
 * OnAuthorizationStatusChanged. The status token is the state carried between the two.
 */
#include "src/kit/analytics/tal_facebook_controller.h"

#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "src/kit/analytics/facebook_sdk.h"

namespace crayon {

namespace {
const char* TrueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

TalLog& TalFacebookController::log() {
    static TalLog log("TalFacebookController", DebugLevels::Debug);
    return log;
}

void TalFacebookController::Initialize() {
    if (FacebookSdk::IsInitialized()) {
        // Init is not called on this path, so no completion callback will come and the remaining
        // steps are run directly.
        OnInitialize();
        log().Debug("Facebook SDK is already INITIALIZED!", "Initialize");
        return;
    }
    // Completion may arrive inside this call, so the callback's log lines can come before the one
    // below.
    FacebookSdk::Init(&TalFacebookController::InitCallback, &TalFacebookController::OnHideGame);
    log().Debug("Initializing Facebook SDK", "Initialize");
}

void TalFacebookController::InitCallback() {
    log().Debug(std::string("Facebook initialize result: ") + TrueFalse(FacebookSdk::IsInitialized()));
    if (FacebookSdk::IsInitialized()) OnInitialize();
    else log().Error("Failed to Initialize the Facebook SDK");
}

void TalFacebookController::OnHideGame(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.f : 0.f); }

void TalFacebookController::OnInitialize() {
    if (TalAnalyticsGmLink::AuthorizationNeeded()) {
        AuthorizationStatus status = TalAnalyticsGmLink::Status();
        if (status == AuthorizationStatus::NotDetermined) {
            log().Debug("Wait for authorization!");
            // Dropping the earlier subscription keeps one handler when OnInitialize runs again
            // during the wait; two handlers would activate the app twice.
            TalAnalyticsGmLink::AuthorizationStatusChanged.Remove(s_statusToken);
            s_statusToken = TalAnalyticsGmLink::AuthorizationStatusChanged.Add(
                &TalFacebookController::OnAuthorizationStatusChanged);
            // Leaves before the flag and the activation, since the status handler does both.
            return;
        }
        // Nothing but Authorized permits tracking: Denied (2) gives false, Authorized (3) gives
        // true. Activation follows in either case.
        bool enabled = status == AuthorizationStatus::Authorized;
        log().Debug(std::string("AdvertiserTrackingEnabled: ") + TrueFalse(enabled));
        FacebookSdk::SetAdvertiserTrackingEnabled(enabled);
    } else {
        FacebookSdk::SetAdvertiserTrackingEnabled(true);
    }
    ActivateApp();
}

void TalFacebookController::OnAuthorizationStatusChanged(AuthorizationStatus status) {
    // The handler is one-shot: it unsubscribes first, so later status changes do not activate the
    // app again.
    TalAnalyticsGmLink::AuthorizationStatusChanged.Remove(s_statusToken);
    s_statusToken = {};
    bool enabled = status == AuthorizationStatus::Authorized;
    log().Debug(std::string("FacebookAdvertiserTrackingEnabled: ") + TrueFalse(enabled));
    FacebookSdk::SetAdvertiserTrackingEnabled(enabled);
    ActivateApp();
}

void TalFacebookController::ActivateApp() {
    FacebookSdk::ActivateApp();
    log().Info("Facebook activated");
}

void TalFacebookController::ResetForTests() {
    TalAnalyticsGmLink::AuthorizationStatusChanged.Remove(s_statusToken);
    s_statusToken = {};
}

ENGINE_PROCESS_STATE_RESET(TalFacebookController, engine::ProcessState::kDefault) {
    TalFacebookController::ResetForTests();
}

}  // namespace crayon
