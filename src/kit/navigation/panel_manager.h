#pragma once

#include <string>

#include "engine/core/object.h"
#include "src/kit/navigation/models/content_manager_base.h"
#include "src/kit/navigation/models/panel_params.h"
#include "src/kit/navigation/models/panel_view.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// Shows exactly one full-screen panel at a time. Open works on an idle manager; ChangePanel
// closes the shown panel at once and opens the next one physics step later.
class PanelManager : public ContentManagerBase {
public:
    std::string_view TypeName() const override { return "PanelManager"; }

    // The panel that closed last; kept for callers.
    engine::ObjectRef<PanelView> PreviousPanelView;
    TalLog Log{"PanelManager", DebugLevels::Info};

    ContentBase* ActivePanelView() const { return ActiveView(); }

    PanelView* Open(const std::string& contentType);
    // Null (and an error) while a panel is shown.
    virtual PanelView* Open(PanelParamsPtr panelParams);
    void ChangePanel(const std::string& contentType);
    void ChangePanel(PanelParamsPtr panelParams);
    void Close() override;
    // The registered view, open or not; throws std::invalid_argument for an unregistered type.
    PanelView* GetPanelView(const std::string& contentType);

    void ContentClosed(bool isSuccess) override;
};

}  // namespace crayon
