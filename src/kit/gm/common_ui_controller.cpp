#include "src/kit/gm/common_ui_controller.h"

#include <memory>

#include "src/kit/gm/idfa_authorization_overlay_params.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_idfa_controller.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/models/navigation_type.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/popup_manager.h"

namespace crayon {

void CommonUiController::Initialize() {
    if (s_initialized) return;
    s_initialized = true;
    s_updateRequiredToken = TalGmControllerBase::UpdateRequired.Add(&CommonUiController::OnUpdateRequired);
    s_customUiToken = TalGmIDFAController::IDFACustomUiAuthorizationInitiated.Add(
        &CommonUiController::OnIDFACustomUiAuthorizationInitiated);
}

void CommonUiController::OnUpdateRequired() {
    if (PopupManager* popups = Nav::Popup())
        popups->Register(CommonContentTypes::UpdateRequiredPopup, NavigationType::Stack);
}

void CommonUiController::OnIDFACustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial) {
    s_openedAtStart = openedAtStart;
    s_isInitial = isInitial;
    OverlayManager* overlays = Nav::Overlay();
    if (!overlays) return;
    if (!overlays->ActiveOverlayView()) {
        OpenOverlay();
        return;
    }
    // One wait at a time: a second request while waiting only updates the remembered values.
    if (s_overlayClosedToken && s_waitedOverlays.Get() == overlays) return;
    StopWaitingForOverlay();
    s_waitedOverlays.Reset(overlays);
    s_overlayClosedToken = overlays->Closed.Add(&CommonUiController::OverlayOnClosed);
}

void CommonUiController::OverlayOnClosed(const std::string& /*contentType*/) {
    StopWaitingForOverlay();
    OpenOverlay();
}

void CommonUiController::OpenOverlay() {
    if (OverlayManager* overlays = Nav::Overlay())
        overlays->Open(std::make_shared<IDFAAuthorizationOverlayParams>(s_openedAtStart, s_isInitial));
}

void CommonUiController::StopWaitingForOverlay() {
    if (OverlayManager* overlays = s_waitedOverlays.Get(); overlays && s_overlayClosedToken)
        overlays->Closed.Remove(s_overlayClosedToken);
    s_overlayClosedToken = {};
    s_waitedOverlays.Reset();
}

void CommonUiController::ResetForTests() {
    StopWaitingForOverlay();
    TalGmControllerBase::UpdateRequired.Remove(s_updateRequiredToken);
    TalGmIDFAController::IDFACustomUiAuthorizationInitiated.Remove(s_customUiToken);
    s_updateRequiredToken = s_customUiToken = {};
    s_initialized = false;
    s_openedAtStart = s_isInitial = false;
}

}  // namespace crayon
