#pragma once

#include <string>
#include <vector>

namespace crayon {

// One thing wrong with a level: which level, where in it, which field, and what.
struct LevelProblem {
    std::string level;  // "Level_3"
    std::string path;   // object path inside the level ("Level_3/Obstacles/Blocker")
    std::string field;  // "Component._field", or "" for the object itself
    std::string message;
    std::string ToString() const;
};

// Loads the level "Levels/Level_<name>" without instantiating it and checks what a level must
// hold: a root LevelBehaviour with its sky and camera, one track spline, one crayon with its
// stack, movement and follower, an end platform with a start plane, multiplier planes and a
// final plane, every placement on the track and within the lateral range, and the palette.
// A key that no field reads (a misspelt or renamed field) is a problem too. References that do not resolve fail the
// load itself and are reported as such.
std::vector<LevelProblem> CheckLevel(const std::string& name);

// The level list of the main scene's InGameController; empty (with a problem) when it has none.
std::vector<std::string> MainSceneLevelList(std::vector<LevelProblem>& problems);

// Checks every level of the main scene's list; prints each problem and a summary line to
// stdout. Exit status: 0 when all are sound, 1 otherwise.
int RunLevelCheck();

}  // namespace crayon
