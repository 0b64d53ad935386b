#pragma once

#include "engine/core/scene.h"

namespace crayon {

class TalAnalyticsController;

// Connects the analytics subsystem to the game-management client: its initialisation, player
// id and first-session flag, and the tracking authorization. Idempotent.
void InstallAnalyticsGmLink();

// Installs the link, adds the scene object "TalAnalyticsController" (it starts the connectors
// at once) and brings up the social network's library. Call after the client's object exists.
TalAnalyticsController& AddAnalyticsController(engine::Scene& scene);

}  // namespace crayon
