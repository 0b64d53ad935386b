/*
 * Turns the player's level number into a running level and follows it to its end. Initialize picks
 * a name from the level list and builds its template; once the level reports ready, StartGame
 * registers for its completion and raises GameStarted. Completion leads through OnLevelCompleted
 * and EndGame to a delayed routine that puts up the game-over panel, whose callback raises
 * GameEnded. A failed load goes to OnLevelLoadFailed instead, which shows a notice and then either
 * calls Initialize again for the next name or requests a quit.
 */
#include "src/game/gameplay/controllers/in_game_controller.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/application.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/tween/tween_manager.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/game_over_panel_params.h"
#include "src/game/gameplay/models/level_load_error_params.h"
#include "src/game/gameplay/models/level_stats.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

void InGameController::Fields(engine::FieldVisitor& visitor) { visitor.Visit("_levelList", _levelList); }

// Player levels count from 1 and wrap round the list: with three names, level 3 gives index 2 and
// level 4 gives index 0 again. An empty list gives an empty path, which the callers take as a
// failure; the early return also keeps the remainder from dividing by zero.
std::string InGameController::LevelPathFor(const std::vector<std::string>& levels, int playerLevel) {
    if (levels.empty()) return {};
    const int count = static_cast<int>(levels.size());
    int index = (playerLevel - 1) % count;
    // The remainder takes the sign of the dividend: level 0 with three names gives -1, which
    // becomes 2.
    if (index < 0) index += count;  // a player level below 1 never happens; keep the index valid anyway
    return "Levels/Level_" + levels[static_cast<size_t>(index)];
}

std::shared_ptr<const engine::Template> InGameController::GetLevelToLoad(int playerLevel) const {
    // Skipped levels shift the choice without touching the player's own level: in a list of five,
    // player level 2 with one skipped loads the third name.
    const std::string path = LevelPathFor(_levelList, playerLevel + _levelsSkipped);
    if (path.empty()) {
        engine::Debug::LogError("InGameController: the level list is empty");
        return nullptr;
    }
    return engine::Resources::LoadTemplate(path);
}

void InGameController::Initialize(std::function<void()> callback) {
    // The tweens alive at once in the busiest level of the list, with room to spare (level end,
    // pick-ups, dots and the panels over it), made before its play starts.
    engine::TweenManager::Capacity tweens;
    tweens.floats = 64;
    tweens.ints = tweens.vector2s = tweens.colors = tweens.quaternions = tweens.paths = 8;
    tweens.vector3s = 96;
    tweens.jumps = 48;
    tweens.sequences = 96;
    engine::TweenManager::Instance().Reserve(tweens);
    const int playerLevel = PlayerData::Instance().PlayerLevel();
    const std::string path = LevelPathFor(_levelList, playerLevel + _levelsSkipped);
    auto level = GetLevelToLoad(playerLevel);
    if (!level) {
        OnLevelLoadFailed(path.empty() ? std::string("Levels") : path,
                          path.empty() ? "the level list is empty" : engine::Resources::LastError(),
                          std::move(callback));
        return;
    }
    engine::GameObject* object = engine::Instantiate(*level);
    LevelBehaviour* behaviour = object ? object->GetComponent<LevelBehaviour>() : nullptr;
    if (!behaviour) {
        if (object) engine::Destroy(*object);
        OnLevelLoadFailed(level->Path(),
                          object ? "the level has no LevelBehaviour on its root" : "the level could not be created",
                          std::move(callback));
        return;
    }
    // Cleared only once a LevelBehaviour exists, so a template that loads but cannot be used still
    // counts as a failure. _levelsSkipped is left alone, so its shift lasts.
    _failuresInARow = 0;
    _currentLevel.Reset(behaviour);
    // Copied before level.reset(), as the path is still needed for the unload, the stats and the
    // log lines.
    _currentPath = level->Path();
    // Built, the level's description is let go: the level being played, the panels over it
    // and the next level's load need not hold it beside them (a replay reads it again, as
    // the next round of the list does).
    engine::Resources::Unload(_currentPath);
    level.reset();
    LevelStats::Current().Reset(_currentPath);
    // The level may report ready after this controller is gone; then the panel change, the start
    // and the caller's callback are all left out.
    engine::ObjectRef<InGameController> self(this);
    behaviour->Initialize([self, callback = std::move(callback)] {
        InGameController* c = self.Get();
        if (!c) return;
        if (PanelManager* panels = Nav::Panel()) panels->ChangePanel(GameContentTypes::InGamePanel);
        c->StartGame();
        if (callback) callback();
    });
}

void InGameController::OnLevelLoadFailed(const std::string& path, const std::string& reason,
                                         std::function<void()> callback) {
    ++_failuresInARow;
    const int listSize = static_cast<int>(_levelList.size());
    // With five names the third failure in a row is the last; with two names it is the second,
    // since both have then been tried. An empty list gives up on the first failure.
    const bool cannotGoOn = listSize == 0 || _failuresInARow >= std::min(kMaxFailuresInARow, listSize);
    engine::Debug::LogError("InGameController: the level " + path + " did not load: " + reason);
    if (cannotGoOn)
        engine::Debug::LogError("InGameController: " + std::to_string(_failuresInARow) +
                                (_failuresInARow == 1 ? " level" : " levels") +
                                " in a row did not load; the game cannot go on and quits");
    else engine::Debug::LogWarning("InGameController: going on with the next level of the list");
    LevelLoadFailed.Invoke(path, reason);
    if (OverlayManager* overlays = Nav::Overlay())
        overlays->Open(std::make_shared<LevelLoadErrorParams>(path, reason, cannotGoOn));
    // The next level (or the quit) comes after the notice has been up a while; the cover of the
    // crossfade stays meanwhile, the notice is drawn above it.
    engine::ObjectRef<InGameController> self(this);
    CoroutineController::DoAfterGivenTime(
        kFailureNoticeSeconds,
        [self, cannotGoOn, callback = std::move(callback)]() mutable {
            if (OverlayManager* overlays = Nav::Overlay()) {
                OverlayView* shown = overlays->ActiveOverlayView();
                if (shown && shown->ContentType == GameContentTypes::LevelLoadErrorOverlay) overlays->Close();
            }
            InGameController* c = self.Get();
            if (!c) return;
            if (cannotGoOn) {
                if (engine::Application* app = engine::Application::Current()) app->RequestQuit(kCannotGoOnExitStatus);
                return;
            }
            // This shift makes the retry reach the next name; without it the same level would be
            // loaded again. The callback is passed along, so it runs after whichever level starts
            // in the end.
            ++c->_levelsSkipped;
            c->Initialize(std::move(callback));
        },
        {}, false, true);
}

void InGameController::StartGame() {
    // The level before and the new one's parse trees are gone by now: their pages go back, so
    // memory stays flat from level to level.
    engine::Resources::TrimHeap();
    if (_currentLevel) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", PlayerData::Instance().PlayerLevel());
        _logLine.reserve(128);
        _logLine.assign("Level started: ").append(_currentPath).append(" (player level ").append(number).append(")");
        engine::Debug::Log(_logLine);
    }
    RegisterEvents();
    GameStarted.Invoke();
}

// There is one token, so a registration has to be removed before the next is made, or the first
// handler can no longer be taken off.
void InGameController::RegisterEvents() {
    _completedToken = LevelBehaviour::Completed.Add([this](bool success) { OnLevelCompleted(success); });
}

void InGameController::UnRegisterEvents() {
    LevelBehaviour::Completed.Remove(_completedToken);
    _completedToken = {};
}

void InGameController::OnLevelCompleted(bool isSuccess) {
    LevelStats::Current().ended = true;
    LevelStats::Current().won = isSuccess;
    if (_currentLevel) {
        _logLine.assign("Level ended: ").append(_currentPath).append(isSuccess ? " completed" : " failed");
        engine::Debug::Log(_logLine);
    }
    EndGame(isSuccess);
    if (TutorialController* tutorials = TutorialController::Instance()) tutorials->StopActiveTutorial();
}

void InGameController::EndGame(bool success) {
    // Unregistering comes first, so a second Completed during the wait starts no second game-over
    // routine.
    UnRegisterEvents();
    EnumeratorExtensions::StartCoroutine(EndGameRoutine(success).Named("InGameController", "EndGameRoutine"), false);
}

// Static, as it needs nothing of the controller but the result it is given. GameEnded is not
// raised when the routine ends but when the panel runs the callback handed to it.
engine::Routine InGameController::EndGameRoutine(bool success) {
    co_await engine::WaitForSeconds(1.0f);
    engine::Debug::Log("GameoverPanel");
    const int earnedCoin = engine::Random::Range(100, 200);
    if (PanelManager* panels = Nav::Panel())
        panels->ChangePanel(
            std::make_shared<GameOverPanelParams>(success, earnedCoin, [success] { GameEnded.Invoke(success); }));
}

// The level's own Dispose runs while its object still exists, and the destroy follows. With no
// level, or on a second call, just the empty reference is reset.
void InGameController::Dispose() {
    if (LevelBehaviour* level = _currentLevel.Get()) {
        level->Dispose();
        engine::Destroy(level->GetGameObject());
    }
    _currentLevel.Reset();
}

}  // namespace crayon
