#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/routines/routine.h"
#include "src/kit/utils/helpers/singleton_behaviour.h"

namespace crayon {

class LevelBehaviour;

// Chooses, creates, starts and ends one level.
class InGameController : public SingletonBehaviour<InGameController> {
public:
    std::string_view TypeName() const override { return "InGameController"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static inline engine::Event<>& GameStarted = *new engine::Event<>();
    static inline engine::Event<bool>& GameEnded = *new engine::Event<bool>();
    // A level did not load: its path and the reason. Raised before the notice is shown.
    static inline engine::Event<std::string, std::string>& LevelLoadFailed =
        *new engine::Event<std::string, std::string>();
    // Loads that fail one after the other before the game gives up (fewer when the list is
    // shorter: every level of it has failed then).
    static constexpr int kMaxFailuresInARow = 3;
    // How long the notice of a failed load stays up before the game goes on (real time).
    static constexpr float kFailureNoticeSeconds = 3.f;
    // The exit status of a game that gave up because its levels do not load.
    static constexpr int kCannotGoOnExitStatus = 3;

    const std::vector<std::string>& Levels() const { return _levelList; }
    LevelBehaviour* CurrentLevel() const { return _currentLevel.Get(); }

    // Creates and starts the level of the current player level; callback after it started.
    void Initialize(std::function<void()> callback);
    // The level template for a player level ("Levels/Level_" + a name of the list, repeating).
    std::shared_ptr<const engine::Template> GetLevelToLoad(int playerLevel) const;
    static std::string LevelPathFor(const std::vector<std::string>& levels, int playerLevel);
    void Dispose();
    // Loads that have failed since the last level that loaded.
    int FailuresInARow() const { return _failuresInARow; }
    // Levels of the list passed over this run because they did not load.
    int LevelsSkipped() const { return _levelsSkipped; }

    void StartGame();
    void EndGame(bool success);
    void OnLevelCompleted(bool isSuccess);
    void RegisterEvents();
    void UnRegisterEvents();

    std::vector<std::string> _levelList;

protected:
    void OnDestroy() override { UnRegisterEvents(); }

private:
    static engine::Routine EndGameRoutine(bool success);
    // The level at `path` did not load: log it, show the notice, then try the next level of
    // the list, or quit once too many have failed in a row.
    void OnLevelLoadFailed(const std::string& path, const std::string& reason, std::function<void()> callback);

    int _failuresInARow = 0;
    int _levelsSkipped = 0;

    engine::ObjectRef<LevelBehaviour> _currentLevel;
    engine::EventToken _completedToken;
    std::string _currentPath;
    std::string _logLine;  // the level's log lines are written into it (no allocation per level)
};

}  // namespace crayon
