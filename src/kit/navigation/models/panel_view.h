#pragma once

#include "src/kit/navigation/models/content_base.h"
#include "src/kit/navigation/models/panel_params.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// Base of every panel view. Opening makes the panel visible and raises Opening; a panel calls
// OnOpened itself when its own opening is complete.
class PanelView : public ContentBase {
public:
    std::string_view TypeName() const override { return "PanelView"; }

    TalLog Log{"PanelView", DebugLevels::Info};

    using ContentBase::Open;
    // Initialize, then switch on.
    virtual void Open(PanelParamsPtr panelParams);

    // Stores the parameters, then Open(panelParams).
    void OpenPanel(PanelParamsPtr panelParams);
    // Close, then OnClosed.
    void ClosePanel();
    const PanelParamsPtr& Parameters() const { return _panelParams; }
    PanelParamsPtr GetParameters() const { return _panelParams ? _panelParams->CreateShallowCopy() : nullptr; }

protected:
    PanelParamsPtr _panelParams;
};

}  // namespace crayon
