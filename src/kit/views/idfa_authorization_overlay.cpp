/*
 * Runs one showing of the tracking prompt, from Open to the player's answer. Open counts the
 * showing, subscribes to status changes, connects the buttons, fills in the texts and starts the
 * glow; Close takes back the subscription, the listeners and the glow. Both answers lock the
 * buttons and report the decision first. Later then closes the overlay and runs the pending
 * callback, while Allow leaves the closing to the status event if a request was started. The event
 * tokens double as marks of what is connected.
 */
#include "src/kit/views/idfa_authorization_overlay.h"

#include "engine/core/fields.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui_tweens.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_config.h"
#include "src/kit/gm/tal_gm_idfa_controller.h"
#include "src/kit/gm/tal_gm_text.h"

namespace crayon {

// The strings are the names under which scene setup fills the references, so they must stay in
// step with the assets.
void IDFAAuthorizationOverlay::Fields(engine::FieldVisitor& visitor) {
    OverlayView::Fields(visitor);
    visitor.Visit("_headerText", _headerText);
    visitor.Visit("_descriptionText", _descriptionText);
    visitor.Visit("_laterButton", _laterButton);
    visitor.Visit("_allowButton", _allowButton);
    visitor.Visit("_glowImage", _glowImage);
}

void IDFAAuthorizationOverlay::Awake() {
    // _header also marks that this has run. Open calls Awake again, and a second pass would
    // replace _glowImageInitialColor with whatever colour the image has by then.
    if (_header) return;
    _header = std::make_unique<RemoteString>("idfaAuthorizationHeader", kDefaultHeader);
    _description = std::make_unique<RemoteString>("idfaAuthorizationDesc", kDefaultDescription);
    if (engine::Image* glow = _glowImage.Get()) _glowImageInitialColor = glow->GetColor();
}

void IDFAAuthorizationOverlay::Open(OverlayParamsPtr overlayParams) {
    // The cast gives null for plain parameters, which are wrapped below, and for null ones, which
    // stay null. With null parameters both flags count as false in AllowClicked and
    // ReportDecision.
    _idfaParams = std::dynamic_pointer_cast<IDFAAuthorizationOverlayParams>(overlayParams);
    if (!_idfaParams && overlayParams) {
        // Plain overlay parameters: opened neither at start nor as the initial request.
        _idfaParams = std::make_shared<IDFAAuthorizationOverlayParams>(
            false, false, overlayParams->ContentType, overlayParams->IgnoreCloseButton,
            overlayParams->ShowBackgroundImage, overlayParams->AnimationEnabled);
    }
    // Counted before anything is shown or clicked, so a report made from this opening includes it:
    // the first opening stores 1.
    engine::PlayerPrefs::SetInt(kShowCountKey, engine::PlayerPrefs::GetInt(kShowCountKey, 0) + 1);
    // The token check keeps a single subscription if Open runs twice without a Close between. The
    // listener captures this, so it has to be removed before the overlay is gone.
    if (!_statusToken)
        _statusToken = TalGmIDFAController::AuthorizationStatusChanged.Add(
            [this](IDFAAuthorizationStatus status) { OnAuthorizationStatusChanged(status); });
    // The pointer is moved away here, so whatever needs overlayParams must come before this line.
    OverlayView::Open(std::move(overlayParams));
    Awake();  // already run by the activation above, unless a test opens it bare
    ConnectButtons();
    // The previous answer left the buttons disabled; a reused overlay would otherwise ignore taps.
    SetButtonsInteractable(true);
    if (engine::Text* header = _headerText.Get()) header->SetText(_header->Value());
    if (engine::Text* description = _descriptionText.Get()) description->SetText(_description->Value());
    StartGlow();
}

void IDFAAuthorizationOverlay::Close() {
    // Listeners go first, so neither a status change nor a tap reaches the overlay while the base
    // class closes it.
    StopListeningToStatus();
    DisconnectButtons();
    OverlayView::Close();
    StopGlow();
}

// Stops the glow at once, as the overlay may stay up behind the platform's request until the
// status changes.
void IDFAAuthorizationOverlay::AllowClicked() {
    StopGlow();
    SetButtonsInteractable(false);
    ReportDecision("Allow");
    const bool atStart = _idfaParams && _idfaParams->OpenedAtStart;
    const bool isInitial = _idfaParams && _idfaParams->IsInitial;
    if (TalGmIDFAController::RequestAuthorization(atStart, isInitial)) return;  // a status change closes it
    // No answer is to come: the request is complete, and the overlay goes as with Later.
    CloseOverlay();
    TalGmIDFAController::ExecuteCallback();
}

// Starts no request, so the callback is run from here, after the overlay was told to close. The
// glow is left to Close.
void IDFAAuthorizationOverlay::LaterClicked() {
    SetButtonsInteractable(false);
    ReportDecision("Later");
    CloseOverlay();
    TalGmIDFAController::ExecuteCallback();
}

// The new status is ignored: a change of any kind closes the overlay.
void IDFAAuthorizationOverlay::OnAuthorizationStatusChanged(IDFAAuthorizationStatus /*status*/) { CloseOverlay(); }

void IDFAAuthorizationOverlay::ReportDecision(const std::string& result) {
    // The decision is fixed now; the identity and the count are read when the report goes out.
    const std::string atStart = TalGmText::Bool(_idfaParams && _idfaParams->OpenedAtStart);
    const std::string isInitial = TalGmText::Bool(_idfaParams && _idfaParams->IsInitial);
    // The report may run long after the click, when the overlay no longer exists. It therefore
    // holds an ObjectRef instead of this, and falls back to a log of its own.
    engine::ObjectRef<IDFAAuthorizationOverlay> self(this);
    TalGm::DoAfterInitialized([self, result, atStart, isInitial] {
        const TalGmConfig* config = TalGm::Config();
        const int abTestId = config ? config->AbTestId : 0;
        const int abTestGroup = config ? config->AbTestGroup : 0;
        // A reopening before the client has initialised is counted too: a decision made at count 1
        // is reported with 2 if the overlay was opened again meanwhile.
        const int count = engine::PlayerPrefs::GetInt(kShowCountKey, 0);
        static const TalLog fallbackLog("IDFAAuthorizationOverlay", DebugLevels::Debug);
        const TalLog& log = self ? self->Log : fallbackLog;
        log.Debug("ATTCustomOverlay event Reported!\nAbTestId: " + std::to_string(abTestId) +
                  "\nAbTestGroup: " + std::to_string(abTestGroup) + "\nResult: " + result + "\nAtStart: " + atStart +
                  "\nIsInitial: " + isInitial + "\nShowCount: " + std::to_string(count));
        TalAnalyticsController::Report(kEventName, std::nullopt,
                                       AnalyticsParameters{{"AbTestId", abTestId},
                                                           {"AbTestGroup", abTestGroup},
                                                           {"Result", result},
                                                           {"AtStart", atStart},
                                                           {"IsInitial", isInitial},
                                                           {"Count", count}});
    });
}

void IDFAAuthorizationOverlay::SetButtonsInteractable(bool interactable) {
    if (engine::Button* later = _laterButton.Get()) later->SetInteractable(interactable);
    if (engine::Button* allow = _allowButton.Get()) allow->SetInteractable(interactable);
}

void IDFAAuthorizationOverlay::ConnectButtons() {
    // Once per opening, however often the overlay opens.
    if (engine::Button* later = _laterButton.Get(); later && !_laterToken)
        _laterToken = later->AddClickListener([this] { LaterClicked(); });
    if (engine::Button* allow = _allowButton.Get(); allow && !_allowToken)
        _allowToken = allow->AddClickListener([this] { AllowClicked(); });
}

void IDFAAuthorizationOverlay::DisconnectButtons() {
    if (engine::Button* later = _laterButton.Get(); later && _laterToken) later->RemoveClickListener(_laterToken);
    if (engine::Button* allow = _allowButton.Get(); allow && _allowToken) allow->RemoveClickListener(_allowToken);
    // Cleared even when a button is gone, so that the next ConnectButtons registers afresh.
    _laterToken = _allowToken = {};
}

void IDFAAuthorizationOverlay::StartGlow() {
    engine::Image* glow = _glowImage.Get();
    if (!glow) return;
    // An older tween would keep writing to the same colour alongside the new one.
    if (_glowAnimation.IsActive()) _glowAnimation.Kill();
    glow->SetColor(_glowImageInitialColor.WithAlpha(1));
    // Fades from full alpha to 0 in 0.6 seconds and back again, so one whole pulse takes 1.2
    // seconds.
    _glowAnimation = engine::UiTweens::Color(*glow, _glowImageInitialColor.WithAlpha(0), kGlowDuration)
                         .SetLoops(-1, engine::LoopType::Yoyo);
}

void IDFAAuthorizationOverlay::StopGlow() {
    if (_glowAnimation.IsActive()) _glowAnimation.Kill();
    _glowAnimation = {};
    // Killing the tween can leave the image half faded, so full alpha is put back.
    if (engine::Image* glow = _glowImage.Get()) glow->SetColor(_glowImageInitialColor.WithAlpha(1));
}

void IDFAAuthorizationOverlay::StopListeningToStatus() {
    if (_statusToken) TalGmIDFAController::AuthorizationStatusChanged.Remove(_statusToken);
    _statusToken = {};
}

// Covers destruction without a Close. The tween is killed directly, since StopGlow would also
// recolour the image.
void IDFAAuthorizationOverlay::OnDestroy() {
    StopListeningToStatus();
    DisconnectButtons();
    if (_glowAnimation.IsActive()) _glowAnimation.Kill();
    OverlayView::OnDestroy();
}

}  // namespace crayon
