/*
 * Runs a popup from opening to reported close. Opening and restoring accept taps, switch the
 * content on and start the scale-up; the close button appears only when that animation arrives.
 * Closing refuses taps and hides the button before the scale-down starts, and both ways of closing
 * end in ContentBase::Close followed by OnClosed.
 */
#include "src/kit/navigation/models/popup_view.h"

#include "engine/core/transform.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/popup_manager.h"

namespace crayon {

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

void PopupView::Restore(const std::any& /*info*/) {
    // Undoes the refusal that an earlier Close left on the view; without it a popup shown again
    // would ignore its buttons.
    ViewPop::SetTapsAccepted(*this, true);
    InternalActivateContent();
}

void PopupView::Open(PopupParamsPtr popupParams) {
    Initialize(std::move(popupParams));
    ViewPop::SetTapsAccepted(*this, true);
    InternalActivateContent();
}

void PopupView::OpeningAnimation() {
    _pop.Play(*this, 1, kOpenDuration, engine::Ease::OutBack, [this] {
        OnOpened();
        SetCloseButtonVisibility(true);
    });
}

void PopupView::Close() {
    ViewPop::SetTapsAccepted(*this, false);
    SetCloseButtonVisibility(false);
    ClosingAnimation();
}

void PopupView::ClosingAnimation() {
    _pop.Play(*this, kClosedScale, kCloseDuration, engine::Ease::InBack, [this] {
        ContentBase::Close();
        OnClosed();
    });
}

void PopupView::ClosePopup() { Close(); }

void PopupView::ClosePopupNow() {
    // Comes first so that no running animation finishes later and reports OnClosed a second time.
    KillAnimation();
    ViewPop::SetTapsAccepted(*this, false);
    SetCloseButtonVisibility(false);
    ContentBase::Close();
    OnClosed();
}

void PopupView::CloseThroughManager() {
    if (PopupManager* manager = Nav::Popup()) manager->Close();
}

}  // namespace crayon
