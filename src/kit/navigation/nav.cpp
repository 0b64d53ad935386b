/*
 * Gives callers the three navigation managers of the active scene and turns a back key press into
 * a popup close, a panel change or a quit request. The caches and the time of the last main menu
 * press are static, so they outlive a scene until Reset clears them.
 */
#include "src/kit/navigation/nav.h"

#include "engine/core/fields.h"

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"

namespace crayon {

void VelNavigation::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("PanelManager", PanelManager);
    visitor.Visit("PopupManager", PopupManager);
    visitor.Visit("OverlayManager", OverlayManager);
}

namespace {

template <class T>
T* Cached(engine::ObjectRef<T>& cache) {
    T* cached = cache.Get();
    // A manager already marked for destruction still resolves, so it is dropped and searched for
    // again. When the search finds nothing the cache stays empty and the next call searches anew.
    if (cached && !cached->IsDestroyRequested()) return cached;
    cache.Reset();
    if (!engine::Scene::HasActive()) return nullptr;
    T* found = engine::Scene::Active().FindObjectOfType<T>();
    cache.Reset(found);
    return found;
}

}  // namespace

crayon::PanelManager* Nav::Panel() { return Cached(_panel); }
crayon::PopupManager* Nav::Popup() { return Cached(_popup); }
crayon::OverlayManager* Nav::Overlay() { return Cached(_overlay); }

void Nav::HandleEscapeButton() {
    if (crayon::PopupManager* popups = Popup()) {
        PopupView* view = popups->ActivePopupView();
        if (view && view->CloseButton.Get()) popups->Close();
    }
    crayon::PanelManager* panels = Panel();
    if (!panels || !panels->ActiveView()) return;
    if (panels->ActiveView()->ContentType == CommonContentTypes::MainMenuPanel) {
        int64_t now = engine::Time::UtcNowTicks();
        constexpr int64_t kQuitWindowTicks = 1000 * 10000;  // 1000 ms
        // Zero means no press is armed. With a window of 10,000,000 ticks, a press 6,000,000 ticks
        // after the last one quits, while one 12,000,000 ticks later only arms the window again.
        if (_lastQuitRequested != 0 && now - _lastQuitRequested < kQuitWindowTicks) {
            if (engine::Application* app = engine::Application::Current()) app->RequestQuit();
            return;
        }
        _lastQuitRequested = now;
        return;
    }
    panels->ChangePanel(CommonContentTypes::MainMenuPanel);
}

void Nav::Reset() {
    _lastQuitRequested = 0;
    _popup.Reset();
    _panel.Reset();
    _overlay.Reset();
}

ENGINE_PROCESS_STATE_RESET(Nav, engine::ProcessState::kDefault) { Nav::Reset(); }

}  // namespace crayon
