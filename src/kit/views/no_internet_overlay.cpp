#include "src/kit/views/no_internet_overlay.h"

#include "src/kit/utils/connectivity/internet_connection_controller.h"

namespace crayon {

void NoInternetOverlay::Open(OverlayParamsPtr overlayParams) {
    OverlayView::Open(std::move(overlayParams));
    if (!_statusToken)
        _statusToken = InternetConnectionController::StatusChanged.Add(
            [this](bool hasConnection) { OnInternetStatusChanged(hasConnection); });
    // The watch only reports changes: opened while the connection is up, the notice would wait
    // for a loss and a return that may never come. Nothing is shown, so nothing is animated.
    if (InternetConnectionController::HasConnection()) CloseWithoutAnimation();
}

void NoInternetOverlay::Close() {
    OverlayView::Close();
    Unsubscribe();
}

void NoInternetOverlay::OnInternetStatusChanged(bool hasConnection) {
    if (hasConnection) CloseOverlay();
}

void NoInternetOverlay::Unsubscribe() {
    if (_statusToken) InternetConnectionController::StatusChanged.Remove(_statusToken);
    _statusToken = {};
}

void NoInternetOverlay::OnDestroy() {
    Unsubscribe();
    OverlayView::OnDestroy();
}

}  // namespace crayon
