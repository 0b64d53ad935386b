#pragma once

#include "src/kit/navigation/models/panel_view.h"

namespace crayon {

// The demo panels of the navigation scene: a main menu whose buttons open each template view,
// and a second panel to change to. Two classes so that the type index holds both.
class DemoPanel : public PanelView {
public:
    std::string_view TypeName() const override { return "DemoPanel"; }
};
class DemoSettingsPanel : public PanelView {
public:
    std::string_view TypeName() const override { return "DemoSettingsPanel"; }
};

// The demo panels' content types.
struct DemoContentTypes {
    static constexpr const char* SettingsPanel = "DemoSettingsPanel";
};

}  // namespace crayon
