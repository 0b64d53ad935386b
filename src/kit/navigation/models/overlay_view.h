#pragma once

#include <vector>

#include "src/kit/navigation/models/overlay_params.h"
#include "src/kit/navigation/models/popping_view.h"

namespace crayon {

// Base of every overlay view: an optional scale animation in and out, and a close button shown
// only while the overlay is fully open.
class OverlayView : public PoppingView {
public:
    std::string_view TypeName() const override { return "OverlayView"; }

    // Parameters of the current or last opening.
    OverlayParamsPtr OverlayParams;

    using ContentBase::Open;
    // Hides the close button, then closes animated or at once per the parameters; the view
    // reports its close when it is switched off.
    void Close() override;
    virtual void Open(OverlayParamsPtr overlayParams);

    void OpenOverlay(OverlayParamsPtr overlayParams);
    // Views close themselves with this; the manager learns of it through the closed notification.
    void CloseOverlay() { Close(); }
    // The view's own close path, without its animation (the manager replacing it).
    void CloseWithoutAnimation();

protected:
    void CloseThroughManager() override;

private:
    void FinishClose();

    bool _skipCloseAnimation = false;
};

}  // namespace crayon
