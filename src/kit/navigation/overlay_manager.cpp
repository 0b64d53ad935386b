/*
 * Opens, replaces and closes overlays, one at a time and without a wait list. Open closes a shown
 * overlay without animation, lets the base's Initialize find the view and then hands it the
 * parameters. ContentClosed notes which overlay was last before the base deals with the close.
 */
#include "src/kit/navigation/overlay_manager.h"

#include <memory>
#include <stdexcept>

namespace crayon {

// Stricter than the overload it ends in: a shown overlay makes this one refuse, while the overload
// taking parameters replaces it.
OverlayView* OverlayManager::Open(const std::string& contentType) {
    if (ContentBase* active = ActiveView()) {
        Log.Error("Can NOT open " + contentType + " overlay because " + active->ContentType + " is ALREADY active!");
        return nullptr;
    }
    return Open(std::make_shared<OverlayParams>(contentType, false, true, true));
}

OverlayView* OverlayManager::Open(OverlayParamsPtr overlayParams) {
    if (overlayParams) Log.Debug("Opening Overlay: " + overlayParams->ContentType);
    // One overlay is visible and tracked at a time: the shown one goes first, as its close
    // would, but at once so that the two never overlap.
    if (ActiveView() && overlayParams && Definitions().ContainsKey(overlayParams->ContentType)) {
        // Reached only for a registered type, so a request that is null or unknown leaves the
        // shown overlay in place.
        ContentManagerBase::Close();
        if (OverlayView* shown = ActiveOverlayView()) {
            Log.Debug("Closing Overlay: " + shown->ContentType);
            shown->CloseWithoutAnimation();
        }
    }
    ContentBase* view = Initialize(overlayParams);
    if (!view) return nullptr;
    auto* overlay = dynamic_cast<OverlayView*>(view);
    if (overlay) overlay->OpenOverlay(std::move(overlayParams));
    return overlay;
}

void OverlayManager::Close() {
    ContentManagerBase::Close();
    if (OverlayView* view = ActiveOverlayView()) {
        Log.Debug("Closing Overlay: " + view->ContentType);
        view->Close();
    }
}

void OverlayManager::CloseButtonClicked() {
    OverlayView* view = ActiveOverlayView();
    if (!view) {
        Log.Error("ActivePopupView is NULL!");
        return;
    }
    view->CloseButtonClicked();
}

OverlayView* OverlayManager::GetOverlayView(const std::string& contentType) {
    const engine::ObjectRef<ContentBase>* ref = Definitions().Find(contentType);
    if (!ref) throw std::out_of_range("No overlay is registered under " + contentType);
    // A registered type whose view is gone gives null; only an unknown type or a view of another
    // class throws.
    ContentBase* view = ref->Get();
    if (!view) return nullptr;
    auto* overlay = dynamic_cast<OverlayView*>(view);
    if (!overlay) throw std::bad_cast();
    return overlay;
}

void OverlayManager::ContentClosed(bool isSuccess) {
    if (ContentBase* view = ActiveView()) {
        // Taken while ActiveView still gives the closing overlay, before the base handles the
        // close.
        PreviousOverlayView.Reset(dynamic_cast<OverlayView*>(view));
        Log.Debug("Overlay Closed: " + view->ContentType);
    }
    ContentManagerBase::ContentClosed(isSuccess);
}

}  // namespace crayon
