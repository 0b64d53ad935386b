/*
 * Runs a popup through opening, restoring and closing, with a scale tween each way. Opening and
 * restoring differ only in how the content is filled; both hide the close button until the tween
 * has finished and OnOpened has run. Close waits for the shrinking tween before it ends the
 * content, while ClosePopupNow does so at once. All paths share the one _animation handle.
 */
#include "src/navigation/models/popup_view.h"

#include "engine/core/fields.h"

#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "src/navigation/nav.h"
#include "src/navigation/popup_manager.h"

namespace crayon {

void PopupView::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("CloseButton", CloseButton);
    visitor.VisitRefs("_closeButtonElements", _closeButtonElements);
}

bool PopupView::OpenPopup(PopupParamsPtr popupParams) {
    Open(std::move(popupParams));
    SetCloseButtonVisibility(false);
    OpeningAnimation();
    return true;
}

bool PopupView::RestorePopup(const std::any& info) {
    Restore(info);
    SetCloseButtonVisibility(false);
    OpeningAnimation();
    return true;
}

// The saved info is ignored here and the content is just activated; a view that needs the info has
// to override this.
void PopupView::Restore(const std::any& /*info*/) { InternalActivateContent(); }

void PopupView::Open(PopupParamsPtr popupParams) {
    Initialize(std::move(popupParams));
    InternalActivateContent();
}

// Sets no starting scale: the tween grows from whatever scale the view has, such as kClosedScale
// after an animated close.
void PopupView::OpeningAnimation() {
    KillAnimation();
    engine::ObjectRef<PopupView> self(this);
    _animation = engine::TransformTweens::Scale(GetTransform(), engine::Vector3(1), kOpenDuration)
                     .SetEase(engine::Ease::OutBack)
                     .OnComplete([self] {
                         PopupView* view = self.Get();
                         if (!view) return;
                         view->_animation = {};
                         view->OnOpened();
                         view->SetCloseButtonVisibility(true);
                     });
}

void PopupView::Close() {
    SetCloseButtonVisibility(false);
    ClosingAnimation();
}

void PopupView::ClosingAnimation() {
    KillAnimation();
    engine::ObjectRef<PopupView> self(this);
    _animation = engine::TransformTweens::Scale(GetTransform(), kClosedScale, kCloseDuration)
                     .SetEase(engine::Ease::InBack)
                     .OnComplete([self] {
                         PopupView* view = self.Get();
                         if (!view) return;
                         view->_animation = {};
                         // Named with its class because a plain Close() would start the closing
                         // animation again. The content is closed before OnClosed runs.
                         view->ContentBase::Close();
                         view->OnClosed();
                     });
}

void PopupView::ClosePopup() { Close(); }

void PopupView::ClosePopupNow() {
    // Comes first, since a tween left running could still call OnOpened on the closed popup, or
    // OnClosed a second time.
    KillAnimation();
    SetCloseButtonVisibility(false);
    ContentBase::Close();
    OnClosed();
}

void PopupView::SetCloseButtonVisibility(bool willBeOpened) {
    engine::Button* button = CloseButton.Get();
    if (!button) return;
    for (auto& element : _closeButtonElements)
        if (engine::GameObject* go = element.Get()) go->SetActive(willBeOpened);
    button->GetGameObject().SetActive(willBeOpened);
    if (willBeOpened) {
        if (!_closeClickToken) _closeClickToken = button->AddClickListener([this] { CloseButtonClicked(); });
    } else if (_closeClickToken) {
        // Clearing the token after removal lets the next opening add the listener again.
        button->RemoveClickListener(_closeClickToken);
        _closeClickToken = {};
    }
}

void PopupView::CloseButtonClicked() {
    engine::Button* button = CloseButton.Get();
    if (!button || !button->GetGameObject().ActiveSelf()) return;
    if (PopupManager* manager = Nav::Popup()) manager->Close();
}

void PopupView::KillAnimation() {
    if (_animation.IsActive()) _animation.Kill();
    _animation = {};
}

void PopupView::OnDestroy() {
    KillAnimation();
    // The listener captures a bare `this`, so it is taken off before the view goes.
    if (engine::Button* button = CloseButton.Get(); button && _closeClickToken) button->RemoveClickListener(_closeClickToken);
    _closeClickToken = {};
}

}  // namespace crayon
