#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace crayon {

class PanelManager;
class PopupManager;
class OverlayManager;

// Scene component carrying editor references to the three managers; no operation reads them.
class VelNavigation : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "VelNavigation"; }
    void Fields(engine::FieldVisitor& visitor) override;

    engine::ObjectRef<crayon::PanelManager> PanelManager;
    engine::ObjectRef<crayon::PopupManager> PopupManager;
    engine::ObjectRef<crayon::OverlayManager> OverlayManager;
};

// The navigation facade: finds the scene's three managers for every caller (cached, and found
// again once the cached one is gone) and offers the reaction to the device's back key.
class Nav : public VelNavigation {
public:
    std::string_view TypeName() const override { return "Nav"; }
    static crayon::PanelManager* Panel();
    static crayon::PopupManager* Popup();
    static crayon::OverlayManager* Overlay();

    // Closes a popup that has a close button; on the main menu a second press within one
    // second quits, elsewhere the panel changes to the main menu.
    static void HandleEscapeButton();

    // Forgets the caches and the armed quit (tests).
    static void Reset();

private:
    static inline int64_t _lastQuitRequested = 0;  // UTC ticks
    static inline engine::ObjectRef<crayon::PopupManager> _popup;
    static inline engine::ObjectRef<crayon::PanelManager> _panel;
    static inline engine::ObjectRef<crayon::OverlayManager> _overlay;
};

}  // namespace crayon
