#include "src/game/gameplay/bot/crayon_planner.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "src/game/gameplay/behaviours/collectable_part_behaviour.h"
#include "src/game/gameplay/behaviours/dot_behaviour.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/behaviours/obstacle_object.h"
#include "src/game/gameplay/bot/autoplay_bot.h"
#include "src/game/gameplay/controllers/crayon_stack_controller.h"
#include "src/game/gameplay/controllers/movement_controller.h"

namespace crayon {

namespace {

// A blocker's half width and the crayon's, with room to spare.
constexpr float kBlockerClearance = 0.75f + 0.3f + 0.2f;
// The blade's half width and the crayon's, with room to spare: closer than this across the
// track, a blade at the crayon's height cuts it.
constexpr float kBladeReach = 0.5f + 0.3f + 0.5f;
// Where the crayon decides before a blade (track units ahead of it): from kBladeDecide on it
// waits unless the blade is swinging away; nearer than kBladeCommit a moving crayon goes on
// whatever the blade does: stopping takes it most of a unit further, into the swing, which
// reaches about a unit before the pivot.
constexpr float kBladeDecide = 2.6f;
constexpr float kBladeCommit = 2.f;
// How far ahead a blade draws the crayon to an edge of the track, and where there.
constexpr float kBladeCentreAhead = 5.f;
constexpr float kBladeEdge = 1.9f;
// The blade's swing reaches this far along the track past its pivot: the crayon keeps to the
// edge until it is that far beyond.
constexpr float kBladeBehind = 2.f;
// A crayon already stopping before a blade goes on only from this close.
constexpr float kBladeCommitStopped = 0.5f;

// Whether the boost still runs when the crayon has passed something `ahead` (track units) by
// `beyond`: a boost that ends on the way is no cover.
bool BoostCovers(const CrayonStackController* stack, float ahead, float beyond) {
    constexpr float kBoostSpeed = 6.f, kMargin = 0.25f;
    return stack && stack->IsBoostOn && stack->RemainingBoostTime() > (ahead + beyond) / kBoostSpeed + kMargin;
}

}  // namespace

CrayonPlanner::CrayonPlanner() {
    constexpr size_t kPieces = 1024, kOfAKind = 512;
    _pieces.reserve(kPieces);
    _inReach.reserve(kPieces);
    _alongTrack.reserve(kPieces);
    _alongTrackDistance.reserve(kPieces);
    _unplaced.reserve(kPieces);
    _near.reserve(kPieces);
    _pickups.reserve(kOfAKind);
    _dots.reserve(kOfAKind);
    _blockers.reserve(kOfAKind);
    _cutters.reserve(kOfAKind);
}

void CrayonPlanner::Scan(const LevelBehaviour& level, const engine::Spline& track) {
    _pieces.clear();
    const engine::GameObject& root = level.GetGameObject();
    auto add = [&](Kind kind, engine::Behaviour& behaviour) {
        const engine::Vector3 p = behaviour.GetTransform().GetPosition();
        const engine::SplineSample s = track.Project(p);
        _pieces.push_back(
            {kind, s.distance, glm::dot(p - s.position, s.right), engine::ObjectRef<engine::Behaviour>(&behaviour)});
    };
    _pickups.clear();
    root.GetComponentsInChildren(_pickups);
    for (auto* p : _pickups) add(Kind::Pickup, *p);
    _dots.clear();
    root.GetComponentsInChildren(_dots);
    for (auto* d : _dots) add(Kind::Dot, *d);
    _blockers.clear();
    root.GetComponentsInChildren(_blockers);
    for (auto* b : _blockers) add(Kind::Blocker, *b);
    _cutters.clear();
    root.GetComponentsInChildren(_cutters);
    for (auto* c : _cutters) add(Kind::Cutter, *c);
    _alongTrack.clear();
    _unplaced.clear();
    for (uint32_t i = 0; i < _pieces.size(); ++i)
        (std::isnan(_pieces[i].distance) ? _unplaced : _alongTrack).push_back(i);
    std::sort(_alongTrack.begin(), _alongTrack.end(), [this](uint32_t a, uint32_t b) {
        return _pieces[a].distance < _pieces[b].distance || (_pieces[a].distance == _pieces[b].distance && a < b);
    });
    _alongTrackDistance.clear();
    for (uint32_t i : _alongTrack) _alongTrackDistance.push_back(_pieces[i].distance);
}

void CrayonPlanner::FindNear(float here) {
    _near.clear();
    if (!std::isfinite(here)) {
        for (uint32_t i = 0; i < _pieces.size(); ++i) _near.push_back(i);
        return;
    }
    // Every test of the steering asks for a piece between kBladeBehind behind the crayon and
    // kGoalLookAhead ahead of it; a unit more either side is far beyond the rounding of a
    // distance, so a piece outside passes none of them.
    constexpr float kBehind = std::max({kBladeBehind, 0.4f, -0.2f}) + 1.f;
    constexpr float kAhead = std::max({kGoalLookAhead, kBladeCentreAhead, kBlockerLookAhead}) + 1.f;
    const auto from = std::lower_bound(_alongTrackDistance.begin(), _alongTrackDistance.end(), here - kBehind);
    const auto to = std::upper_bound(from, _alongTrackDistance.end(), here + kAhead);
    for (auto it = from; it != to; ++it)
        _near.push_back(_alongTrack[static_cast<size_t>(it - _alongTrackDistance.begin())]);
    _near.insert(_near.end(), _unplaced.begin(), _unplaced.end());
    std::sort(_near.begin(), _near.end());
}

bool CrayonPlanner::Pending(const Piece& piece) {
    engine::Behaviour* b = piece.behaviour.Get();
    if (!b || !b->GetGameObject().ActiveInHierarchy()) return false;
    switch (piece.kind) {
        case Kind::Pickup: return !static_cast<CollectablePartBehaviour*>(b)->IsCollected();
        case Kind::Dot: {
            auto* dot = static_cast<DotBehaviour*>(b);
            return !dot->IsCollected && !dot->IsMissed();
        }
        case Kind::Blocker: {
            auto* blocker = static_cast<BlockerBehaviour*>(b);
            return !blocker->IsHit() && (!blocker->_main || blocker->_main->ActiveSelf());
        }
        case Kind::Cutter: return static_cast<CutterBehaviour*>(b)->IsSwinging();
    }
    return false;
}

void CrayonPlanner::EnsureScanned(const LevelBehaviour& level, const MovementController& movement) {
    engine::SplineFollower* follower = movement.Follower();
    // Compared through a reference that dies with the level: the next level may well be built at
    // the same address.
    if (_level.Get() != &level && follower && follower->GetSpline()) {
        _level.Reset(&level);
        Scan(level, *follower->GetSpline());
    }
}

const CrayonStackController* CrayonPlanner::Stack(const LevelBehaviour& level) {
    const uint64_t version = engine::GameObject::TreeVersion();
    if (_stackLevel.Get() != &level || version != _stackTreeVersion) {
        _stackLevel.Reset(&level);
        _stackTreeVersion = version;
        _stack.Reset(level.GetGameObject().GetComponentInChildren<CrayonStackController>());
    }
    return _stack.Get();
}

float CrayonPlanner::operator()(const LevelBehaviour& level, const MovementController& movement) {
    engine::SplineFollower* follower = movement.Follower();
    engine::Transform* lateral = movement.LateralTransform();
    if (!follower || !follower->GetSpline() || !lateral) return 0;
    EnsureScanned(level, movement);
    const float here = follower->GetDistance();
    const float x = lateral->GetLocalPosition().x;
    const CrayonStackController* stack = Stack(level);
    const float range = movement.MoveRange() - 0.1f;
    FindNear(here);

    // The nearest thing to take ahead pulls hardest (a dot section is followed dot by dot).
    const Piece* nearest = nullptr;
    for (uint32_t i : _near) {
        const Piece& piece = _pieces[i];
        if (piece.kind != Kind::Pickup && piece.kind != Kind::Dot) continue;
        const float ahead = piece.distance - here;
        if (ahead < 0.2f || ahead > kGoalLookAhead || !Pending(piece)) continue;
        if (!nearest || ahead < nearest->distance - here) nearest = &piece;
    }
    // A blade ahead: near the edge of the track it comes by only at the end of its swing on that
    // side; the crayon keeps to the edge it is nearer.
    bool bladeAhead = false;
    for (uint32_t i : _near) {
        const Piece& piece = _pieces[i];
        const float ahead = piece.distance - here;
        if (piece.kind == Kind::Cutter && !BoostCovers(stack, ahead, 1.f) && ahead > -kBladeBehind &&
            ahead < kBladeCentreAhead && Pending(piece))
            bladeAhead = true;
    }
    // The pieces that count for every lane, found once for all of them.
    _inReach.clear();
    for (uint32_t i : _near) {
        const Piece& piece = _pieces[i];
        const float ahead = piece.distance - here;
        if (piece.kind == Kind::Blocker) {
            if (ahead < -0.4f || ahead > kBlockerLookAhead || BoostCovers(stack, ahead, 0.6f) || !Pending(piece))
                continue;
            _inReach.push_back({piece.kind, piece.lateral, 0});
        } else if (piece.kind == Kind::Pickup || piece.kind == Kind::Dot) {
            if (ahead < 0.2f || ahead > kGoalLookAhead || !Pending(piece)) continue;
            _inReach.push_back({piece.kind, piece.lateral, 1.f - ahead / kGoalLookAhead});
        }
    }
    float best = x, bestScore = -1e9f;
    for (int i = -12; i <= 12; ++i) {
        const float lane = range * static_cast<float>(i) / 12.f;
        float score = -0.15f * std::fabs(lane - x);
        if (bladeAhead) score -= 20.f * std::fabs(lane - (x < 0 ? -kBladeEdge : kBladeEdge));
        if (nearest && std::fabs(lane - nearest->lateral) < 0.3f)
            score += 8.f * (1.f - (nearest->distance - here) / kGoalLookAhead);
        for (const InReach& piece : _inReach) {
            if (piece.kind == Kind::Blocker) {
                if (std::fabs(lane - piece.lateral) < kBlockerClearance) score -= 100.f;
            } else {
                const float closeness = piece.closeness;
                const float miss = std::fabs(lane - piece.lateral);
                const float value = piece.kind == Kind::Pickup ? 5.f : 3.f;
                if (miss < 0.45f) score += value * closeness;
                else score += value * closeness * std::max(0.f, 1.f - miss) * 0.3f;
            }
        }
        if (score > bestScore + 1e-4f) {
            bestScore = score;
            best = lane;
        }
    }
    return best;
}

bool CrayonPlanner::ShouldWait(const LevelBehaviour& level, const MovementController& movement) {
    engine::SplineFollower* follower = movement.Follower();
    engine::Transform* lateral = movement.LateralTransform();
    if (!follower || !follower->GetSpline() || !lateral) return false;
    EnsureScanned(level, movement);
    const CrayonStackController* stack = Stack(level);
    if (!stack) return false;
    const float here = follower->GetDistance();
    const engine::Vector3 crayon = lateral->GetPosition();
    const float x = lateral->GetLocalPosition().x;
    bool wait = false;
    for (Piece& piece : _pieces) {
        if (piece.kind != Kind::Cutter) continue;
        const float ahead = piece.distance - here;
        if (ahead < -1.f || ahead > kBladeDecide + 2.f || !Pending(piece)) {
            piece.bladeSeen = false;
            continue;
        }
        auto* cutter = static_cast<CutterBehaviour*>(piece.behaviour.Get());
        engine::Collider* blade = cutter->_collider.Get();
        if (!blade) continue;
        // Watched from a little before the decision, so its swing is known by then.
        const engine::Vector3 b = blade->GetTransform().GetPosition();
        const engine::SplineSample s = follower->GetSpline()->Project(b);
        const float bladeLateral = glm::dot(b - s.position, s.right);
        const bool seen = piece.bladeSeen;
        const float before = piece.bladeLateral;
        // The lowest the blade can come: its arm's full length under the pivot.
        const engine::Vector3 pivot = cutter->GetTransform().GetPosition();
        const float lowest = pivot.y - glm::length(b - pivot);
        piece.bladeLowest = seen ? std::min({piece.bladeLowest, b.y, lowest}) : std::min(b.y, lowest);
        piece.bladeLateral = bladeLateral;
        piece.bladeSeen = true;
        const bool waited = piece.bladeWaited;
        piece.bladeWaited = false;
        if (ahead < (waited ? kBladeCommitStopped : kBladeCommit) || ahead > kBladeDecide ||
            BoostCovers(stack, ahead, 1.f))
            continue;
        // Only a crayon that stands taller than the blade's lowest point can be cut.
        if (crayon.y + stack->CurrentHeight() < piece.bladeLowest - 0.9f) {
            piece.bladeWaited = waited;
            continue;
        }
        const float gap = std::fabs(bladeLateral - x);
        const bool away = seen && std::fabs(bladeLateral - x) > std::fabs(before - x) + 1e-4f;
        if (gap < kBladeReach || !away) wait = piece.bladeWaited = true;
    }
    return wait;
}

void SteerWithPlanner(AutoplayBot& bot) {
    auto planner = std::make_shared<CrayonPlanner>();
    bot.SetPlanner([planner](const LevelBehaviour& level, const MovementController& movement) {
        return (*planner)(level, movement);
    });
    bot.SetWaitPredicate([planner](const LevelBehaviour& level, const MovementController& movement) {
        return planner->ShouldWait(level, movement);
    });
}

}  // namespace crayon
