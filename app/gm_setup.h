#pragma once

#include <string>

#include "engine/core/scene.h"
#include "engine/platform/settings.h"

namespace crayon {

class TalGmController;

// Runs the start routines of the tracking authorization and of the common UI controller (the
// update-required popup and the tracking pre-permission overlay are shown through the scene's
// navigation), adds the game-management client's lifecycle object "TalGmController" to the
// scene, set up from the engine's game-management settings (service address, CA file, game id,
// secret key), and prints one line when the client becomes ready:
//   "[crayon] client ready: player id N"   after a successful handshake
//   "[crayon] client ready: offline (why)" when it started from stored or default settings,
//                                          with the reason (OfflineReason)
// and, after an offline start, one line when a later handshake attempt succeeds
// (ClientOnlineLine).
TalGmController& AddGmController(engine::Scene& scene, const engine::GmSettings& settings);

// The line printed when the client becomes ready, for the current client state.
std::string ClientReadyLine();

}  // namespace crayon
