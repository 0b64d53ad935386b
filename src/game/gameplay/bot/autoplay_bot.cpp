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
// The upgrade buttons grow in a half second after the level appears; the bot looks at them then.
constexpr int kShopFrames = 40;
// Frames a tap on an upgrade button is followed by before the finger goes down to play.
constexpr int kAfterBuyFrames = 12;
// A wandering thumb picks a new offset this often, and moves a share of the way there a frame.
constexpr int kWanderFrames = 18;
constexpr float kWanderFollow = 0.15f;
}  // namespace

void AutoplayBot::SetHandicap(const Handicap& handicap) {
    _handicap = handicap;
    _noiseState = handicap.seed ? handicap.seed : 1;
    _seen.clear();
}

float AutoplayBot::Wander() {
    if (_handicap.steeringNoise <= 0) return 0;
    if (_noiseFrames-- <= 0) {
        _noiseFrames = kWanderFrames;
        // xorshift32: the same offsets on every platform for the same seed.
        _noiseState ^= _noiseState << 13;
        _noiseState ^= _noiseState >> 17;
        _noiseState ^= _noiseState << 5;
        const float unit = static_cast<float>(_noiseState) / 4294967295.f;  // 0 to 1
        _noiseTarget = (unit * 2.f - 1.f) * _handicap.steeringNoise;
    }
    _noise += (_noiseTarget - _noise) * kWanderFollow;
    return _noise;
}

AutoplayBot::Seen AutoplayBot::Look(const LevelBehaviour& level, const MovementController& movement) {
    Seen now;
    if (_planner) {
        now.target = _planner(level, movement);
    } else if (engine::SplineFollower* follower = movement.Follower()) {
        // With nothing to aim at, weave gently across the track as a player idly would.
        now.target = 1.2f * std::sin(follower->GetDistance() / 7.0f);
    }
    now.wait = _wait && _wait(level, movement);
    const int delay = static_cast<int>(std::lround(_handicap.reactionSeconds / engine::Time::FixedDeltaTime()));
    if (delay <= 0) return now;
    _seen.push_back(now);
    if (static_cast<int>(_seen.size()) <= delay) return _seen.front();
    const Seen old = _seen.front();
    _seen.pop_front();
    return old;
}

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
        _shopped = !_upgradeFinder;
        _seen.clear();
        _state = level ? State::WaitingToPress : State::Idle;
        if (level) ++_levelsStarted;
    }
    if (_state == State::Idle || !level) {
        TapButtons();
        return;
    }
    ++_levelFrame;
    // Looked up again only when an object tree has changed since.
    if (engine::GameObject::TreeVersion() != _movementTreeVersion || _movementLevel != level) {
        _movementTreeVersion = engine::GameObject::TreeVersion();
        _movementLevel = level;
        _movement.Reset(level->GetGameObject().GetComponentInChildren<MovementController>());
    }
    MovementController* movement = _movement.Get();
    if (_levelOver || !movement) {
        Release();
        _state = State::Released;
        TapButtons();
        return;
    }
    switch (_state) {
        case State::WaitingToPress: {
            // Press once the level is on screen: its panel is up and the cover has gone; a
            // slower player also takes longer to start.
            const int look = kReactionFrames +
                             static_cast<int>(std::lround(_handicap.reactionSeconds / engine::Time::FixedDeltaTime()));
            if (_levelFrame < look || !InGameHud::Active() || CoverShown()) break;
            if (!_shopped) {
                if (_levelFrame < kShopFrames) break;
                _shopped = true;
                engine::Vector2 at;
                if (_upgradeFinder(at)) {
                    _finger = at;
                    engine::Input::Push({engine::RawInputEvent::Kind::PointerDown, 0, at});
                    _state = State::Buying;
                    _buyFrames = 0;
                    break;
                }
            }
            Press({width * 0.5f, height * 0.45f});
            _state = State::Holding;
            break;
        }
        case State::Buying:
            if (++_buyFrames == 1) {
                engine::Input::Push({engine::RawInputEvent::Kind::PointerUp, 0, _finger});
                ++_upgradesBought;
            }
            if (_buyFrames >= kAfterBuyFrames) _state = State::WaitingToPress;
            break;
        case State::Holding: {
            const Seen seen = Look(*level, *movement);
            if (seen.wait) {
                // Lift to let the danger pass, as a player would.
                Release();
                _state = State::Waiting;
                _waitFrames = 0;
                break;
            }
            Steer(*movement, seen.target + Wander());
            break;
        }
        case State::Waiting: {
            ++_waitFrames;
            const Seen seen = Look(*level, *movement);
            if (_waitFrames >= 3 && !seen.wait) {
                Press(_finger);
                _state = State::Holding;
            }
            break;
        }
        default: break;
    }
}

void AutoplayBot::Steer(const MovementController& movement, float target) {
    engine::Transform* lateral = movement.LateralTransform();
    if (!lateral) return;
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
