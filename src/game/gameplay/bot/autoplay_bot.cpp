#include "src/game/gameplay/bot/autoplay_bot.h"

#include <algorithm>
#include <cmath>


#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/controllers/movement_controller.h"
#include "src/game/gameplay/models/in_game_hud.h"

namespace crayon {

namespace {
// Frames the bot waits after a level appears before it touches the screen: a person looks first.
constexpr int kReactionFrames = 20;
}  // namespace

AutoplayBot::AutoplayBot() {
    engine::Input::AddSource(this);
    _completeToken = LevelBehaviour::OnComplete.Add([this] { _levelOver = true; });
}

AutoplayBot::~AutoplayBot() {
    LevelBehaviour::OnComplete.Remove(_completeToken);
    engine::Input::RemoveSource(this);
}

bool AutoplayBot::CoverShown() {
    CrossfadeBehaviour* cover = CrossfadeBehaviour::Instance();
    return cover && cover->GetGameObject().ActiveInHierarchy();
}

void AutoplayBot::Press(const engine::Vector2& position) {
    _finger = position;
    engine::Input::Push({engine::RawInputEvent::Kind::PointerDown, 0, position});
    _holding = true;
}

void AutoplayBot::Move(const engine::Vector2& position) {
    if (position == _finger) return;
    _finger = position;
    engine::Input::Push({engine::RawInputEvent::Kind::PointerMove, 0, position});
}

void AutoplayBot::Release() {
    if (!_holding) return;
    engine::Input::Push({engine::RawInputEvent::Kind::PointerUp, 0, _finger});
    _holding = false;
}

void AutoplayBot::Poll(double) {
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    InGameController* game = InGameController::HasInstance() ? InGameController::Instance() : nullptr;
    LevelBehaviour* level = game ? game->CurrentLevel() : nullptr;
    if (level != _level) {
        // A new level (or none): start over.
        if (_holding) Release();
        _level = level;
        _levelFrame = 0;
        _levelOver = false;
        _state = level ? State::WaitingToPress : State::Idle;
        if (level) ++_levelsStarted;
    }
    if (_state == State::Idle || !level) {
        TapButtons();
        return;
    }
    ++_levelFrame;
    MovementController* movement = level->GetGameObject().GetComponentInChildren<MovementController>();
    if (_levelOver || !movement) {
        Release();
        _state = State::Released;
        TapButtons();
        return;
    }
    switch (_state) {
        case State::WaitingToPress:
            // Press once the level is on screen: its panel is up and the cover has gone.
            if (_levelFrame >= kReactionFrames && InGameHud::Active() && !CoverShown()) {
                Press({width * 0.5f, height * 0.45f});
                _state = State::Holding;
            }
            break;
        case State::Holding:
            if (_wait && _wait(*level, *movement)) {
                // Lift to let the danger pass, as a player would.
                Release();
                _state = State::Waiting;
                _waitFrames = 0;
                break;
            }
            Steer(*level, *movement);
            break;
        case State::Waiting:
            ++_waitFrames;
            if (_waitFrames >= 3 && !(_wait && _wait(*level, *movement))) {
                Press(_finger);
                _state = State::Holding;
            }
            break;
        default: break;
    }
}

void AutoplayBot::Steer(const LevelBehaviour& level, const MovementController& movement) {
    engine::Transform* lateral = movement.LateralTransform();
    if (!lateral) return;
    float target = 0;
    if (_planner) {
        target = _planner(level, movement);
    } else if (engine::SplineFollower* follower = movement.Follower()) {
        // With nothing to aim at, weave gently across the track as a player idly would.
        target = 1.2f * std::sin(follower->GetDistance() / 7.0f);
    }
    const float range = movement.MoveRange();
    const float want = engine::Mathf::Clamp(target, -range, range);
    const float current = lateral->GetLocalPosition().x;
    // The movement turns a finger step of dx (a share of the screen width) into
    // dx * frame time * sensitivity sideways; the bot closes the gap over a few frames, like a
    // thumb, and never faster than a fifth of the screen a frame.
    const float dt = std::max(engine::Time::FixedDeltaTime(), engine::Time::DeltaTime());
    const float gain = dt * 200.f;
    float step = (want - current) * 0.35f / gain;
    step = engine::Mathf::Clamp(step, -0.2f, 0.2f);
    const float width = static_cast<float>(engine::Screen::Width());
    engine::Vector2 next = _finger;
    next.x = engine::Mathf::Clamp(_finger.x + step * width, 2.f, width - 2.f);
    Move(next);
}

void AutoplayBot::TapButtons() {
    if (_holding) return;
    if (_tapCooldown > 0) {
        --_tapCooldown;
        return;
    }
    if (_tapDown) {
        engine::Input::Push({engine::RawInputEvent::Kind::PointerUp, 0, _finger});
        _tapDown = false;
        _tapCooldown = 30;
        return;
    }
    for (auto& finder : _buttonFinders) {
        engine::Vector2 at;
        if (finder && finder(at)) {
            _finger = at;
            engine::Input::Push({engine::RawInputEvent::Kind::PointerDown, 0, at});
            _tapDown = true;
            return;
        }
    }
}

}  // namespace crayon
