#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Behaviour;
class Spline;
}  // namespace engine

namespace crayon {

class BlockerBehaviour;
class CollectablePartBehaviour;
class CrayonStackController;
class CutterBehaviour;
class DotBehaviour;
class LevelBehaviour;
class MovementController;

// Where a player who knows the crayon's rules steers (the autoplay bot's planner): it scores
// lanes across the track — a lane that runs into a blocker ahead is out unless the crayon is
// boosting, a lane with a pick-up or dot ahead scores by how near it is, and moving far costs a
// little — and takes the best; with a blade just ahead it keeps to the nearer edge of the
// track, which the blade reaches only at the end of its swing. It also tells when to lift the finger before a blade
// that stands low enough to cut the crayon: the crayon waits unless the blade has just swung past it and is moving away
// (so it is a whole swing from coming back), and once close to the blade it goes on (closer still when it was already
// stopping there). It reads the level's pieces once per level, by their place along the track and across it, and then
// only their state.
class CrayonPlanner {
public:
    // Room for the pieces of the largest level, so that scanning a new level allocates nothing.
    CrayonPlanner();

    // The wanted lateral offset on the track.
    float operator()(const LevelBehaviour& level, const MovementController& movement);
    // True while the finger should stay up to let a cutter's blade pass.
    bool ShouldWait(const LevelBehaviour& level, const MovementController& movement);

    // How far ahead the planner looks for something to take, and for blockers to avoid.
    static constexpr float kGoalLookAhead = 9.f;
    static constexpr float kBlockerLookAhead = 4.5f;

private:
    enum class Kind { Pickup, Dot, Blocker, Cutter };
    void EnsureScanned(const LevelBehaviour& level, const MovementController& movement);
    struct Piece {
        Kind kind;
        float distance;  // along the track
        float lateral;   // across it, to the right
        engine::ObjectRef<engine::Behaviour> behaviour;
        // A blade's lateral offset at the last look, to tell where it swings to, and the lowest
        // height it comes to.
        float bladeLateral = 0;
        float bladeLowest = 0;
        bool bladeSeen = false;
        bool bladeWaited = false;  // the crayon waited for it at the last look
    };
    void Scan(const LevelBehaviour& level, const engine::Spline& track);
    static bool Pending(const Piece& piece);
    // The level's crayon, looked up again only when an object tree has changed since.
    const CrayonStackController* Stack(const LevelBehaviour& level);

    // What scores the lanes this frame, in the order of _pieces: a blocker in the way (no
    // closeness) or something to take.
    struct InReach {
        Kind kind;
        float lateral;
        float closeness;
    };
    std::vector<InReach> _inReach;
    // The pieces by their place along the track (those whose place is not a number apart), and
    // this frame's pieces near the crayon in the order of _pieces: only they can count.
    std::vector<uint32_t> _alongTrack;
    std::vector<float> _alongTrackDistance;
    std::vector<uint32_t> _unplaced;
    std::vector<uint32_t> _near;
    void FindNear(float here);
    engine::ObjectRef<const CrayonStackController> _stack;
    engine::ObjectRef<const LevelBehaviour> _stackLevel;
    uint64_t _stackTreeVersion = 0;

    engine::ObjectRef<const LevelBehaviour> _level;
    std::vector<Piece> _pieces;
    // Kept from level to level, so that scanning a new level allocates nothing once they
    // have grown.
    std::vector<CollectablePartBehaviour*> _pickups;
    std::vector<DotBehaviour*> _dots;
    std::vector<BlockerBehaviour*> _blockers;
    std::vector<CutterBehaviour*> _cutters;
};

class AutoplayBot;
// Gives the bot one planner of its own for both its steering and its waiting.
void SteerWithPlanner(AutoplayBot& bot);

}  // namespace crayon
