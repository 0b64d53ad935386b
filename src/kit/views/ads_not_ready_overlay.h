#pragma once

#include "src/kit/navigation/models/overlay_view.h"

namespace crayon {

// "AdsNotReadyOverlay": tells the player that no ad can be shown right now.
class AdsNotReadyOverlay : public OverlayView {
public:
    std::string_view TypeName() const override { return "AdsNotReadyOverlay"; }
};

}  // namespace crayon
