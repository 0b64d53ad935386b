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

    const std::vector<std::string>& Levels() const { return _levelList; }
    LevelBehaviour* CurrentLevel() const { return _currentLevel.Get(); }

    // Creates and starts the level of the current player level; callback after it started.
    void Initialize(std::function<void()> callback);
    // The level template for a player level ("Levels/Level_" + a name of the list, repeating).
    std::shared_ptr<const engine::Template> GetLevelToLoad(int playerLevel) const;
    static std::string LevelPathFor(const std::vector<std::string>& levels, int playerLevel);
    void Dispose();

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

    engine::ObjectRef<LevelBehaviour> _currentLevel;
    engine::EventToken _completedToken;
    std::string _currentPath;
    std::string _logLine;  // the level's log lines are written into it (no allocation per level)
};

}  // namespace crayon
