/*
 * Ties the close button to the view's closing: showing it passes on a click handler, which reaches
 * CloseThroughManager only while the button's object is active.
 */
#include "src/kit/navigation/models/popping_view.h"

#include "engine/core/fields.h"

namespace crayon {

void PoppingView::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("CloseButton", CloseButton);
    visitor.VisitRefs("_closeButtonElements", _closeButtonElements);
}

void PoppingView::CloseButtonClicked() {
    engine::Button* button = CloseButton.Get();
    // With a missing or hidden button, a direct call does nothing.
    if (!button || !button->GetGameObject().ActiveSelf()) return;
    CloseThroughManager();
}

void PoppingView::SetCloseButtonVisibility(bool willBeOpened) {
    _pop.SetCloseButtonShown(CloseButton.Get(), _closeButtonElements, willBeOpened, [this] { CloseButtonClicked(); });
}

void PoppingView::OnDestroy() { _pop.Release(CloseButton.Get()); }

}  // namespace crayon
