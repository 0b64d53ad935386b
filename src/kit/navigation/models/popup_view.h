#pragma once

#include <any>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "src/kit/navigation/models/view_pop.h"
#include "engine/ui/button.h"
#include "src/kit/navigation/models/content_base.h"
#include "src/kit/navigation/models/popup_params.h"

namespace crayon {

// Base of every popup view: pops in with a scale animation, shows its close button only while
// fully open, and pops out again.
class PopupView : public ContentBase {
public:
    std::string_view TypeName() const override { return "PopupView"; }
    // Scene setup: "CloseButton" and "_closeButtonElements".
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float kOpenDuration = 0.3f;
    static constexpr float kCloseDuration = 0.2f;
    static constexpr float kClosedScale = 0.3f;

    engine::ObjectRef<engine::Button> CloseButton;
    std::vector<engine::ObjectRef<engine::GameObject>> _closeButtonElements;

    using ContentBase::Open;
    // Hides the close button and plays the closing animation; the view switches off and reports
    // its close when it ends.
    void Close() override;

    // Open, hide the close button, opening animation; true when the popup is shown.
    virtual bool OpenPopup(PopupParamsPtr popupParams);
    // Restore, hide the close button, opening animation.
    virtual bool RestorePopup(const std::any& info);
    // Switches on again with the parameters of the last opening.
    virtual void Restore(const std::any& info);
    virtual void Open(PopupParamsPtr popupParams);
    virtual void ClosePopup();
    // Switches off and reports the close at once, without animation.
    virtual void ClosePopupNow();
    virtual void CloseButtonClicked();
    virtual void OpeningAnimation();
    virtual void ClosingAnimation();

    void SetCloseButtonVisibility(bool willBeOpened);
    void CleanCloseCallback() { CloseCallback = nullptr; }

    void OnDestroy() override;

protected:
    // Stops the running opening or closing animation without its callbacks.
    void KillAnimation();

    ViewPop _pop;

private:
};

}  // namespace crayon
