#pragma once

#include <string>

#include "engine/core/object.h"
#include "src/kit/navigation/models/content_manager_base.h"
#include "src/kit/navigation/models/overlay_params.h"
#include "src/kit/navigation/models/overlay_view.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// Shows one overlay at a time, right away, above panels and popups.
class OverlayManager : public ContentManagerBase {
public:
    std::string_view TypeName() const override { return "OverlayManager"; }

    // The overlay that closed last; kept for callers.
    engine::ObjectRef<OverlayView> PreviousOverlayView;
    // Shares the base's component name.
    TalLog Log{"ContentManagerBase", DebugLevels::Info};

    OverlayView* ActiveOverlayView() const { return dynamic_cast<OverlayView*>(ActiveView()); }

    // Refused (null and an error) while an overlay is shown.
    OverlayView* Open(const std::string& contentType);
    // Opens at once; an overlay already shown is closed first, without its animation.
    virtual OverlayView* Open(OverlayParamsPtr overlayParams);
    void Close() override;
    void CloseButtonClicked();
    // Throws std::out_of_range for an unregistered type and std::bad_cast for a view that is
    // not an overlay.
    OverlayView* GetOverlayView(const std::string& contentType);

    void ContentClosed(bool isSuccess) override;
};

}  // namespace crayon
