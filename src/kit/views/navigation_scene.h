#pragma once

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "src/kit/views/demo_panels.h"

namespace crayon {

class AdsNotReadyOverlay;
class BlackenManager;
class ConsentOverlay;
class IDFAAuthorizationOverlay;
class LoadingOverlay;
class NoInternetOverlay;
class OverlayManager;
class PanelManager;
class PopupManager;
class UpdateRequiredPopup;

// The kit's template views as registered in the navigation scene.
struct CommonViews {
    LoadingOverlay* loadingOverlay = nullptr;
    NoInternetOverlay* noInternetOverlay = nullptr;
    AdsNotReadyOverlay* adsNotReadyOverlay = nullptr;
    UpdateRequiredPopup* updateRequiredPopup = nullptr;
    IDFAAuthorizationOverlay* idfaAuthorizationOverlay = nullptr;
    ConsentOverlay* consentOverlay = nullptr;
};

// What the navigation scene holds: one "Navigation" object with the three managers on their
// canvases (sorting orders 0, 10 and 20), the dimming background and the template views, and
// the demo panels: a main menu ("MainMenuPanel") whose buttons open each template view and a
// second panel to change to. Members are null when the asset lacks them.
struct NavigationScene {
    engine::GameObject* root = nullptr;
    engine::Canvas* panelCanvas = nullptr;
    engine::Canvas* popupCanvas = nullptr;
    engine::Canvas* overlayCanvas = nullptr;
    PanelManager* panels = nullptr;
    PopupManager* popups = nullptr;
    OverlayManager* overlays = nullptr;
    BlackenManager* blacken = nullptr;
    CommonViews views;
};

// The scene asset that holds the navigation (its views are templates under "scenes/Views").
inline constexpr std::string_view kNavigationScenePath = "scenes/Navigation";

// Instantiates the navigation scene asset into `scene` (the active scene) and wires the buttons'
// click listeners, which assets do not carry. Nothing is opened. A scene asset that cannot be
// loaded is an error in the log and gives an empty NavigationScene.
NavigationScene LoadNavigationScene(engine::Scene& scene, std::string_view path = kNavigationScenePath);

}  // namespace crayon
