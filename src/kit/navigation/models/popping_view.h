#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "src/kit/navigation/models/content_base.h"
#include "src/kit/navigation/models/view_pop.h"

namespace crayon {

// What popup and overlay views share: the timing of their scale pop in and out, and a close
// button (with its companion elements) shown, and listened to, only while fully open, that
// closes the view through its manager.
class PoppingView : public ContentBase {
public:
    // Scene setup: "CloseButton" and "_closeButtonElements".
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float kOpenDuration = 0.3f;
    static constexpr float kCloseDuration = 0.2f;
    static constexpr float kClosedScale = 0.3f;

    engine::ObjectRef<engine::Button> CloseButton;
    std::vector<engine::ObjectRef<engine::GameObject>> _closeButtonElements;

    // While the close button shows, asks the view's manager to close the view.
    virtual void CloseButtonClicked();
    virtual void SetCloseButtonVisibility(bool willBeOpened);

    void OnDestroy() override;

protected:
    // The manager's close of this kind of view (the top popup, the overlay).
    virtual void CloseThroughManager() = 0;
    // Stops the running opening or closing animation without its callbacks.
    void KillAnimation() { _pop.Kill(); }

    ViewPop _pop;
};

}  // namespace crayon
