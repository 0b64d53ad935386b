#pragma once

#include "engine/core/event.h"

namespace crayon {

// A panel that plays animations after it opens; the popup manager waits for them before it
// shows a popup.
class IPanelAnimationsHandler {
public:
    virtual ~IPanelAnimationsHandler() = default;
    // Raised once the animations are over; the argument says whether they were skipped.
    virtual engine::Event<bool>& AllAnimationsFinished() = 0;
    virtual bool IsAnimationsFinished() const = 0;
};

}  // namespace crayon
