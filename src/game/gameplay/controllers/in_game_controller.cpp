#include "src/game/gameplay/controllers/in_game_controller.h"

#include <cstdio>

#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/game_over_panel_params.h"
#include "src/game/gameplay/models/level_stats.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

void InGameController::Fields(engine::FieldVisitor& visitor) { visitor.Visit("_levelList", _levelList); }

std::string InGameController::LevelPathFor(const std::vector<std::string>& levels, int playerLevel) {
    if (levels.empty()) return {};
    const int count = static_cast<int>(levels.size());
    int index = (playerLevel - 1) % count;
    if (index < 0) index += count;  // a player level below 1 never happens; keep the index valid anyway
    return "Levels/Level_" + levels[static_cast<size_t>(index)];
}

std::shared_ptr<const engine::Template> InGameController::GetLevelToLoad(int playerLevel) const {
    const std::string path = LevelPathFor(_levelList, playerLevel);
    if (path.empty()) {
        engine::Debug::LogError("InGameController: the level list is empty");
        return nullptr;
    }
    return engine::Resources::LoadTemplate(path);
}

void InGameController::Initialize(std::function<void()> callback) {
    auto level = GetLevelToLoad(PlayerData::Instance().PlayerLevel());
    if (!level) {
        engine::Debug::LogError("InGameController: the level for player level " +
                                std::to_string(PlayerData::Instance().PlayerLevel()) + " did not load");
        return;
    }
    engine::GameObject* object = engine::Instantiate(*level);
    LevelBehaviour* behaviour = object ? object->GetComponent<LevelBehaviour>() : nullptr;
    if (!behaviour) {
        engine::Debug::LogError("InGameController: " + level->Path() + " has no LevelBehaviour on its root");
        if (object) engine::Destroy(*object);
        return;
    }
    // The level left behind is read again when its turn comes round; the levels in between
    // need not hold its memory. A replayed level keeps it.
    if (!_currentPath.empty() && _currentPath != level->Path()) engine::Resources::Unload(_currentPath);
    _currentLevel.Reset(behaviour);
    _currentPath = level->Path();
    LevelStats::Current().Reset(_currentPath);
    engine::ObjectRef<InGameController> self(this);
    behaviour->Initialize([self, callback = std::move(callback)] {
        InGameController* c = self.Get();
        if (!c) return;
        if (PanelManager* panels = Nav::Panel()) panels->ChangePanel(GameContentTypes::InGamePanel);
        c->StartGame();
        if (callback) callback();
    });
}

void InGameController::StartGame() {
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
    UnRegisterEvents();
    EnumeratorExtensions::StartCoroutine(EndGameRoutine(success).Named("InGameController", "EndGameRoutine"), false);
}

engine::Routine InGameController::EndGameRoutine(bool success) {
    co_await engine::WaitForSeconds(1.0f);
    engine::Debug::Log("GameoverPanel");
    const int earnedCoin = engine::Random::Range(100, 200);
    if (PanelManager* panels = Nav::Panel())
        panels->ChangePanel(std::make_shared<GameOverPanelParams>(success, earnedCoin, [success] { GameEnded.Invoke(success); }));
}

void InGameController::Dispose() {
    if (LevelBehaviour* level = _currentLevel.Get()) {
        level->Dispose();
        engine::Destroy(level->GetGameObject());
    }
    _currentLevel.Reset();
}

}  // namespace crayon
