#pragma once

#include <string>

namespace crayon {

// What happened in the level being played, counted by the gameplay as it happens (for the play
// report and the balance table). Reset when a level starts.
struct LevelStats {
    std::string level;  // the level asset's path
    int startFrame = 0;
    double startTime = 0;  // game seconds
    int pickupsTaken = 0;
    int partsLost = 0;  // to blockers, cutters and grinding
    int partsLeft = 0;  // at the end
    int dotsCollected = 0;
    int dotsTotal = 0;
    int boosts = 0;
    float multiplier = 0;  // the end platform's multiplier reached (0: not reached)
    int coinsCredited = 0;
    bool ended = false;
    bool won = false;

    static LevelStats& Current();
    void Reset(const std::string& levelPath);
};

}  // namespace crayon
