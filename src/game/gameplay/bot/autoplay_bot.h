#pragma once

#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/mathf.h"
#include "engine/input/input.h"

namespace crayon {

class LevelBehaviour;
class MovementController;

// A player that plays through the input layer only: it presses the finger on the screen,
// drags sideways to steer and lifts it, exactly as a person would with one finger, and taps the
// buttons it has to. It reads the scene to decide, never the movement directly. Deterministic:
// its choices depend on the frame's game state only.
class AutoplayBot final : public engine::IInputSource {
public:
    // Where the bot wants the crayon sideways, given the level in play (a lateral offset on the
    // track); the default steers toward the centre. Gameplay installs a better planner.
    using Planner = std::function<float(const LevelBehaviour& level, const MovementController& movement)>;
    // Returns the screen position (pixels, bottom-left origin) of a button the bot should tap
    // now, or false when there is none.
    using ButtonFinder = std::function<bool(engine::Vector2& position)>;

    AutoplayBot();  // registers with Input
    ~AutoplayBot() override;
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    void SetPlanner(Planner planner) { _planner = std::move(planner); }
    // True while the finger should stay up (to let a danger pass); the bot lifts and presses again.
    using WaitPredicate = std::function<bool(const LevelBehaviour& level, const MovementController& movement)>;
    void SetWaitPredicate(WaitPredicate wait) { _wait = std::move(wait); }
    void AddButtonFinder(ButtonFinder finder) { _buttonFinders.push_back(std::move(finder)); }

    void Poll(double now) override;

    int LevelsStarted() const { return _levelsStarted; }
    bool IsHolding() const { return _holding; }

private:
    enum class State { Idle, WaitingToPress, Holding, Waiting, Released };
    void Press(const engine::Vector2& position);
    void Move(const engine::Vector2& position);
    void Release();
    void Steer(const LevelBehaviour& level, const MovementController& movement);
    void TapButtons();
    static bool CoverShown();

    Planner _planner;
    WaitPredicate _wait;
    int _waitFrames = 0;
    std::vector<ButtonFinder> _buttonFinders;
    State _state = State::Idle;
    const LevelBehaviour* _level = nullptr;
    int _levelFrame = 0;
    bool _holding = false;
    bool _levelOver = false;
    engine::Vector2 _finger{0};
    int _tapCooldown = 0;
    bool _tapDown = false;
    int _levelsStarted = 0;
    engine::EventToken _completeToken;
};

}  // namespace crayon
