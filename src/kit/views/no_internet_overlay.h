#pragma once

#include "engine/core/event.h"
#include "src/kit/navigation/models/overlay_view.h"

namespace crayon {

// "NoInternetOverlay": shown while the device is offline; closes itself when the connection
// returns, and at once when it is opened while the connection is up.
class NoInternetOverlay : public OverlayView {
public:
    std::string_view TypeName() const override { return "NoInternetOverlay"; }

    using OverlayView::Open;
    void Open(OverlayParamsPtr overlayParams) override;
    void Close() override;
    void OnInternetStatusChanged(bool hasConnection);

    void OnDestroy() override;

private:
    void Unsubscribe();

    engine::EventToken _statusToken;
};

}  // namespace crayon
