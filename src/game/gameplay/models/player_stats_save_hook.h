#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "src/game/gameplay/models/player_stats.h"

namespace crayon {

// Forwards the application's pause and quit notices to the stat store, so the dirty stats are
// written at those points. Sits on a scene object that lives as long as the game.
class PlayerStatsSaveHook : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "PlayerStatsSaveHook"; }
    void OnApplicationPause(bool paused) override { PlayerStats::OnApplicationPause(paused); }
    void OnApplicationQuit() override { PlayerStats::OnApplicationQuit(); }
};

}  // namespace crayon
