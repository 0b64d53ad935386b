/*
 * Drives the level loop through callbacks. OnAwake prepares stats, feedback settings and input,
 * then waits for the management client before InitializeGame starts the first round. LoadMiniGame
 * begins a crossfade and subscribes to the start and end events; OnGameEnded stores the result,
 * disposes of the level and calls LoadMiniGame again. Each handler drops its own subscription, so
 * every round subscribes anew.
 */
#include "src/game/gameplay/controllers/game_controller.h"

#include "engine/input/input.h"
#include "engine/platform/player_prefs.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/sound/game_feedback.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_player_progress.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"

namespace crayon {

void GameController::SetIsInitialized(bool value) {
    if (_isInitialized == value) return;
    // Stored before the event is raised, because the listener added by DoAfterInitialized reads
    // the flag.
    _isInitialized = value;
    Initialized.Invoke(value);
}

void GameController::OnAwake() {
    PlayerStats::Initialize(PlayerData::Instance().Stats);
    GameFeedback::ApplyStoredSettings();
    engine::Input::SetMultiTouchEnabled(false);
    if (PanelManager* panels = Nav::Panel()) panels->Open(GameContentTypes::LoadingPanel);
    // The callback may come later, so it holds a reference that it checks instead of a bare this.
    engine::ObjectRef<GameController> self(this);
    TalGmControllerBase::DoAfterInitialized([self] {
        if (GameController* c = self.Get()) c->InitializeGame();
    });
}

void GameController::InitializeGame() {
    SetIsInitialized(true);
    LoadMiniGame();
}

void GameController::LoadMiniGame() {
    CrossfadeBehaviour* crossfade = CrossfadeBehaviour::Instance();
    if (!crossfade) {
        engine::Debug::LogError("GameController: the scene has no CrossfadeBehaviour; the level loop cannot run");
        return;
    }
    // The level is set up inside the first callback and the transition ends only in the second, so
    // the set-up stays covered.
    crossfade->BeginTransition([] {
        if (InGameController* game = InGameController::Instance())
            game->Initialize([] {
                if (CrossfadeBehaviour* c = CrossfadeBehaviour::Instance()) c->EndTransition();
            });
    });
    _startedToken = InGameController::GameStarted.Add([this] { OnGameStarted(); });
    _endedToken = InGameController::GameEnded.Add([this](bool success) { OnGameEnded(success); });
}

// Runs the action at once when already initialized, otherwise on the first event that finds the
// flag true.
void GameController::DoAfterInitialized(std::function<void()> action) {
    if (!action) return;
    if (_isInitialized) {
        action();
        return;
    }
    // Shared because the listener needs its own token to unsubscribe, and Add returns it only
    // after the lambda is built.
    auto token = std::make_shared<engine::EventToken>();
    engine::ObjectRef<GameController> self(this);
    *token = Initialized.Add([self, token, action = std::move(action)](bool) {
        if (!self) {
            Initialized.Remove(*token);
            return;
        }
        // An event for false keeps the listener waiting.
        if (!self->_isInitialized) return;
        Initialized.Remove(*token);
        action();
    });
}

void GameController::InsufficientFunds() {
    if (!InsufficientFundOccured.Empty()) InsufficientFundOccured.Invoke();
}

void GameController::OnGameStarted() {
    InGameController::GameStarted.Remove(_startedToken);
    if (TalGm::PlayerProgress) TalGm::PlayerProgress->StartProgress();
}

void GameController::OnGameEnded(bool success) {
    InGameController::GameEnded.Remove(_endedToken);
    PlayerData& data = PlayerData::Instance();
    {
        // The finished level in one transaction: its progress step and the tracker's level
        // counter, the player's next level and the first-level flag. A kill leaves the level
        // either still to finish or finished, never the two counters apart.
        engine::PlayerPrefsTransaction transaction;
        if (!data.FirstLevelCompleted()) {
            TalAnalyticsController::ReportFirstLevelCompleted();
            data.SetFirstLevelCompleted(true);
        }
        if (TalGm::PlayerProgress) TalGm::PlayerProgress->StopProgress(success ? 1 : 0);
        // Only a win advances: from level 5 a win stores 6, while a loss leaves 5 to be played
        // again.
        if (success) data.SetPlayerLevel(data.PlayerLevel() + 1);
        PlayerStats::SaveDirtyStats();
    }
    if (InGameController* game = InGameController::Instance()) game->Dispose();
    if (PanelManager* panels = Nav::Panel()) panels->Close();
    LoadMiniGame();
}

void GameController::OnDestroy() {
    // The events are static and outlive this object, while their handlers capture this.
    InGameController::GameStarted.Remove(_startedToken);
    InGameController::GameEnded.Remove(_endedToken);
}

void GameController::OnApplicationPause(bool paused) {
    // Saved on pausing too, since a mobile system may end a paused app without a quit call.
    if (paused) PlayerStats::SaveDirtyStats();
}

void GameController::OnApplicationQuit() { PlayerStats::SaveDirtyStats(); }

}  // namespace crayon
