/*
 * Builds the navigation scene in code: three canvases with their managers, the dimming background
 * and the template views, laid out from TemplateUi pieces at fixed positions and sizes.
 * BuildNavigationScene drives the work. With activation suspended it adds the managers, connects
 * them to Nav, has the views built and, if asked, the demo panels, and it resumes activation last.
 * Each view is made switched off and then registered with its manager under a content type. The
 * demo buttons look the managers up through Nav when clicked.
 */
#include "src/screens/templates/common_views.h"

#include <cmath>
#include <memory>

#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "src/navigation/blacken_manager.h"
#include "src/navigation/models/common_content_types.h"
#include "src/navigation/models/panel_view.h"
#include "src/navigation/nav.h"
#include "src/navigation/overlay_manager.h"
#include "src/navigation/panel_manager.h"
#include "src/navigation/popup_manager.h"
#include "src/screens/templates/ad_content_types.h"
#include "src/screens/templates/ads_not_ready_overlay.h"
#include "src/screens/templates/demo_panels.h"
#include "src/screens/templates/loading_overlay.h"
#include "src/screens/templates/loading_spinner.h"
#include "src/screens/templates/no_internet_overlay.h"
#include "src/screens/templates/tal_button.h"
#include "src/screens/templates/template_ui.h"
#include "src/screens/templates/update_required_popup.h"
#include "src/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {

using engine::Vector2;
namespace Ui = TemplateUi;

// The view object: full-screen, switched off, drawn in its layer.
template <class T>
T& ViewObject(engine::Transform& layer, const char* name) {
    engine::GameObject& go = Ui::Stretched(layer, name);
    // Switched off before the view component is added, so the view is not active while its builder
    // is still filling in children and references.
    go.SetActive(false);
    return go.AddComponent<T>();
}

LoadingOverlay& BuildLoadingOverlay(engine::Transform& layer) {
    LoadingOverlay& view = ViewObject<LoadingOverlay>(layer, "LoadingOverlay");
    engine::Transform& root = view.GetTransform();
    Ui::Card(root, "Card", {0, 0}, {440, 420}, Ui::kCard);
    engine::GameObject& spinner = Ui::Element(root, "Spinner", {0, 50}, {150, 150});
    spinner.AddComponent<LoadingSpinner>();
    // A ring of dots fading along its turn.
    constexpr int kDots = 10;
    for (int i = 0; i < kDots; ++i) {
        // Each product starts with a floating-point factor, so dividing by kDots does not
        // truncate: 10.f * 3 / 10 gives 3, while 3 / 10 alone would give 0. Dot 0 sits at (62, 0)
        // with size 18 and alpha 0.2; dot 5 is opposite at (-62, 0) with size 23 and alpha 0.6;
        // dot 9 reaches size 27 and alpha 0.92.
        float angle = engine::Mathf::PI * 2 * i / kDots;
        float size = 18 + 10.f * i / kDots;
        // The dots are children of the spinner object, so turning that object turns the whole ring
        // while the card and the title stay still.
        Ui::Shape(spinner.GetTransform(), "Dot", engine::SpriteShape::Circle,
                  {62 * std::cos(angle), 62 * std::sin(angle)}, {size, size},
                  Ui::kAccent.WithAlpha(0.2f + 0.8f * i / kDots))
            .SetRaycastTarget(false);
    }
    Ui::Label(root, "Title", "Loading...", {0, -115}, {400, 70}, 44, Ui::kInk, true);
    return view;
}

// The view gets no button, so closing it is left to code, which is also what the message tells the
// player.
NoInternetOverlay& BuildNoInternetOverlay(engine::Transform& layer) {
    NoInternetOverlay& view = ViewObject<NoInternetOverlay>(layer, "NoInternetOverlay");
    engine::Transform& root = view.GetTransform();
    Ui::Card(root, "Card", {0, 0}, {880, 900});
    // Pieces are added from back to front: the card, the faint disc, then the icon on it. The
    // status box below likewise comes before its text.
    Ui::Shape(root, "IconDisc", engine::SpriteShape::Circle, {0, 230}, {260, 260},
              Ui::kDanger.WithAlpha(0.12f));
    Ui::Shape(root, "Icon", engine::SpriteShape::Wifi, {0, 240}, {170, 170}, Ui::kDanger);
    Ui::Label(root, "Title", "No Internet Connection", {0, 20}, {800, 90}, 58, Ui::kInk, true);
    Ui::Label(root, "Message",
              "Please check your Wi-Fi or mobile data.\nThis screen closes by itself as soon as you are back "
              "online.",
              {0, -110}, {760, 170}, 38, Ui::kMutedInk);
    Ui::Shape(root, "Status", engine::SpriteShape::RoundedRect, {0, -300}, {520, 90},
              Ui::kDanger.WithAlpha(0.1f));
    Ui::Label(root, "StatusText", "Waiting for connection...", {0, -300}, {500, 80}, 34, Ui::kDanger, true);
    return view;
}

AdsNotReadyOverlay& BuildAdsNotReadyOverlay(engine::Transform& layer) {
    AdsNotReadyOverlay& view = ViewObject<AdsNotReadyOverlay>(layer, "AdsNotReadyOverlay");
    engine::Transform& root = view.GetTransform();
    Ui::Card(root, "Card", {0, 0}, {860, 760});
    Ui::Shape(root, "IconDisc", engine::SpriteShape::Circle, {0, 190}, {220, 220}, Ui::kBlue.WithAlpha(0.12f));
    Ui::Shape(root, "Icon", engine::SpriteShape::Arrow, {10, 190}, {110, 110}, Ui::kBlue);
    Ui::Label(root, "Title", "Video Not Ready", {0, 10}, {780, 90}, 58, Ui::kInk, true);
    Ui::Label(root, "Message", "There is no video to watch right now.\nPlease try again in a moment.", {0, -100},
              {760, 130}, 38, Ui::kMutedInk);
    TalButton& ok = Ui::Button(root, "OkButton", "OK", {0, -260}, {480, 130}, Ui::kBlue, nullptr);
    // The button was made without a click handler; the view receives it as CloseButton, so without
    // this line a press would have nothing attached to it here.
    view.CloseButton.Reset(&ok);
    return view;
}

UpdateRequiredPopup& BuildUpdateRequiredPopup(engine::Transform& layer) {
    UpdateRequiredPopup& view = ViewObject<UpdateRequiredPopup>(layer, "UpdateRequiredPopup");
    engine::Transform& root = view.GetTransform();
    // Grows from the closed scale at its first opening too.
    root.SetLocalScale(engine::Vector3(PopupView::kClosedScale));
    Ui::Card(root, "Card", {0, 0}, {880, 880});
    // The ribbon lies flush with the top of the card: the card is 880 high around 0, so it ends at
    // 440, and the ribbon is 220 high around 330, so it spans 220 to 440. Changing the card's size
    // means moving the ribbon too.
    Ui::Shape(root, "Ribbon", engine::SpriteShape::RoundedRect, {0, 330}, {880, 220}, Ui::kAccent);
    Ui::Shape(root, "IconDisc", engine::SpriteShape::Circle, {0, 330}, {170, 170}, engine::Color::White());
    Ui::Shape(root, "Icon", engine::SpriteShape::Star, {0, 332}, {110, 110}, Ui::kAccent);
    Ui::Label(root, "Title", "Update Required", {0, 140}, {800, 90}, 60, Ui::kInk, true);
    Ui::Label(root, "Message",
              "A new version of the game is available.\nPlease update to keep playing with the latest levels "
              "and fixes.",
              {0, -30}, {780, 200}, 38, Ui::kMutedInk);
    UpdateRequiredPopup* popup = &view;
    // The handler keeps a raw pointer to the popup; the button is a child of the popup's own
    // object, so the two go together.
    Ui::Button(root, "OkButton", "UPDATE", {0, -290}, {560, 140}, Ui::kAccent, [popup] { popup->OnOkButtonClicked(); });
    return view;
}

// The common frame of both demo panels: a full-screen background and a coloured header with the
// title. The caller adds the rest and registers the panel.
template <class T>
T& DemoPanelObject(engine::Transform& layer, const char* name, const char* title, engine::Color top) {
    T& view = ViewObject<T>(layer, name);
    engine::Transform& root = view.GetTransform();
    Ui::Stretched(root, "Background").AddComponent<engine::Image>().SetColor(engine::Color::FromRgba8(250, 244, 232));
    // Anchored to the top edge: the centre lies 170 below it and the height is 340, so the header
    // starts exactly at the top of the screen.
    engine::GameObject& header = Ui::Element(root, "Header", {0, -170}, {1080, 340}, {0.5f, 1});
    header.AddComponent<engine::Image>().SetColor(top);
    Ui::Label(header.GetTransform(), "Title", title, {0, -10}, {1000, 140}, 84, engine::Color::White(), true);
    return view;
}

void BuildDemoPanels(engine::Transform& layer, PanelManager& panels) {
    DemoPanel& menu = DemoPanelObject<DemoPanel>(layer, "MainMenuPanel", "Crayon Runner", Ui::kAccent);
    engine::Transform& m = menu.GetTransform();
    Ui::Label(m, "Subtitle", "Screens of the kit", {0, 560}, {900, 80}, 44, Ui::kMutedInk);
    float y = 320;
    // Each call places one button and moves y down by 200, so the order of the calls is the order
    // on screen: 320, 120, -80, -280, -480. Buttons are 150 high, which leaves gaps of 50. The
    // helper captures m and y by reference and is used only within this function; the click
    // handlers live on after it, so they capture nothing.
    auto add = [&](const char* name, const char* caption, engine::Color color, std::function<void()> click) {
        Ui::Button(m, name, caption, {0, y}, {720, 150}, color, std::move(click));
        y -= 200;
    };
    add("UpdateButton", "Update popup", Ui::kAccent, [] {
        // The popup is handed to its manager with Register, while the overlay buttons below call
        // Open. A null manager makes the click do nothing.
        if (PopupManager* popups = Nav::Popup()) popups->Register(CommonContentTypes::UpdateRequiredPopup);
    });
    add("NoInternetButton", "No internet", Ui::kDanger, [] {
        if (OverlayManager* overlays = Nav::Overlay()) overlays->Open(CommonContentTypes::NoInternetOverlay);
    });
    add("AdsButton", "Ads not ready", Ui::kBlue, [] {
        if (OverlayManager* overlays = Nav::Overlay()) overlays->Open(AdContentTypes::AdsNotReadyOverlay);
    });
    add("LoadingButton", "Loading (2 s)", Ui::kInk, [] {
        OverlayManager* overlays = Nav::Overlay();
        // If the overlay does not open, no timer is started, so there is nothing to close later.
        if (!overlays || !overlays->Open(std::make_shared<LoadingOverlayParams>())) return;
        CoroutineController::DoAfterGivenTime(2, [] {
            // Two seconds later the manager is looked up afresh and the active overlay compared,
            // because another overlay may be showing by then and Close would shut that one
            // instead.
            if (OverlayManager* o = Nav::Overlay(); o && o->CompareActiveContentType(CommonContentTypes::LoadingOverlay))
                o->Close();
        });
    });
    add("SettingsButton", "Next panel", Ui::kMutedInk, [] {
        if (PanelManager* p = Nav::Panel()) p->ChangePanel(DemoContentTypes::SettingsPanel);
    });
    // The Back button of the settings panel changes to this same content type, so the two must
    // agree.
    panels.AddDefinition(CommonContentTypes::MainMenuPanel, &menu);

    DemoSettingsPanel& settings =
        DemoPanelObject<DemoSettingsPanel>(layer, DemoContentTypes::SettingsPanel, "Settings", Ui::kBlue);
    engine::Transform& s = settings.GetTransform();
    Ui::Card(s, "Card", {0, 150}, {880, 600});
    Ui::Label(s, "Message", "Panels change with one physics step\nbetween the old and the new one.", {0, 150},
              {800, 300}, 40, Ui::kMutedInk);
    Ui::Button(s, "BackButton", "Back", {0, -400}, {560, 150}, Ui::kAccent, [] {
        if (PanelManager* p = Nav::Panel()) p->ChangePanel(CommonContentTypes::MainMenuPanel);
    });
    panels.AddDefinition(DemoContentTypes::SettingsPanel, &settings);
}

}  // namespace

CommonViews BuildCommonViews(engine::Canvas& popupLayer, engine::Canvas& overlayLayer, PopupManager& popups,
                             OverlayManager& overlays) {
    // The popup goes to the popup layer and its manager, the three overlays to the overlay layer
    // and theirs. The returned pointers are for access only; the components belong to their game
    // objects.
    CommonViews views;
    views.updateRequiredPopup = &BuildUpdateRequiredPopup(popupLayer.GetTransform());
    popups.AddDefinition(CommonContentTypes::UpdateRequiredPopup, views.updateRequiredPopup);
    views.loadingOverlay = &BuildLoadingOverlay(overlayLayer.GetTransform());
    overlays.AddDefinition(CommonContentTypes::LoadingOverlay, views.loadingOverlay);
    views.noInternetOverlay = &BuildNoInternetOverlay(overlayLayer.GetTransform());
    overlays.AddDefinition(CommonContentTypes::NoInternetOverlay, views.noInternetOverlay);
    views.adsNotReadyOverlay = &BuildAdsNotReadyOverlay(overlayLayer.GetTransform());
    overlays.AddDefinition(AdContentTypes::AdsNotReadyOverlay, views.adsNotReadyOverlay);
    return views;
}

NavigationScene BuildNavigationScene(engine::Scene& scene, bool withDemoPanels) {
    NavigationScene out;
    // The managers, Nav and BlackenManager are added first and given their references afterwards.
    // Without the suspension they could wake on being added, with those references still empty.
    scene.SuspendActivation();
    out.root = &scene.CreateGameObject("Navigation");
    engine::Transform& root = out.root->GetTransform();
    // The higher sorting order is drawn on top, so popups cover panels and overlays cover both.
    out.panelCanvas = &engine::UiBuilder::CreateCanvas(scene, "PanelCanvas", 0, &root);
    out.popupCanvas = &engine::UiBuilder::CreateCanvas(scene, "PopupCanvas", 10, &root);
    out.overlayCanvas = &engine::UiBuilder::CreateCanvas(scene, "OverlayCanvas", 20, &root);
    out.panels = &out.panelCanvas->GetGameObject().AddComponent<PanelManager>();
    out.popups = &out.popupCanvas->GetGameObject().AddComponent<PopupManager>();
    out.overlays = &out.overlayCanvas->GetGameObject().AddComponent<OverlayManager>();
    Nav& nav = out.root->AddComponent<Nav>();
    nav.PanelManager.Reset(out.panels);
    nav.PopupManager.Reset(out.popups);
    nav.OverlayManager.Reset(out.overlays);

    // Created before the template views, which makes it the first child of the popup canvas,
    // behind the popup added later.
    engine::GameObject& background = Ui::Stretched(out.popupCanvas->GetTransform(), "DimmingBackground");
    engine::Image& dimming = background.AddComponent<engine::Image>();
    dimming.SetColor(Ui::kDimming);  // also takes the touches meant for what lies below
    // Starts switched off, or the full-screen image would dim the panels and take their touches
    // with no popup open.
    background.SetActive(false);

    out.views = BuildCommonViews(*out.popupCanvas, *out.overlayCanvas, *out.popups, *out.overlays);
    if (withDemoPanels) BuildDemoPanels(out.panelCanvas->GetTransform(), *out.panels);

    // BlackenManager gets an object of its own because the background it refers to is switched
    // off, and a component on that object would be inactive with it.
    engine::GameObject& dimmer = scene.CreateGameObject("Dimming", &root);
    out.blacken = &dimmer.AddComponent<BlackenManager>();
    out.blacken->_popupRoot.Reset(&out.popupCanvas->GetTransform());
    out.blacken->_overlayRoot.Reset(&out.overlayCanvas->GetTransform());
    out.blacken->_backgroundObject.Reset(&background.GetTransform());
    out.blacken->_backgroundObjectImage.Reset(&dimming);
    // Has to stay the last step: by now the references are set and the views registered, so what
    // wakes under the root finds them in place.
    scene.ResumeActivation(out.root);
    return out;
}

}  // namespace crayon
