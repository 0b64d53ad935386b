#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/input/input.h"

namespace crayon {

class LevelBehaviour;
class MovementController;

// A player that plays through the input layer only: it presses the finger on the screen,
// drags sideways to steer and lifts it, exactly as a person would with one finger, and taps the
// buttons it has to (claiming rewards, buying upgrades at a level's start). It reads the scene to
// decide, never the movement directly. Deterministic: its choices depend on the frame's game
// state only, and a handicapped bot's noise on its own seed.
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
    // Where to tap to buy an upgrade, asked once at every level's start before the finger goes
    // down; false: nothing to buy.
    void SetUpgradeFinder(ButtonFinder finder) { _upgradeFinder = std::move(finder); }

    // A player less sure than the planner: it acts on what it saw `reactionSeconds` ago (steering
    // and lifting for blades alike), and its thumb wanders around where it means to steer by up
    // to `steeringNoise` sideways, drifting to a new offset every few tenths of a second. The
    // wandering comes from `seed`, never from the game's random numbers, so the game's own
    // draws are the same as with a good bot.
    struct Handicap {
        double reactionSeconds = 0;
        float steeringNoise = 0;
        uint32_t seed = 1;
    };
    void SetHandicap(const Handicap& handicap);
    // A first-time player: about a quarter of a second late, with an unsteady thumb.
    static Handicap Novice(uint32_t seed) { return {0.25, 0.5f, seed}; }

    void Poll(double now) override;

    int LevelsStarted() const { return _levelsStarted; }
    int UpgradesBought() const { return _upgradesBought; }
    bool IsHolding() const { return _holding; }

private:
    enum class State { Idle, WaitingToPress, Buying, Holding, Waiting, Released };
    void Press(const engine::Vector2& position);
    void Move(const engine::Vector2& position);
    void Release();
    void Steer(const MovementController& movement, float target);
    // What the bot acts on this frame: the planner's target and wait, as seen now or, with a
    // reaction delay, some frames ago.
    struct Seen {
        float target = 0;
        bool wait = false;
    };
    Seen Look(const LevelBehaviour& level, const MovementController& movement);
    float Wander();
    void TapButtons();
    static bool CoverShown();

    Planner _planner;
    engine::ObjectRef<MovementController> _movement;
    const LevelBehaviour* _movementLevel = nullptr;
    uint64_t _movementTreeVersion = 0;
    WaitPredicate _wait;
    int _waitFrames = 0;
    std::vector<ButtonFinder> _buttonFinders;
    ButtonFinder _upgradeFinder;
    bool _shopped = false;  // this level's upgrade decision is made
    int _buyFrames = 0;
    int _upgradesBought = 0;
    Handicap _handicap;
    std::deque<Seen> _seen;
    uint32_t _noiseState = 1;
    float _noiseTarget = 0, _noise = 0;
    int _noiseFrames = 0;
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
