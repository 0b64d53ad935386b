#pragma once

#include "engine/core/mathf.h"

namespace engine {
class Scene;
}  // namespace engine

namespace crayon {

// How the bot spends its coins, as a careful player would: once at the start of every level, on
// the in-game panel's upgrade buttons, it buys the cheaper of the upgrades its coins cover (the
// pencil piece when both cost the same), and only one, so coins are spread over both upgrades
// and a few stay for the next level. A button still growing in or shrinking away is not there
// yet. Returns the centre of the button to tap (pixels, bottom-left origin), or false when none
// is for sale.
bool FindUpgradeToBuy(const engine::Scene& scene, engine::Vector2& position);

}  // namespace crayon
