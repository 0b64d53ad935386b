/*
 * Opens and closes an overlay either at once or with a scale pop. Both ways of closing end in
 * FinishClose, which switches the object off and reports the close. The close button goes through
 * the overlay manager instead of closing the view directly.
 */
#include "src/kit/navigation/models/overlay_view.h"

#include "engine/core/transform.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"

namespace crayon {

void OverlayView::Open(OverlayParamsPtr overlayParams) {
    Initialize(std::move(overlayParams));
    InternalActivateContent();
}

void OverlayView::OpenOverlay(OverlayParamsPtr overlayParams) {
    // A closing pop still running would otherwise finish later and switch off the overlay just
    // reopened.
    KillAnimation();
    OverlayParams = overlayParams;
    ViewPop::SetTapsAccepted(*this, true);
    Open(overlayParams);
    // A view may close itself while it opens (a notice whose reason is already gone).
    if (!GetGameObject().ActiveSelf()) return;
    SetCloseButtonVisibility(false);
    GetTransform().SetLocalScale(engine::Vector3(1));
    if (!overlayParams || !overlayParams->AnimationEnabled) {
        OnOpened();
        SetCloseButtonVisibility(true);
        return;
    }
    GetTransform().SetLocalScale(engine::Vector3(kClosedScale));
    _pop.Play(*this, 1, kOpenDuration, engine::Ease::OutBack, [this] {
        OnOpened();
        SetCloseButtonVisibility(true);
    });
}

void OverlayView::Close() {
    ViewPop::SetTapsAccepted(*this, false);
    SetCloseButtonVisibility(false);
    KillAnimation();
    bool animate = !_skipCloseAnimation && OverlayParams && OverlayParams->AnimationEnabled;
    if (!animate) {
        FinishClose();
        return;
    }
    _pop.Play(*this, kClosedScale, kCloseDuration, engine::Ease::InBack, [this] { FinishClose(); });
}

void OverlayView::CloseWithoutAnimation() {
    // Close reads the flag before it returns, so lowering it right afterwards limits it to this
    // call.
    _skipCloseAnimation = true;
    Close();
    _skipCloseAnimation = false;
}

void OverlayView::FinishClose() {
    // Switched off before reporting, so a close handler that reopens the overlay is not undone.
    ContentBase::Close();
    OnClosed();
}

void OverlayView::CloseThroughManager() {
    if (OverlayManager* manager = Nav::Overlay()) manager->Close();
}

}  // namespace crayon
