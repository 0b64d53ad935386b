#pragma once

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "src/screens/templates/demo_panels.h"

namespace crayon {

class AdsNotReadyOverlay;
class BlackenManager;
class LoadingOverlay;
class NoInternetOverlay;
class OverlayManager;
class PanelManager;
class PopupManager;
class UpdateRequiredPopup;

struct CommonViews {
    LoadingOverlay* loadingOverlay = nullptr;
    NoInternetOverlay* noInternetOverlay = nullptr;
    AdsNotReadyOverlay* adsNotReadyOverlay = nullptr;
    UpdateRequiredPopup* updateRequiredPopup = nullptr;
};

// Builds the kit's template views, switched off, under the popup and overlay layers and
// registers each under its content type. Call before the managers wake (while the scene's
// activation is suspended) so that the managers index them.
CommonViews BuildCommonViews(engine::Canvas& popupLayer, engine::Canvas& overlayLayer, PopupManager& popups,
                             OverlayManager& overlays);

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

// The three managers on their canvases (sorting orders 0, 10 and 20 under one "Navigation"
// object), the dimming background and the template views; with demo panels, also a main-menu
// panel ("MainMenuPanel") whose buttons open each template view, and a second panel to change
// to. Nothing is opened.
NavigationScene BuildNavigationScene(engine::Scene& scene, bool withDemoPanels = true);

}  // namespace crayon
