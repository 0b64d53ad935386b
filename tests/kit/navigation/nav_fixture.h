/*
 * Builds a headless application with a panel, a popup and an overlay manager on three canvases, so
 * that navigation tests can drive real managers frame by frame. SetUp resets the process-wide
 * state, creates the application, has Build make the scene while activation is suspended, and
 * steps one frame before the test body runs. Tests then call the managers through the raw pointers
 * kept here, advance time through app and read the outcome with the small query helpers. Those
 * pointers refer to objects in the application's scene, so they are usable only between SetUp and
 * TearDown.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/kit/navigation/blacken_manager.h"
#include "src/kit/navigation/models/async_popup_view.h"
#include "src/kit/navigation/models/overlay_view.h"
#include "src/kit/navigation/models/panel_view.h"
#include "src/kit/navigation/models/popup_view.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/utils/log/tal_log.h"
#include "tests/support/test_app.h"

namespace crayon::testing_nav {

// One class per registered view, so that the type index holds every one of them.
template <int N>
class TestPanel : public PanelView {};
template <int N>
class TestPopup : public PopupView {};
template <int N>
class TestOverlay : public OverlayView {};

// Content that takes ContentSeconds of real time (forever when negative).
class TestAsyncPopup : public AsyncPopupView {
public:
    float ContentSeconds = 0.5f;
    bool ConditionsMet = true;
    // Counts loads begun, not finished: Load raises it before its first wait, so a load that never
    // ends still counts as one.
    int ContentRuns = 0;

    bool CheckRequiredConditions(const AsyncPopupParams*) override { return ConditionsMet; }
    // The coroutine frame keeps only a raw pointer to this view, so the view has to stay alive as
    // long as the routine is being resumed.
    engine::Routine InitializeContent() override { return Load(this); }

private:
    static engine::Routine Load(TestAsyncPopup* self) {
        ++self->ContentRuns;
        if (self->ContentSeconds < 0) {
            // The wait inside the loop hands control back each frame; without it the endless load
            // would hang the whole test.
            for (;;) co_await engine::WaitForNextFrame();
        }
        co_await engine::WaitForSecondsRealtime(self->ContentSeconds);
    }
};
// A type of its own for the second async popup, so that a lookup by C++ type can tell it from
// TestAsyncPopup.
class SecondAsyncPopup : public TestAsyncPopup {};

// A headless application with the three managers, a few panels, popups and overlays, the
// dimming background and one object (a coin counter) that is lifted for "P2" and "O2".
class NavFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        TalLog::IsDebugModeOn = true;
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        engine::UiSystem::Instance().SetScreen(1080, 1920);
        Build();
        // One frame has passed before any test body runs, so tests compare frame numbers relative
        // to Time::FrameCount() and not from zero.
        app->Step();
    }
    void TearDown() override {
        // Destroyed here and not left to the member's destructor, which would run only after the
        // process state had been reset.
        app.reset();
        engine::ResetProcessState();
    }

    engine::Scene& GetScene() { return app->GetScene(); }

    // The type string serves both as the object's name and as the key under which the manager
    // opens the view. The object is switched off before the component is added, so a view starts
    // hidden. The scene keeps the object; callers get a plain reference.
    template <class T>
    T& AddView(ContentManagerBase& manager, engine::Transform& parent, const std::string& type) {
        engine::GameObject& go = engine::UiBuilder::CreateElement(GetScene(), type, parent, {0, 0}, {600, 400});
        go.SetActive(false);
        T& view = go.AddComponent<T>();
        manager.AddDefinition(type, &view);
        return view;
    }
    engine::Button& AddCloseButton(PopupView& view) {
        engine::GameObject& go =
            engine::UiBuilder::CreateElement(GetScene(), "Close", view.GetTransform(), {250, 150}, {80, 80});
        go.AddComponent<engine::Image>();
        engine::Button& button = go.AddComponent<engine::Button>();
        // Among the popups made by Build only Closable has this reference set, and the back-key
        // test depends on it.
        view.CloseButton.Reset(&button);
        return button;
    }

    void Build() {
        engine::Scene& scene = GetScene();
        // Activation waits until the whole scene is wired, because the BlackenManager's references
        // are filled only after the component has been added. The matching ResumeActivation is the
        // last step of Build, so anything new belongs between the two.
        scene.SuspendActivation();
        engine::GameObject& root = scene.CreateGameObject("UI");
        using engine::UiBuilder::CreateCanvas;
        // The orders 0, 10 and 20 stack the layers: popups lie over panels, and overlays over
        // both.
        engine::Canvas& panelCanvas = CreateCanvas(scene, "PanelCanvas", 0, &root.GetTransform());
        engine::Canvas& popupCanvas = CreateCanvas(scene, "PopupCanvas", 10, &root.GetTransform());
        engine::Canvas& overlayCanvas = CreateCanvas(scene, "OverlayCanvas", 20, &root.GetTransform());
        panels = &panelCanvas.GetGameObject().AddComponent<PanelManager>();
        popups = &popupCanvas.GetGameObject().AddComponent<PopupManager>();
        overlays = &overlayCanvas.GetGameObject().AddComponent<OverlayManager>();

        panelA = &AddView<TestPanel<0>>(*panels, panelCanvas.GetTransform(), "A");
        panelB = &AddView<TestPanel<1>>(*panels, panelCanvas.GetTransform(), "B");
        // The name has to equal CommonContentTypes::MainMenuPanel, by which the back-key tests
        // open this panel.
        mainMenu = &AddView<TestPanel<2>>(*panels, panelCanvas.GetTransform(), "MainMenuPanel");
        p1 = &AddView<TestPopup<0>>(*popups, popupCanvas.GetTransform(), "P1");
        p2 = &AddView<TestPopup<1>>(*popups, popupCanvas.GetTransform(), "P2");
        p3 = &AddView<TestPopup<2>>(*popups, popupCanvas.GetTransform(), "P3");
        px = &AddView<TestPopup<3>>(*popups, popupCanvas.GetTransform(), "X");
        closable = &AddView<TestPopup<4>>(*popups, popupCanvas.GetTransform(), "Closable");
        closeButton = &AddCloseButton(*closable);
        async1 = &AddView<TestAsyncPopup>(*popups, popupCanvas.GetTransform(), "Async1");
        async2 = &AddView<SecondAsyncPopup>(*popups, popupCanvas.GetTransform(), "Async2");
        o1 = &AddView<TestOverlay<0>>(*overlays, overlayCanvas.GetTransform(), "O1");
        o2 = &AddView<TestOverlay<1>>(*overlays, overlayCanvas.GetTransform(), "O2");
        loading = &AddView<TestOverlay<2>>(*overlays, overlayCanvas.GetTransform(), "LoadingOverlay");

        engine::GameObject& background =
            engine::UiBuilder::CreateElement(scene, "Background", popupCanvas.GetTransform());
        // Anchored to all four corners, the background fills whichever canvas it is moved into,
        // popup or overlay.
        engine::UiBuilder::EnsureRect(background).SetAnchors({0, 0}, {1, 1});
        engine::UiBuilder::EnsureRect(background).Stretch();
        backgroundImage = &background.AddComponent<engine::Image>();
        // Tests expect this alpha of 0.6 to return after a popup with a transparent background has
        // closed.
        backgroundImage->SetColor(engine::Color(0, 0, 0, 0.6f));
        background.SetActive(false);
        // It was created after the popup views and so would cover them; as first sibling it lies
        // beneath them.
        background.GetTransform().SetAsFirstSibling();

        topBar = &engine::UiBuilder::CreateElement(scene, "TopBar", panelCanvas.GetTransform()).GetTransform();
        coinCounter =
            &engine::UiBuilder::CreateElement(scene, "CoinCounter", *topBar, {0, 800}, {300, 100}).GetTransform();
        spareCounter = &engine::UiBuilder::CreateElement(scene, "Spare", *topBar, {0, 700}, {300, 100}).GetTransform();

        engine::GameObject& dimming = scene.CreateGameObject("Dimming", &root.GetTransform());
        blacken = &dimming.AddComponent<BlackenManager>();
        blacken->_popupRoot.Reset(&popupCanvas.GetTransform());
        blacken->_overlayRoot.Reset(&overlayCanvas.GetTransform());
        blacken->_backgroundObject.Reset(&background.GetTransform());
        blacken->_backgroundObjectImage.Reset(backgroundImage);
        // The order of these two entries matters. Both list P2, but while P2 is shown only the
        // first, coinCounter, is lifted and spareCounter stays in the top bar.
        blacken->_nonBlockedObjects.push_back({coinCounter, nullptr, {"P2", "O2"}});
        blacken->_nonBlockedObjects.push_back({spareCounter, nullptr, {"P2"}});
        scene.ResumeActivation(&root);
    }

    // Steps until the predicate holds; false after `maxFrames`.
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames = 500) {
        // The predicate is checked before each step, so a condition that already holds costs no
        // frame. With maxFrames of 10 there are at most 10 steps and 11 checks, the last one after
        // the final step.
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            app->Step();
        }
        return pred();
    }
    // Reads the view's own active flag, not whether its parents are active as well.
    bool Shown(const ContentBase* view) const { return view->GetGameObject().ActiveSelf(); }
    // An idle manager gives an empty string, which spares the tests a null check.
    std::string ActivePopup() const { return popups->ActiveView() ? popups->ActiveView()->ContentType : ""; }
    std::string ActivePanel() const { return panels->ActiveView() ? panels->ActiveView()->ContentType : ""; }
    std::string ActiveOverlay() const { return overlays->ActiveView() ? overlays->ActiveView()->ContentType : ""; }
    // Steps until the shown popup has finished its opening animation.
    void SettlePopup() { app->StepSeconds(0.4); }
    engine::Transform* BackgroundParent() const { return blacken->_backgroundObject->GetParent(); }
    bool BackgroundOn() const { return blacken->_backgroundObject->GetGameObject().ActiveSelf(); }

    std::unique_ptr<engine::Application> app;
    engine::LogCapture log;
    PanelManager* panels = nullptr;
    PopupManager* popups = nullptr;
    OverlayManager* overlays = nullptr;
    PanelView *panelA = nullptr, *panelB = nullptr, *mainMenu = nullptr;
    PopupView *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *px = nullptr, *closable = nullptr;
    engine::Button* closeButton = nullptr;
    TestAsyncPopup* async1 = nullptr;
    TestAsyncPopup* async2 = nullptr;
    OverlayView *o1 = nullptr, *o2 = nullptr, *loading = nullptr;
    engine::Image* backgroundImage = nullptr;
    engine::Transform* topBar = nullptr;
    engine::Transform* coinCounter = nullptr;
    engine::Transform* spareCounter = nullptr;
    BlackenManager* blacken = nullptr;
};

}  // namespace crayon::testing_nav
