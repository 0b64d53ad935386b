/*
 * Holds a popup back while its content loads, and opens it once the content is ready. OpenPopup
 * starts two keyed coroutines that race: the content routine, and a timer that closes the popup
 * when the time is up. When the content wins, the timer is stopped, the view's own loading overlay
 * is closed, and the popup opens in answer to that closing. _contentInitialized tells the closing
 * methods whether loading still has to be cancelled.
 */
#include "src/kit/navigation/models/async_popup_view.h"

#include <limits>
#include <memory>

#include "engine/core/time.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {

engine::Routine WaitOneFrame() { co_await engine::WaitForNextFrame(); }

void StopIfRegistered(const std::string& key) {
    if (CoroutineController::Coroutines().count(key)) CoroutineController::StopCoroutine(key);
}

}  // namespace

// The instance id keeps the keys of two views apart, so that one view cannot stop the other's
// routines.
std::string AsyncPopupView::WaitTimerKey() const {
    return "AsyncPopupViewWaitTimer#" + std::to_string(GetInstanceId());
}

std::string AsyncPopupView::ContentKey() const {
    return "AsyncPopupViewInitializeContent#" + std::to_string(GetInstanceId());
}

bool AsyncPopupView::CheckRequiredConditions(const AsyncPopupParams* /*asyncPopupParams*/) { return true; }

// Waits a single frame as the content step, so a view with nothing to load still passes through
// the same sequence.
engine::Routine AsyncPopupView::InitializeContent() { return WaitOneFrame(); }

bool AsyncPopupView::OpenPopup(PopupParamsPtr popupParams) {
    // Both flags are cleared for each opening: a leftover _contentInitialized would make
    // ClosePopup skip cancelling the loading, and a leftover _popupOpened would let the close
    // button work too early.
    _contentInitialized = false;
    _popupOpened = false;
    AsyncPopupParamsPtr asyncParams = std::dynamic_pointer_cast<AsyncPopupParams>(popupParams);
    if (asyncParams) PopupParams = asyncParams;
    else if (popupParams) PopupParams = std::make_shared<AsyncPopupParams>(*popupParams, -1);
    else PopupParams = std::make_shared<AsyncPopupParams>(ContentType, -1);
    Initialize(PopupParams);

    // The argument is null when the caller gave plain parameters or none, even though PopupParams
    // has been filled in by now.
    if (!CheckRequiredConditions(asyncParams.get())) {
        Close();
        return false;
    }
    _loadingOverlayParams.reset();
    if (PopupParams->ShowLoadingOverlay) {
        if (OverlayManager* overlays = Nav::Overlay()) {
            auto overlayParams =
                std::make_shared<OverlayParams>(PopupParams->LoadingOverlayContentType, false, false, false);
            // Remembered only when the manager accepts the overlay; this very object later proves
            // that the overlay shown is this view's own.
            if (overlays->Open(overlayParams)) _loadingOverlayParams = overlayParams;
        }
    }
    // For -1 the deadline is the largest tick value, so the timer never fires and runs until it is
    // stopped. For 5 it is now plus five seconds' worth of ticks.
    if (PopupParams->WaitTimeInSeconds == -1) _toBeClosedAt = std::numeric_limits<int64_t>::max();
    else
        _toBeClosedAt = engine::Time::UtcNowTicks() +
                        static_cast<int64_t>(PopupParams->WaitTimeInSeconds) * engine::kTicksPerSecond;

    // The routines hold an object reference instead of a bare pointer and look the view up on each
    // use, because it may be gone when they resume.
    engine::ObjectRef<AsyncPopupView> self(this);
    CoroutineController::StartCoroutine(WaitTimer(self).Named("AsyncPopupView", "WaitTimer"), WaitTimerKey(), false);
    CoroutineController::StartCoroutine(InitializeContent(), ContentKey(), false, [self](bool isStopped) {
        if (AsyncPopupView* view = self.Get()) view->OnContentInitialized(isStopped);
    });
    return true;
}

engine::Routine AsyncPopupView::WaitTimer(engine::ObjectRef<AsyncPopupView> self) {
    for (;;) {
        AsyncPopupView* view = self.Get();
        if (!view) co_return;
        // The deadline is checked once per kTimerInterval, so the popup can close up to about one
        // interval late.
        if (view->_toBeClosedAt < engine::Time::UtcNowTicks()) {
            view->_log.Info("Waiting timer has finished. Closing popup!");
            view->ClosePopup();
            co_return;
        }
        co_await engine::WaitForSecondsRealtime(kTimerInterval);
    }
}

void AsyncPopupView::OnContentInitialized(bool isStopped) {
    // A stopped routine means the loading was cancelled, so the popup must not open.
    if (isStopped) return;
    StopIfRegistered(WaitTimerKey());
    _contentInitialized = true;
    OverlayManager* overlays = Nav::Overlay();
    // The handler is added before Close, so the event is caught even if it is raised inside that
    // call. The token check prevents a second subscription.
    if (PopupParams->ShowLoadingOverlay && overlays && OwnLoadingOverlayShown()) {
        if (!_overlayClosedToken)
            _overlayClosedToken = overlays->Closed.Add([this](const std::string& type) { OnOverlayClosed(type); });
        overlays->Close();
        return;
    }
    // With no overlay of its own to wait for, the view goes straight on, passing the type that the
    // handler's filter expects.
    OnOverlayClosed(PopupParams->LoadingOverlayContentType);
}

// Closings of other overlay types are ignored. The handler removes itself before opening the
// popup, so later overlays do not open it again.
void AsyncPopupView::OnOverlayClosed(const std::string& contentType) {
    if (contentType != PopupParams->LoadingOverlayContentType) return;
    if (OverlayManager* overlays = Nav::Overlay(); overlays && _overlayClosedToken)
        overlays->Closed.Remove(_overlayClosedToken);
    _overlayClosedToken = {};
    _loadingOverlayParams.reset();
    if (!_contentInitialized) return;
    Open(std::static_pointer_cast<crayon::PopupParams>(PopupParams));
    // Hidden during the opening animation; OnOpened shows it again.
    SetCloseButtonVisibility(false);
    OpeningAnimation();
}

void AsyncPopupView::OnOpened() {
    PopupView::OnOpened();
    _popupOpened = true;
    SetCloseButtonVisibility(true);
}

// While content is loading, the routines and the overlay are cancelled first, so neither can act
// on a popup that is closing. The flag is cleared last because the check above depends on it.
void AsyncPopupView::ClosePopup() {
    if (!_contentInitialized) {
        StopRoutines();
        CloseOwnLoadingOverlay();
    }
    Close();
    _contentInitialized = false;
}

void AsyncPopupView::ClosePopupNow() {
    // Closed at once by the manager: the loading work and its overlay go with it as well.
    if (!_contentInitialized) {
        StopRoutines();
        CloseOwnLoadingOverlay();
    }
    PopupView::ClosePopupNow();
    _contentInitialized = false;
}

void AsyncPopupView::CloseButtonClicked() {
    // Clicks count only after OnOpened has run.
    if (!_popupOpened) return;
    PopupView::CloseButtonClicked();
}

void AsyncPopupView::StopRoutines() {
    StopIfRegistered(ContentKey());
    StopIfRegistered(WaitTimerKey());
}

bool AsyncPopupView::OwnLoadingOverlayShown() const {
    OverlayManager* overlays = Nav::Overlay();
    if (!overlays || !overlays->ActiveView()) return false;
    std::shared_ptr<const ContentParams> own = _loadingOverlayParams.lock();
    // Compares the parameter objects, not the types, so another caller's overlay of the same type
    // is not taken for this one.
    return own && overlays->ActiveParams() == own;
}

// The handler goes first, so closing the overlay does not lead back into OnOverlayClosed.
// Ownership is determined before the reset, since the check needs the stored parameters. Returns
// whether an overlay was closed.
bool AsyncPopupView::CloseOwnLoadingOverlay() {
    OverlayManager* overlays = Nav::Overlay();
    if (overlays && _overlayClosedToken) overlays->Closed.Remove(_overlayClosedToken);
    _overlayClosedToken = {};
    bool own = OwnLoadingOverlayShown();
    _loadingOverlayParams.reset();
    if (own) overlays->Close();
    return own;
}

void AsyncPopupView::OnDestroy() {
    // The controller runs the routines by key and the overlay event holds a handler with a bare
    // this, so both are released before the view goes away.
    StopRoutines();
    if (OverlayManager* overlays = Nav::Overlay(); overlays && _overlayClosedToken)
        overlays->Closed.Remove(_overlayClosedToken);
    _overlayClosedToken = {};
    PopupView::OnDestroy();
}

}  // namespace crayon
