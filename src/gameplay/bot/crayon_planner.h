#pragma once

#include <vector>

#include "engine/core/object.h"

namespace engine {
class Behaviour;
class Spline;
}  // namespace engine

namespace crayon {

class LevelBehaviour;
class MovementController;

// Where a player who knows the crayon's rules steers (the autoplay bot's planner): toward the
// nearest pick-up or dot ahead, round the blockers in the way unless the crayon is boosting,
// else holding its line. It reads the level's pieces once per level, by their place along the
// track and across it, and then only their state.
class CrayonPlanner {
public:
    // The wanted lateral offset on the track.
    float operator()(const LevelBehaviour& level, const MovementController& movement);

    // How far ahead the planner looks for something to take, and for blockers to avoid.
    static constexpr float kGoalLookAhead = 9.f;
    static constexpr float kBlockerLookAhead = 5.f;

private:
    enum class Kind { Pickup, Dot, Blocker };
    struct Piece {
        Kind kind;
        float distance;  // along the track
        float lateral;   // across it, to the right
        engine::ObjectRef<engine::Behaviour> behaviour;
    };
    void Scan(const LevelBehaviour& level, const engine::Spline& track);
    static bool Pending(const Piece& piece);

    const LevelBehaviour* _level = nullptr;
    std::vector<Piece> _pieces;
};

}  // namespace crayon
