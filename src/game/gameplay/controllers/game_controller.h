#pragma once

#include <functional>
#include <string_view>

#include "engine/core/event.h"
#include "src/kit/utils/helpers/singleton_behaviour.h"

namespace crayon {

// Start-up of the game and its level loop: load the player's stats, open the loading panel,
// wait for the game-management client, then cover, play, end, game over, advance — for ever.
class GameController : public SingletonBehaviour<GameController> {
public:
    std::string_view TypeName() const override { return "GameController"; }

    static inline engine::Event<>& InsufficientFundOccured = *new engine::Event<>();
    static inline engine::Event<bool>& Initialized = *new engine::Event<bool>();

    bool IsInitialized() const { return _isInitialized; }
    void SetIsInitialized(bool value);

    void InitializeGame();
    void LoadMiniGame();
    void DoAfterInitialized(std::function<void()> action);
    // Raises InsufficientFundOccured when anyone listens.
    static void InsufficientFunds();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    void OnAwake() override;
    void OnDestroy() override;

private:
    void OnGameStarted();
    void OnGameEnded(bool success);

    bool _isInitialized = false;
    engine::EventToken _startedToken, _endedToken;
};

}  // namespace crayon
