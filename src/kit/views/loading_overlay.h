#pragma once

#include "src/kit/navigation/models/overlay_view.h"

namespace crayon {

// "LoadingOverlay": shown while something loads (asynchronous popups open it).
class LoadingOverlay : public OverlayView {
public:
    std::string_view TypeName() const override { return "LoadingOverlay"; }
};

}  // namespace crayon
