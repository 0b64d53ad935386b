#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "src/kit/navigation/models/view_pop.h"
#include "engine/ui/button.h"
#include "src/kit/navigation/models/content_base.h"
#include "src/kit/navigation/models/overlay_params.h"

namespace crayon {

// Base of every overlay view: an optional scale animation in and out, and a close button shown
// only while the overlay is fully open.
class OverlayView : public ContentBase {
public:
    std::string_view TypeName() const override { return "OverlayView"; }
    // Scene setup: "CloseButton" and "_closeButtonElements".
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float kOpenDuration = 0.3f;
    static constexpr float kCloseDuration = 0.2f;
    static constexpr float kClosedScale = 0.3f;

    engine::ObjectRef<engine::Button> CloseButton;
    std::vector<engine::ObjectRef<engine::GameObject>> _closeButtonElements;
    // Parameters of the current or last opening.
    OverlayParamsPtr OverlayParams;

    using ContentBase::Open;
    // Hides the close button, then closes animated or at once per the parameters; the view
    // reports its close when it is switched off.
    void Close() override;
    virtual void Open(OverlayParamsPtr overlayParams);
    virtual void CloseButtonClicked();
    virtual void SetCloseButtonVisibility(bool willBeOpened);

    void OpenOverlay(OverlayParamsPtr overlayParams);
    // Views close themselves with this; the manager learns of it through the closed notification.
    void CloseOverlay() { Close(); }
    // The view's own close path, without its animation (the manager replacing it).
    void CloseWithoutAnimation();

    void OnDestroy() override;

protected:
    void KillAnimation();

    ViewPop _pop;

private:
    void FinishClose();

    bool _skipCloseAnimation = false;
};

}  // namespace crayon
