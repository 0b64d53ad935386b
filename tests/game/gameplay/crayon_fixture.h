#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/assets/engine_components.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/render/virtual_camera.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/behaviours/progress_bar_behaviour.h"
#include "src/game/gameplay/behaviours/spline_ref_holder.h"
#include "src/game/gameplay/controllers/crayon_stack_controller.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/controllers/movement_controller.h"
#include "src/game/gameplay/controllers/text_ui_controller.h"
#include "src/game/gameplay/models/in_game_hud.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/register_gameplay_components.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"
#include "src/kit/navigation/models/panel_view.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/support/test_app.h"

namespace crayon::testing_crayon {

// A resource root holding the shipped assets and the tests' own fixture levels ("TestLevels").
// The JSON assets are copied (folder loads list real files under the root); the fonts are linked.
class FixtureRoot {
public:
    FixtureRoot() {
        namespace fs = std::filesystem;
        const fs::path source = fs::path(CRAYON_SOURCE_DIR);
        for (const auto& entry : fs::directory_iterator(source / "assets")) {
            if (entry.path().filename() == "fonts") fs::create_directory_symlink(entry.path(), _dir.Path() / "fonts");
            else fs::copy(entry.path(), _dir.Path() / entry.path().filename(), fs::copy_options::recursive);
        }
        fs::copy(source / "tests/game/gameplay/fixtures/TestLevels", _dir.Path() / "TestLevels",
                 fs::copy_options::recursive);
    }
    const std::filesystem::path& Path() const { return _dir.Path(); }

private:
    testing_support::TempDir _dir;
};

// The in-game panel as far as the crayon needs it: the boost bar and the pop-up words of the
// shipped views, reached through the active panel.
class TestInGamePanel : public PanelView, public InGameHud {
public:
    engine::Component* BoostProgressComponent() const override { return Bar.Get(); }
    engine::Component* TextUIComponent() const override { return Words.Get(); }
    engine::ObjectRef<ProgressBarBehaviour> Bar;
    engine::ObjectRef<TextUIController> Words;
};

// The parts of a level built in code on a straight track along +z.
struct TestLevel {
    engine::GameObject* root = nullptr;
    LevelBehaviour* level = nullptr;
    engine::Spline* track = nullptr;
    engine::SplineFollower* follower = nullptr;
    MovementController* movement = nullptr;
    CrayonStackController* stack = nullptr;
    engine::VirtualCamera* vcam = nullptr;
};

// A game scene for the crayon: camera and light, the input catcher, a panel manager with the
// in-game panel stand-in (open), the hint controller, the saved player data in a temporary
// store and the shipped assets. Levels are built in code (BuildLevel, Place) or loaded from
// the fixture levels (LoadLevel).
class CrayonWorld : public ::testing::Test {
protected:
    virtual engine::AppConfig Config() const {
        engine::AppConfig c = testing_support::HeadlessTestConfig();
        c.width = 540;
        c.height = 960;
        return c;
    }

    void SetUp() override {
        engine::ResetProcessState();
        engine::RegisterEngineComponents();
        RegisterGameplayComponents();
        engine::Resources::SetRoot(root.Path());
        ASSERT_TRUE(engine::PlayerPrefs::Open(prefs.Str()));
        MovementController::Position = 0;
        InputController::IsPressed = false;
        engine::Random::InitState(7);
        app = std::make_unique<engine::Application>(Config());
        PlayerData::Instance().Stats = PlayerData::DefaultStats();
        PlayerStats::Initialize(PlayerData::Instance().Stats);
        BuildScene();
        app->Step();
    }

    void TearDown() override {
        LevelBehaviour::Completed.Remove(_completedToken);
        LevelBehaviour::OnComplete.Remove(_onCompleteToken);
        script.reset();
        app.reset();
        engine::ResetProcessState();
        engine::Resources::SetRoot(std::filesystem::path(CRAYON_SOURCE_DIR) / "assets");
        MovementController::Position = 0;
    }

    engine::Scene& GetScene() { return app->GetScene(); }

    void BuildScene() {
        engine::Scene& scene = GetScene();
        engine::GameObject& camera = scene.CreateGameObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPosition({0, 4, -6});
        camera.GetTransform().SetEulerAngles({30, 0, 0});
        camera.AddComponent<engine::Camera>();
        engine::GameObject& light = scene.CreateGameObject("Light");
        light.GetTransform().SetEulerAngles({50, -30, 0});
        light.AddComponent<engine::Light>();

        // Input: a full-screen catcher under the panels.
        engine::Canvas& inputCanvas = engine::UiBuilder::CreateCanvas(scene, "InputCanvas", -10);
        engine::GameObject& catcher = engine::UiBuilder::CreateElement(scene, "Catcher", inputCanvas.GetTransform());
        auto* rect = catcher.GetComponent<engine::RectTransform>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        engine::Image& catcherImage = catcher.AddComponent<engine::Image>();
        catcherImage.SetColor(engine::Color::Clear());
        input = &catcher.AddComponent<InputController>();
        input->_raycastCatcher.Reset(&catcherImage);

        // The hint of the level's start, ended by the first drag.
        engine::GameObject& hints = scene.CreateGameObject("Tutorials");
        tutorials = &hints.AddComponent<TutorialController>();
        engine::GameObject& drag = scene.CreateGameObject("DragTutorial", &hints.GetTransform());
        drag.SetActive(false);
        tutorials->_tutorialDictionary.Add(static_cast<int>(TutorialType::Drag),
                                           engine::ObjectRef<TutorialBase>(&drag.AddComponent<DragTutorial>()));

        // The panel with the shipped boost bar and pop-up words.
        engine::Canvas& panelCanvas = engine::UiBuilder::CreateCanvas(scene, "PanelCanvas", 0);
        panels = &panelCanvas.GetGameObject().AddComponent<PanelManager>();
        engine::GameObject& panelObject =
            engine::UiBuilder::CreateElement(scene, "InGamePanel", panelCanvas.GetTransform());
        auto* panelRect = panelObject.GetComponent<engine::RectTransform>();
        panelRect->SetAnchorMin({0, 0});
        panelRect->SetAnchorMax({1, 1});
        panelRect->SetSizeDelta({0, 0});
        panelObject.SetActive(false);
        hud = &panelObject.AddComponent<TestInGamePanel>();
        if (auto bar = engine::Resources::LoadTemplate("scenes/Views/InGame/BoostBar"))
            if (engine::GameObject* go = engine::Instantiate(*bar, &panelObject.GetTransform()))
                hud->Bar.Reset(go->GetComponent<ProgressBarBehaviour>());
        if (auto words = engine::Resources::LoadTemplate("scenes/Views/InGame/TextUI"))
            if (engine::GameObject* go = engine::Instantiate(*words, &panelObject.GetTransform()))
                hud->Words.Reset(go->GetComponent<TextUIController>());
        panels->AddDefinition("InGamePanel", hud);
        panels->Open("InGamePanel");
    }

    // A level root with a straight track of `length` along +z, the player carried along it
    // with the shipped crayon, and the follow camera.
    TestLevel BuildLevel(float length = 80) {
        engine::Scene& scene = GetScene();
        TestLevel t;
        scene.SuspendActivation();
        t.root = &scene.CreateGameObject("Level");
        t.level = &t.root->AddComponent<LevelBehaviour>();
        engine::GameObject& trackObject = scene.CreateGameObject("Track", &t.root->GetTransform());
        t.track = &trackObject.AddComponent<engine::Spline>();
        t.track->SetSplineType(engine::SplineType::Linear);
        t.track->SetPoints({{0, 0, 0}, {0, 0, length}});
        trackObject.AddComponent<SplineRefHolder>();
        engine::GameObject& camObject = scene.CreateGameObject("CM vcam", &t.root->GetTransform());
        t.vcam = &camObject.AddComponent<engine::VirtualCamera>();
        t.vcam->followOffset = {0, 6, -5.5};
        t.vcam->damping = {0, 0, 0};
        engine::GameObject& player = scene.CreateGameObject("Player", &t.root->GetTransform());
        t.follower = &player.AddComponent<engine::SplineFollower>();
        t.follower->SetSpline(t.track);
        t.movement = &player.AddComponent<MovementController>();
        t.movement->_playerCam.Reset(t.vcam);
        engine::GameObject* crayon =
            engine::Instantiate(*engine::Resources::LoadTemplate("Prefabs/Crayon"), &player.GetTransform());
        crayon->SetName("Crayon");
        t.movement->_transform.Reset(&crayon->GetTransform());
        t.stack = crayon->GetComponent<CrayonStackController>();
        t.vcam->SetFollow(&crayon->GetTransform());
        engine::Transform* ahead = crayon->GetTransform().Find("CameraTarget");
        t.vcam->SetLookAt(ahead ? ahead : &crayon->GetTransform());
        t.level->_vCam.Reset(t.vcam);
        scene.ResumeActivation(t.root);
        t.level->Initialize(nullptr);
        return t;
    }

    // A shipped prefab placed on the track at `distance`, `lateral` units to the right.
    engine::GameObject* Place(const TestLevel& t, const std::string& prefab, float distance, float lateral = 0) {
        auto source = engine::Resources::LoadTemplate(prefab);
        if (!source) return nullptr;
        engine::GameObject* object = engine::Instantiate(*source, &t.root->GetTransform());
        if (!object) return nullptr;
        if (auto* positioner = object->GetComponent<engine::SplinePositioner>()) {
            positioner->Placement().motionOffset = {lateral, 0};
            positioner->SetDistance(distance);
            positioner->SetSpline(t.track);
        }
        return object;
    }

    // Loads a fixture level ("TestLevels/<name>") as the level loop does.
    TestLevel LoadLevel(const std::string& path) {
        TestLevel t;
        auto source = engine::Resources::LoadTemplate(path);
        if (!source) return t;
        t.root = engine::Instantiate(*source);
        if (!t.root) return t;
        t.level = t.root->GetComponent<LevelBehaviour>();
        t.track = t.root->GetTransform().Find("Track")->GetGameObject().GetComponent<engine::Spline>();
        t.movement = t.root->GetComponentInChildren<MovementController>();
        t.follower = t.movement ? t.movement->Follower() : nullptr;
        if (!t.follower && t.movement) t.follower = t.movement->GetGameObject().GetComponent<engine::SplineFollower>();
        t.stack = t.root->GetComponentInChildren<CrayonStackController>();
        t.vcam = t.level ? t.level->VCam() : nullptr;
        if (t.level) t.level->Initialize(nullptr);
        return t;
    }

    // Steps whole frames of the fixed step until `seconds` of game time have passed.
    void Run(double seconds) { app->StepSeconds(seconds); }
    // Steps frames until the condition holds (true) or `seconds` have passed (false).
    template <class F>
    bool RunUntil(F&& condition, double seconds) {
        const int frames = static_cast<int>(seconds / 0.02 + 0.5);
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            app->Step();
        }
        return condition();
    }

    // Records the level's completions while the test runs.
    void ListenForCompletion() {
        _completedToken = LevelBehaviour::Completed.Add([this](bool success) { completions.push_back(success); });
        _onCompleteToken = LevelBehaviour::OnComplete.Add([this] { ++ends; });
    }
    std::vector<bool> completions;
    int ends = 0;

    FixtureRoot root;
    testing_support::TempDir prefs;
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<engine::ScriptedInput> script;
    InputController* input = nullptr;
    TutorialController* tutorials = nullptr;
    PanelManager* panels = nullptr;
    TestInGamePanel* hud = nullptr;
    engine::LogCapture log;

private:
    engine::EventToken _completedToken, _onCompleteToken;
};

}  // namespace crayon::testing_crayon
