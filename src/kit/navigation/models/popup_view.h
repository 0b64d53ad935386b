#pragma once

#include <any>
#include <vector>

#include "src/kit/navigation/models/popping_view.h"
#include "src/kit/navigation/models/popup_params.h"

namespace crayon {

// Base of every popup view: pops in with a scale animation, shows its close button only while
// fully open, and pops out again.
class PopupView : public PoppingView {
public:
    std::string_view TypeName() const override { return "PopupView"; }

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
    virtual void OpeningAnimation();
    virtual void ClosingAnimation();

    void CleanCloseCallback() { CloseCallback = nullptr; }

protected:
    void CloseThroughManager() override;
};

}  // namespace crayon
