/*
 * Opens and closes an overlay, with a scale tween when its params ask for one. Opening ends in
 * OnOpened and then the close button; closing hides that button first and ends in FinishClose.
 * Both directions share _animation, which is killed before a new tween starts, and the tween
 * callbacks hold an ObjectRef so that they do nothing once the view is gone.
 */
#include "src/navigation/models/overlay_view.h"

#include "engine/core/fields.h"

#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "src/navigation/nav.h"
#include "src/navigation/overlay_manager.h"

namespace crayon {

void OverlayView::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("CloseButton", CloseButton);
    visitor.VisitRefs("_closeButtonElements", _closeButtonElements);
}

void OverlayView::Open(OverlayParamsPtr overlayParams) {
    Initialize(std::move(overlayParams));
    InternalActivateContent();
}

void OverlayView::OpenOverlay(OverlayParamsPtr overlayParams) {
    // A closing tween left running would go on shrinking the reopened view and then call
    // FinishClose on it.
    KillAnimation();
    OverlayParams = overlayParams;
    // Passed as a copy, because Open moves its argument onward and the pointer is tested again
    // below.
    Open(overlayParams);
    SetCloseButtonVisibility(false);
    // An animated close leaves the view at kClosedScale, so the path without animation needs full
    // size restored here.
    GetTransform().SetLocalScale(engine::Vector3(1));
    if (!overlayParams || !overlayParams->AnimationEnabled) {
        OnOpened();
        SetCloseButtonVisibility(true);
        return;
    }
    GetTransform().SetLocalScale(engine::Vector3(kClosedScale));
    engine::ObjectRef<OverlayView> self(this);
    _animation = engine::TransformTweens::Scale(GetTransform(), engine::Vector3(1), kOpenDuration)
                     .SetEase(engine::Ease::OutBack)
                     .OnComplete([self] {
                         OverlayView* view = self.Get();
                         if (!view) return;
                         view->_animation = {};
                         view->OnOpened();
                         view->SetCloseButtonVisibility(true);
                     });
}

void OverlayView::Close() {
    SetCloseButtonVisibility(false);
    KillAnimation();
    bool animate = !_skipCloseAnimation && OverlayParams && OverlayParams->AnimationEnabled;
    if (!animate) {
        FinishClose();
        return;
    }
    engine::ObjectRef<OverlayView> self(this);
    _animation = engine::TransformTweens::Scale(GetTransform(), kClosedScale, kCloseDuration)
                     .SetEase(engine::Ease::InBack)
                     .OnComplete([self] {
                         if (OverlayView* view = self.Get()) {
                             view->_animation = {};
                             view->FinishClose();
                         }
                     });
}

void OverlayView::CloseWithoutAnimation() {
    // Close reads the flag before it returns, so it can be reset straight afterwards and later
    // closes animate again.
    _skipCloseAnimation = true;
    Close();
    _skipCloseAnimation = false;
}

void OverlayView::FinishClose() {
    ContentBase::Close();
    OnClosed();
}

void OverlayView::CloseButtonClicked() {
    engine::Button* button = CloseButton.Get();
    if (!button || !button->GetGameObject().ActiveSelf()) return;
    // Goes through the manager instead of calling Close on this view directly.
    if (OverlayManager* manager = Nav::Overlay()) manager->Close();
}

void OverlayView::SetCloseButtonVisibility(bool willBeOpened) {
    engine::Button* button = CloseButton.Get();
    if (!button) return;
    for (auto& element : _closeButtonElements)
        if (engine::GameObject* go = element.Get()) go->SetActive(willBeOpened);
    button->GetGameObject().SetActive(willBeOpened);
    if (willBeOpened) {
        // The token check keeps repeated calls from adding a second listener, which would run the
        // handler twice per click.
        if (!_closeClickToken) _closeClickToken = button->AddClickListener([this] { CloseButtonClicked(); });
    } else if (_closeClickToken) {
        button->RemoveClickListener(_closeClickToken);
        _closeClickToken = {};
    }
}

void OverlayView::KillAnimation() {
    if (_animation.IsActive()) _animation.Kill();
    _animation = {};
}

void OverlayView::OnDestroy() {
    KillAnimation();
    // The listener captures a bare `this`, so it must not outlive the view on a button that does.
    if (engine::Button* button = CloseButton.Get(); button && _closeClickToken) button->RemoveClickListener(_closeClickToken);
    _closeClickToken = {};
}

}  // namespace crayon
