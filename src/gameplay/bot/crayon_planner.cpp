/*
 * Turns the state of a level into one number, the lateral offset to steer toward. When the level
 * differs from that of the last call, Scan projects its pick-ups, dots and blockers onto the
 * track; later calls reuse those places and ask Pending which pieces still count. The nearest goal
 * ahead sets the offset, then blockers may push it to one side. Without a follower, a spline or a
 * lateral transform the answer is 0.
 */
#include "src/gameplay/bot/crayon_planner.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "src/gameplay/behaviours/collectable_part_behaviour.h"
#include "src/gameplay/behaviours/dot_behaviour.h"
#include "src/gameplay/behaviours/level_behaviour.h"
#include "src/gameplay/behaviours/obstacle_object.h"
#include "src/gameplay/controllers/crayon_stack_controller.h"
#include "src/gameplay/controllers/movement_controller.h"

namespace crayon {

namespace {

// A blocker's half width and the crayon's, with room to spare.
constexpr float kBlockerClearance = 0.75f + 0.23f + 0.25f;

}  // namespace

void CrayonPlanner::Scan(const LevelBehaviour& level, const engine::Spline& track) {
    _pieces.clear();
    const engine::GameObject& root = level.GetGameObject();
    auto add = [&](Kind kind, engine::Behaviour& behaviour) {
        const engine::Vector3 p = behaviour.GetTransform().GetPosition();
        const engine::SplineSample s = track.Project(p);
        // The dot product with the sample's right vector gives a signed offset: with a unit
        // vector, a piece 1.5 to the right gets 1.5 and one as far to the left gets -1.5.
        _pieces.push_back({kind, s.distance, glm::dot(p - s.position, s.right), engine::ObjectRef<engine::Behaviour>(&behaviour)});
    };
    std::vector<CollectablePartBehaviour*> pickups;
    root.GetComponentsInChildren(pickups);
    for (auto* p : pickups) add(Kind::Pickup, *p);
    std::vector<DotBehaviour*> dots;
    root.GetComponentsInChildren(dots);
    for (auto* d : dots) add(Kind::Dot, *d);
    std::vector<BlockerBehaviour*> blockers;
    root.GetComponentsInChildren(blockers);
    for (auto* b : blockers) add(Kind::Blocker, *b);
}

// Pieces that are destroyed or inactive are filtered out here, so the cached list needs no pruning
// during play.
bool CrayonPlanner::Pending(const Piece& piece) {
    engine::Behaviour* b = piece.behaviour.Get();
    if (!b || !b->GetGameObject().ActiveInHierarchy()) return false;
    // Scan set the kind from the type it searched for, which is what makes these static casts
    // valid.
    switch (piece.kind) {
        case Kind::Pickup: return !static_cast<CollectablePartBehaviour*>(b)->IsCollected();
        case Kind::Dot: {
            auto* dot = static_cast<DotBehaviour*>(b);
            return !dot->IsCollected && !dot->IsMissed();
        }
        case Kind::Blocker: {
            auto* blocker = static_cast<BlockerBehaviour*>(b);
            // A blocker without a _main counts until it is hit; one with a _main also stops
            // counting when that object is switched off.
            return !blocker->IsHit() && (!blocker->_main || blocker->_main->ActiveSelf());
        }
    }
    return false;
}

float CrayonPlanner::operator()(const LevelBehaviour& level, const MovementController& movement) {
    engine::SplineFollower* follower = movement.Follower();
    engine::Transform* lateral = movement.LateralTransform();
    if (!follower || !follower->GetSpline() || !lateral) return 0;
    if (&level != _level) {
        _level = &level;
        Scan(level, *follower->GetSpline());
    }
    const float here = follower->GetDistance();
    const float x = lateral->GetLocalPosition().x;

    // The nearest pick-up or dot ahead.
    float want = x, nearest = kGoalLookAhead;
    // The limit starts at 9 and shrinks with each match, so the list needs no sorting: of goals 6
    // and 4 ahead, the one at 4 wins. Goals less than 0.2 ahead are too close to steer for.
    for (const Piece& piece : _pieces) {
        if (piece.kind == Kind::Blocker || !Pending(piece)) continue;
        const float ahead = piece.distance - here;
        if (ahead > 0.2f && ahead < nearest) {
            nearest = ahead;
            want = piece.lateral;
        }
    }

    // Round the blockers in the way; a boosting crayon breaks them instead.
    const CrayonStackController* stack = level.GetGameObject().GetComponentInChildren<CrayonStackController>();
    if (stack && stack->IsBoostOn) return want;
    const float range = movement.MoveRange();
    // Each blocker is tested against the offset as earlier ones left it, so the order of the list
    // matters.
    for (const Piece& piece : _pieces) {
        if (piece.kind != Kind::Blocker || !Pending(piece)) continue;
        const float ahead = piece.distance - here;
        // A blocker up to 0.4 behind still counts, which keeps the crayon from cutting back in
        // while it passes.
        if (ahead < -0.4f || ahead > kBlockerLookAhead) continue;
        if (std::fabs(want - piece.lateral) >= kBlockerClearance) continue;
        // The clearance is 1.23, so a blocker at 0.5 offers -0.73 and 1.73. With a range of 1.5
        // only the left fits; with a range of 2 and the crayon at 1.4, the right is nearer, 0.33
        // against 2.13. If neither fits, the offset stays.
        const float left = piece.lateral - kBlockerClearance, right = piece.lateral + kBlockerClearance;
        const bool leftFits = left >= -range, rightFits = right <= range;
        if (leftFits && (!rightFits || std::fabs(left - x) <= std::fabs(right - x))) want = left;
        else if (rightFits) want = right;
    }
    return want;
}

}  // namespace crayon
