#pragma once

#include <cstdint>
#include <string_view>

namespace crayon {

// Everything the game plays a sound for.
enum class GameSound : uint8_t {
    PickUp,         // a pick-up joins the stack
    BlockerHit,     // a blocker knocks parts off
    CutterSlice,    // a cutter slices the top off
    ObstacleSmash,  // the boosting crayon breaks an obstacle
    Dot,            // a dot is collected; the step counts the dots of its section
    Boost,          // the bar is full and the boost starts
    Plane,          // a multiplier plane is crossed; the step is the multiplier reached
    Win,
    Lose,
    Claim,
    CoinLanded,  // a coin of the claim lands in the counter; the step counts the coins
    UpgradeBought,
    ButtonPress,
    Count
};

// "PickUp", "BlockerHit", ... (the enumerator's name).
std::string_view GameSoundName(GameSound sound);

}  // namespace crayon
