#pragma once

#include <string>
#include <string_view>

#include "engine/core/scene.h"

namespace crayon {

inline constexpr std::string_view kMainScenePath = "scenes/Main";

// Loads the game's main scene asset into the active scene (the game and level controllers,
// the crossfade, the navigation with every view, input, hints, confetti, camera and light) and
// wires what assets do not carry. False, with the error in the log, when it does not load.
bool LoadMainScene(engine::Scene& scene, std::string_view path = kMainScenePath);

// One line for the end of a run: frames, times, the player's level and coins.
std::string GameSummary(int frames);

}  // namespace crayon
