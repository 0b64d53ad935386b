#pragma once

#include <string_view>

#include "src/kit/navigation/models/panel_view.h"

namespace crayon {

// Shown from the start of the game until the client is ready and the first level is loaded.
class LoadingPanel : public PanelView {
public:
    std::string_view TypeName() const override { return "LoadingPanel"; }
    void Open(PanelParamsPtr panelParams) override;
    void Close() override;
};

}  // namespace crayon
