#pragma once

#include <memory>
#include <string>

#include "engine/app/debug_console.h"

namespace crayon {

// The options testers see in the debug console: the player's service identity, the saved
// player data, the A/B test assignment and the custom build number, plus erasing all saved
// data and switching the kit's debug lines on and off. One instance exists; Register adds it to the console (the app does so at start).
class DebugOptions : public engine::DebugOptionContainer {
public:
    // Category names as the console shows them.
    static constexpr const char* kDeviceOptions = "Device Options";
    static constexpr const char* kGamePlay = "GamePlay";
    static constexpr const char* kAbTest = "AbTest";
    static constexpr const char* kAnalyticsTest = "AnalyticsTest";
    static constexpr const char* kLeaderboard = "Leaderboard";
    static constexpr const char* kProjectSettings = "Project Settings";

    // Creates the one instance on first use and registers it with the console (once).
    static DebugOptions& Register();
    static DebugOptions* Instance();

    // The option effects, also reachable without the console.
    static std::string PlayerIdText();
    static std::string ConnectedServerText();
    // The leagues of the game over panel's table, one block each; empty without that panel.
    static std::string LeagueDataText();
    // Deletes everything in the preference store, then asks the application to quit, so the
    // next start is a fresh install.
    static void ClearSaveStore();
    // Sends the assignment to the service; once it has accepted it, clears the store and quits.
    // A refused or failed update leaves everything as it was.
    static void UpdateAbTest();
    static void ClearAbTest();

private:
    DebugOptions();
    static void SendAbTestAndClearOnSuccess(int abTestId, int abTestGroup);
};

}  // namespace crayon
