/*
 * Opens and closes panels without animation, so ClosePanel hides the panel and reports the close
 * within one call.
 */
#include "src/kit/navigation/models/panel_view.h"

namespace crayon {

void PanelView::Open(PanelParamsPtr panelParams) {
    Initialize(std::move(panelParams));
    InternalActivateContent();
}

void PanelView::OpenPanel(PanelParamsPtr panelParams) {
    _panelParams = panelParams;
    Open(std::move(panelParams));
}

void PanelView::ClosePanel() {
    Close();
    OnClosed();
}

}  // namespace crayon
