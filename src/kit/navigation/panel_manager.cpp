/*
 * Shows one panel at a time and switches between them. Open refuses while a panel is active, so
 * ChangePanel passes the opening to CloseAndDo as a follow-up to the close. Closing is immediate
 * here: the manager closes the view and reports OnClosed itself.
 */
#include "src/kit/navigation/panel_manager.h"

#include <memory>
#include <stdexcept>

namespace crayon {

PanelView* PanelManager::Open(const std::string& contentType) {
    return Open(std::make_shared<PanelParams>(contentType));
}

PanelView* PanelManager::Open(PanelParamsPtr panelParams) {
    if (ContentBase* active = ActiveView()) {
        Log.Error(active->ContentType + " is ALREADY opened. Close it or use ChangePanel");
        return nullptr;
    }
    if (panelParams) Log.Debug("Opening Panel: " + panelParams->ContentType);
    ContentBase* view = Initialize(panelParams);
    if (!view) return nullptr;
    auto* panel = dynamic_cast<PanelView*>(view);
    if (panel) panel->OpenPanel(std::move(panelParams));
    else view->Open(std::move(panelParams));
    return panel;
}

void PanelManager::ChangePanel(const std::string& contentType) {
    ChangePanel(std::make_shared<PanelParams>(contentType));
}

void PanelManager::ChangePanel(PanelParamsPtr panelParams) {
    if (!panelParams) {
        Open(std::move(panelParams));  // logs the missing parameters
        return;
    }
    // Changing to the panel already shown does nothing, so it is neither closed nor opened again
    // with the new parameters.
    if (ContentBase* active = ActiveView(); active && active->ContentType == panelParams->ContentType) return;
    Log.Debug("Changing Panel To: " + panelParams->ContentType);
    // The follow-up may run after the manager is gone, so it holds a reference it can test instead
    // of `this`. The parameters stay alive through the captured shared pointer.
    engine::ObjectRef<PanelManager> self(this);
    CloseAndDo([self, panelParams] {
        if (PanelManager* manager = self.Get()) manager->Open(panelParams);
    });
}

void PanelManager::Close() {
    ContentManagerBase::Close();
    ContentBase* view = ActiveView();
    if (!view) return;
    Log.Debug("Closing Panel: " + view->ContentType);
    view->Close();
    view->OnClosed();
}

PanelView* PanelManager::GetPanelView(const std::string& contentType) {
    const engine::ObjectRef<ContentBase>* ref = Definitions().Find(contentType);
    if (!ref) throw std::invalid_argument("Content type " + contentType + " is not defined as a panel!");
    // Null both when the registered view is gone and when it is not a PanelView; only an
    // unregistered type throws.
    return dynamic_cast<PanelView*>(ref->Get());
}

void PanelManager::ContentClosed(bool isSuccess) {
    if (ContentBase* view = ActiveView()) {
        PreviousPanelView.Reset(dynamic_cast<PanelView*>(view));
        Log.Debug("Panel Closed: " + view->ContentType);
    }
    ContentManagerBase::ContentClosed(isSuccess);
}

}  // namespace crayon
