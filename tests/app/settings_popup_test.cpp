// The settings button and popup in the real main scene, played by a finger: the button opens the
// popup without starting the run, the switches store "Sound" and "Vibration" at once and apply
// them, and a second start of the game reads them back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/models/stat_keys.h"
#include "src/game/gameplay/sound/game_feedback.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"
#include "src/game/screens/panels/in_game_panel.h"
#include "src/game/screens/popups/settings_popup.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

class SettingsPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        Launch();
    }
    void TearDown() override {
        Quit();
        engine::ResetProcessState();
    }

    // A start of the game on the kept data folder, up to its first level in play.
    void Launch() {
        engine::UiSystem::Instance().Reset();
        Nav::Reset();
        ASSERT_TRUE(engine::PlayerPrefs::Open(data.Str()));
        PlayerData::Instance().Stats = PlayerData::DefaultStats();
        engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
        // Drawn, so that the screen has its size and the UI its layout for the finger.
        app = std::make_unique<engine::Application>(testing_support::OffscreenTestConfig(540, 960));
        if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
        ASSERT_TRUE(LoadMainScene(app->GetScene()));
        soundToken = GameFeedback::SoundPlayed.Add([this](GameSound sound, int) { sounds.push_back(sound); });
        TalGmControllerBase::SetIsInitialized(true);
        for (int frame = 0; frame < 500; ++frame) {
            if (InGameController::Instance()->CurrentLevel() &&
                !CrossfadeBehaviour::Instance()->GetGameObject().ActiveSelf())
                break;
            app->Step();
        }
        panel = dynamic_cast<InGamePanel*>(Nav::Panel()->ActivePanelView());
        ASSERT_NE(panel, nullptr);
        finger = std::make_unique<engine::ScriptedInput>();
    }
    void Quit() {
        GameFeedback::SoundPlayed.Remove(soundToken);
        finger.reset();
        engine::HttpClient::Shared().CancelAll();
        if (app) app->Shutdown();
        app.reset();
        PlayerStats::Reset();
        CoroutineController::ForgetAll();
        TalGmControllerBase::ResetForTests();
        TalGm::ResetForTests();
        InternetConnectionController::ResetForTests();
        GmScreen::ResetForTests();
        Nav::Reset();
        engine::UiSystem::Instance().Reset();
        engine::PlayerPrefs::ResetForTests();
        InputController::IsPressed = false;
    }

    // A finger taps the middle of the element (a quick press and release), then the popup's
    // animations end.
    void Tap(const engine::Component& element) {
        const engine::RectTransform* rect = element.GetGameObject().GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const engine::Vector4 r = rect->GetScreenRect();
        TapAt({r.x + r.z * 0.5f, r.y + r.w * 0.5f});
    }
    void TapAt(engine::Vector2 point) {
        finger->Clear();
        finger->Restart();
        finger->Tap(0.02, point, 0, 0.08);
        while (!finger->Finished()) app->Step();
        app->StepSeconds(0.5);
    }
    SettingsPopup* ShownPopup() const {
        PopupManager* popups = Nav::Popup();
        return popups ? dynamic_cast<SettingsPopup*>(popups->ActivePopupView()) : nullptr;
    }
    bool RunStarted() const { return InputController::IsPressed || !TutorialController::Instance()->ActiveTutorial(); }

    testing_support::TempDir data;
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<engine::ScriptedInput> finger;
    InGamePanel* panel = nullptr;
    std::vector<GameSound> sounds;
    engine::EventToken soundToken;
};

TEST_F(SettingsPopupTest, TheButtonOpensThePopupAndNoTapOnItStartsTheRun) {
    ASSERT_NE(panel->_settingsButton.Get(), nullptr);
    Tap(*panel->_settingsButton.Get());
    SettingsPopup* popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ContentType, GameContentTypes::SettingsPopup);
    EXPECT_EQ(sounds, std::vector<GameSound>{GameSound::ButtonPress});
    EXPECT_FALSE(RunStarted()) << "pressing a button is not the first touch of the run";
    // A tap beside the card stays with the popup too.
    TapAt({5, 5});
    EXPECT_FALSE(RunStarted());
    EXPECT_EQ(ShownPopup(), popup);
    // Pressed again while shown: still the one popup.
    panel->OpenSettings();
    EXPECT_FALSE(Nav::Popup()->ExistsInQueue(GameContentTypes::SettingsPopup));

    Tap(*popup->CloseButton.Get());
    EXPECT_EQ(ShownPopup(), nullptr);
    EXPECT_FALSE(RunStarted());
    // The first touch on the play area starts the run, as before.
    finger->Clear();
    finger->Restart();
    finger->Press(0.02, {270, 400});
    app->StepSeconds(0.3);
    EXPECT_TRUE(RunStarted());
}

TEST_F(SettingsPopupTest, TheSwitchesAreStoredAtOnceAppliedAndReadAtTheNextStart) {
    EXPECT_TRUE(engine::PlayerPrefs::GetBool(StatKeys::Sound, false)) << "a first launch stores Sound on";
    EXPECT_TRUE(GameFeedback::SoundOn());
    EXPECT_TRUE(GameFeedback::VibrationOn());
    Tap(*panel->_settingsButton.Get());
    SettingsPopup* popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->_soundToggle.Get() && popup->_vibrationToggle.Get());
    EXPECT_TRUE(popup->_soundToggle->IsOn());
    EXPECT_TRUE(popup->_vibrationToggle->IsOn());

    Tap(*popup->_soundToggle->_button.Get());
    EXPECT_FALSE(popup->_soundToggle->IsOn());
    EXPECT_FALSE(GameFeedback::SoundOn());
    EXPECT_FALSE(engine::PlayerPrefs::GetBool(StatKeys::Sound, true));
    EXPECT_TRUE(engine::PlayerPrefs::GetBool(StatKeys::Vibration, false));
    // Silent now: the next button press plays nothing.
    sounds.clear();
    Tap(*popup->_vibrationToggle->_button.Get());
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(GameFeedback::VibrationOn());
    EXPECT_FALSE(engine::PlayerPrefs::GetBool(StatKeys::Vibration, true));

    // Quit without any other save, then start again.
    Quit();
    GameFeedback::ResetForTests();  // what a new process starts with
    Launch();
    EXPECT_FALSE(GameFeedback::SoundOn());
    EXPECT_FALSE(GameFeedback::VibrationOn());
    EXPECT_FALSE(PlayerData::Instance().Sound());
    Tap(*panel->_settingsButton.Get());
    popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->_soundToggle->IsOn());
    EXPECT_FALSE(popup->_vibrationToggle->IsOn());
    // Back on, and heard again.
    Tap(*popup->_soundToggle->_button.Get());
    EXPECT_TRUE(GameFeedback::SoundOn());
    EXPECT_TRUE(engine::PlayerPrefs::GetBool(StatKeys::Sound, false));
}

}  // namespace
}  // namespace crayon
