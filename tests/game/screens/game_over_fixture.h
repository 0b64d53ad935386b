#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/player_prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/game_over_panel_params.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/screens/elements/currency_element.h"
#include "src/game/screens/panels/game_over_panel.h"
#include "src/game/screens/register_game_components.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/utils/log/tal_log.h"
#include "src/kit/views/navigation_scene.h"
#include "tests/support/test_app.h"

namespace crayon::testing_game_over {

inline constexpr const char* kPanelPath = "scenes/Views/GameOverPanel";
inline constexpr const char* kCounterPath = "scenes/Views/CurrencyElement";

// The navigation scene the game loads, with the game over panel registered on the panel canvas
// and the coin counter on its own canvas, as the main scene holds them; the player's stats live
// in a temporary preference store. `Customize` may change the panel's editor data before it
// wakes (the template's fields are written, so the change applies to this instance only).
class GameOverFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(testing_support::HeadlessTestConfig()); }

    void Start(engine::AppConfig config, std::function<void(GameOverPanel&)> customize = {}) {
        engine::ResetProcessState();
        TalLog::IsDebugModeOn = true;
        ASSERT_TRUE(engine::PlayerPrefs::Open(dataDir.Str()));
        app = std::make_unique<engine::Application>(config);
        PlayerData::Instance().Stats = PlayerData::DefaultStats();
        PlayerStats::Initialize(PlayerData::Instance().Stats);
        engine::UiSystem::Instance().SetScreen(config.width, config.height);
        engine::Random::InitState(1234);
        nav = LoadNavigationScene(app->GetScene());
        ASSERT_TRUE(nav.panels);
        RegisterGameComponents();

        auto panelSource = engine::Resources::LoadTemplate(kPanelPath);
        ASSERT_TRUE(panelSource) << engine::Resources::LastError();
        engine::Scene& scene = app->GetScene();
        scene.SuspendActivation();
        engine::GameObject* panelObject = engine::Instantiate(*panelSource, &nav.panelCanvas->GetTransform());
        ASSERT_TRUE(panelObject);
        panel = panelObject->GetComponent<GameOverPanel>();
        ASSERT_TRUE(panel);
        if (customize) customize(*panel);
        scene.ResumeActivation(panelObject);
        nav.panels->AddDefinition(GameContentTypes::GameOverPanel, panel);

        auto counterSource = engine::Resources::LoadTemplate(kCounterPath);
        ASSERT_TRUE(counterSource) << engine::Resources::LastError();
        engine::GameObject* counterObject = engine::Instantiate(*counterSource);
        ASSERT_TRUE(counterObject);
        counter = counterObject->GetComponent<CurrencyElement>();
        ASSERT_TRUE(counter);
        app->Step();
    }

    void TearDown() override {
        script.reset();
        app.reset();
        engine::ResetProcessState();
    }

    // Opens the panel as the game does at the end of a level.
    void OpenPanel(bool success, int earnedCoin) {
        nav.panels->ChangePanel(std::make_shared<GameOverPanelParams>(success, earnedCoin, [this] { ++completions; }));
    }
    // Steps until the claim button takes presses.
    bool WaitForClaim(int maxFrames = 200) {
        for (int i = 0; i < maxFrames && !panel->IsClaimAvailable(); ++i) app->Step();
        return panel->IsClaimAvailable();
    }
    // Presses and releases the claim button with a finger, through the input layer and the UI's
    // event system; returns the clock time of the release.
    double TapClaim() {
        if (!script) script = std::make_unique<engine::ScriptedInput>();
        script->Clear();
        script->Restart();
        const engine::Vector4 r = panel->ClaimButtonScreenRect();
        const engine::Vector2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
        script->Press(0.02, centre).Release(0.12);
        while (!script->Finished()) app->Step();
        return engine::Time::GetClock().Now();
    }
    double Now() const { return engine::Time::GetClock().Now(); }
    void StepUntilTime(double time) {
        while (Now() < time - 1e-9) app->Step();
    }

    testing_support::TempDir dataDir;
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<engine::ScriptedInput> script;
    NavigationScene nav;
    GameOverPanel* panel = nullptr;
    CurrencyElement* counter = nullptr;
    int completions = 0;
    engine::LogCapture log;
};

}  // namespace crayon::testing_game_over
