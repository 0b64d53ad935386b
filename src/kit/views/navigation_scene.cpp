/*
 * Builds the navigation from its asset and returns pointers into it. LoadNavigationScene registers
 * the component types, instantiates the template, takes the managers from the root's Nav and looks
 * the template views up in the managers' definitions. Click listeners come last, since wiring
 * needs the views that were found. The demo listeners ask Nav for the manager at the moment of the
 * tap and do nothing if there is none, so they hold no pointers that could go stale.
 */
#include "src/kit/views/navigation_scene.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "src/kit/navigation/blacken_manager.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/views/ad_content_types.h"
#include "src/kit/views/ads_not_ready_overlay.h"
#include "src/kit/views/consent_overlay.h"
#include "src/kit/views/idfa_authorization_overlay.h"
#include "src/kit/views/loading_overlay.h"
#include "src/kit/views/no_internet_overlay.h"
#include "src/kit/views/register_kit_components.h"
#include "src/kit/views/update_required_popup.h"

namespace crayon {

namespace {

// Looks a view up by content type and casts it to the class the caller expects. A null manager, an
// unregistered type, an empty reference and a view of another class all end in null, so callers
// need just one check.
template <class T>
T* ViewOf(ContentManagerBase* manager, const char* contentType) {
    if (!manager) return nullptr;
    auto* ref = manager->Definitions().Find(contentType);
    return ref ? dynamic_cast<T*>(ref->Get()) : nullptr;
}

// Adds a click listener to the button at `path` under `root`; a missing button is an error.
void OnClick(engine::Transform& root, const char* path, std::function<void()> action) {
    engine::Transform* at = root.Find(path);
    engine::Button* button = at ? at->GetGameObject().GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Debug::LogError("Navigation scene: no button \"" + root.GetGameObject().GetName() + "/" + path + "\"");
        return;
    }
    button->AddClickListener(std::move(action));
}

// A panel that is not registered is skipped silently, whereas a button missing from a panel that
// exists is logged by OnClick. The button names are child paths in the panel's template and must
// match it.
void WireDemoPanels(PanelManager& panels) {
    if (PanelView* menu = ViewOf<PanelView>(&panels, CommonContentTypes::MainMenuPanel)) {
        engine::Transform& m = menu->GetTransform();
        OnClick(m, "UpdateButton", [] {
            if (PopupManager* popups = Nav::Popup()) popups->Register(CommonContentTypes::UpdateRequiredPopup);
        });
        OnClick(m, "NoInternetButton", [] {
            if (OverlayManager* overlays = Nav::Overlay()) overlays->Open(CommonContentTypes::NoInternetOverlay);
        });
        OnClick(m, "AdsButton", [] {
            if (OverlayManager* overlays = Nav::Overlay()) overlays->Open(AdContentTypes::AdsNotReadyOverlay);
        });
        OnClick(m, "LoadingButton", [] {
            OverlayManager* overlays = Nav::Overlay();
            // If the overlay does not open, no timer is started, as there would be nothing for it
            // to close.
            if (!overlays || !overlays->Open(std::make_shared<LoadingOverlayParams>())) return;
            // Two seconds later the player may have closed the overlay or another may be active.
            // The manager is fetched again and the active type compared, because Close names no
            // view and could otherwise hit the wrong one.
            CoroutineController::DoAfterGivenTime(2, [] {
                if (OverlayManager* o = Nav::Overlay();
                    o && o->CompareActiveContentType(CommonContentTypes::LoadingOverlay))
                    o->Close();
            });
        });
        OnClick(m, "SettingsButton", [] {
            if (PanelManager* p = Nav::Panel()) p->ChangePanel(DemoContentTypes::SettingsPanel);
        });
    }
    if (PanelView* settings = ViewOf<PanelView>(&panels, DemoContentTypes::SettingsPanel)) {
        OnClick(settings->GetTransform(), "BackButton", [] {
            if (PanelManager* p = Nav::Panel()) p->ChangePanel(CommonContentTypes::MainMenuPanel);
        });
    }
}

// Looks on the manager's own object, so the asset must keep the canvas and its manager together.
engine::Canvas* CanvasOf(engine::Component* manager) {
    return manager ? manager->GetGameObject().GetComponent<engine::Canvas>() : nullptr;
}

}  // namespace

NavigationScene LoadNavigationScene(engine::Scene& scene, std::string_view path) {
    NavigationScene out;
    // Instantiate below is not told which scene to use, so a request for any scene but the active
    // one is refused before anything is created.
    if (&scene != &engine::Scene::Active()) {
        engine::Debug::LogError("Navigation scene: can only be loaded into the active scene");
        return out;
    }
    // Has to come before the template is loaded and instantiated, because assets refer to
    // components by their registered names.
    RegisterKitComponents();
    std::shared_ptr<const engine::Template> source = engine::Resources::LoadTemplate(path);
    if (!source) return out;  // the error names the file and the field
    out.root = engine::Instantiate(*source);
    if (!out.root) return out;
    // The instance takes the name of the template's root, whatever name Instantiate gave it.
    out.root->SetName(source->Root().name);

    // Without a Nav the function logs and carries on: the managers stay null, and so do the
    // canvases and views derived from them, but root is still returned. Callers must therefore
    // check the members they use, not root alone.
    if (Nav* nav = out.root->GetComponent<Nav>()) {
        out.panels = nav->PanelManager.Get();
        out.popups = nav->PopupManager.Get();
        out.overlays = nav->OverlayManager.Get();
    } else {
        engine::Debug::LogError("Navigation scene \"" + std::string(path) + "\": its root has no Nav component");
    }
    out.panelCanvas = CanvasOf(out.panels);
    out.popupCanvas = CanvasOf(out.popups);
    out.overlayCanvas = CanvasOf(out.overlays);
    out.blacken = out.root->GetComponentInChildren<BlackenManager>(true);

    out.views.updateRequiredPopup = ViewOf<UpdateRequiredPopup>(out.popups, CommonContentTypes::UpdateRequiredPopup);
    out.views.loadingOverlay = ViewOf<LoadingOverlay>(out.overlays, CommonContentTypes::LoadingOverlay);
    out.views.noInternetOverlay = ViewOf<NoInternetOverlay>(out.overlays, CommonContentTypes::NoInternetOverlay);
    out.views.adsNotReadyOverlay = ViewOf<AdsNotReadyOverlay>(out.overlays, AdContentTypes::AdsNotReadyOverlay);
    out.views.idfaAuthorizationOverlay =
        ViewOf<IDFAAuthorizationOverlay>(out.overlays, CommonContentTypes::IDFAAuthorizationOverlay);
    out.views.consentOverlay = ViewOf<ConsentOverlay>(out.overlays, ConsentOverlay::kContentType);

    if (UpdateRequiredPopup* popup = out.views.updateRequiredPopup) {
        // The listener keeps an ObjectRef instead of the raw pointer, so a tap after the popup is
        // destroyed finds null and does nothing.
        engine::ObjectRef<UpdateRequiredPopup> target(popup);
        OnClick(popup->GetTransform(), "OkButton", [target] {
            if (UpdateRequiredPopup* p = target.Get()) p->OnOkButtonClicked();
        });
    }
    if (out.panels) WireDemoPanels(*out.panels);
    return out;
}

}  // namespace crayon
