/*
 * Clears IsSuccess after the base open, and follows the base close directly with OnClosed.
 */
#include "src/game/screens/panels/loading_panel.h"

namespace crayon {

void LoadingPanel::Open(PanelParamsPtr panelParams) {
    PanelView::Open(std::move(panelParams));
    IsSuccess = false;
}

void LoadingPanel::Close() {
    ContentBase::Close();
    OnClosed();
}

}  // namespace crayon
