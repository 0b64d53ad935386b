/*
 * Puts the game-management client into a scene and reports how its start went. AddGmController
 * makes the settings current, runs two start routines, then builds the controller object with
 * activation suspended. Two callbacks print the status lines and log them: one when initialization
 * ends, and a second, registered from inside the first, only after an offline start.
 */
#include "app/gm_setup.h"

#include <cstdio>

#include "app/client_status.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "src/kit/gm/common_ui_controller.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller.h"
#include "src/kit/gm/tal_gm_idfa_controller.h"

namespace crayon {

std::string ClientReadyLine() {
    if (TalGm::IsInitialized()) return "[crayon] client ready: player id " + std::to_string(TalGm::PlayerId);
    const std::string reason = OfflineReason(engine::GmSettings::Current());
    return "[crayon] client ready: offline" + (reason.empty() ? std::string() : " (" + reason + ")");
}

TalGmController& AddGmController(engine::Scene& scene, const engine::GmSettings& settings) {
    engine::GmSettings::SetCurrent(settings);
    // The start routines of the tracking authorization and of the common screens.
    TalGmIDFAController::Initialize();
    CommonUiController::Initialize();
    // Activation is held back until Configure has run, so the controller starts with its game id
    // and key already set.
    scene.SuspendActivation();
    engine::GameObject& object = scene.CreateGameObject("TalGmController");
    TalGmController& controller = object.AddComponent<TalGmController>();
    controller.Configure(settings.gameId, settings.secretKey, GameSettings{});
    scene.ResumeActivation(&object);
    // The callback captures nothing, so it may run after this function has returned.
    TalGmControllerBase::DoAfterInitialized([] {
        const std::string line = ClientReadyLine();
        std::puts(line.c_str());
        std::fflush(stdout);
        engine::Debug::LogBesideOutput(line);
        // Started offline: the handshake keeps retrying; say so once when it gets through.
        if (!TalGm::IsInitialized())
            TalGm::DoAfterInitialized([] {
                const std::string online = ClientOnlineLine();
                std::puts(online.c_str());
                std::fflush(stdout);
                engine::Debug::LogBesideOutput(online);
            });
    });
    return controller;
}

}  // namespace crayon
