#pragma once

#include <memory>
#include <string>

#include "src/game/gameplay/models/game_content_types.h"
#include "src/kit/navigation/models/overlay_params.h"

namespace crayon {

// What the level-load notice shows: the level that did not load, why, and whether the game goes
// on with the next level of its list or has to stop.
class LevelLoadErrorParams : public OverlayParams {
public:
    LevelLoadErrorParams(std::string level, std::string reason, bool cannotGoOn)
        : OverlayParams(GameContentTypes::LevelLoadErrorOverlay, true, true, true),
          Level(std::move(level)),
          Reason(std::move(reason)),
          CannotGoOn(cannotGoOn) {}

    std::string Level;   // "Levels/Level_7"
    std::string Reason;  // the first error of the load
    bool CannotGoOn;

    std::string ToString() const override { return "LevelLoadErrorParams(" + Level + ")"; }
};

}  // namespace crayon
