#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/app/debug_console.h"

namespace crayon {

// What a game adds to the testers' options. The kit knows no game; the game fills this in
// before the options are built.
struct DebugGameOptions {
    // Adds the game's own options (its saved data, its read-outs). Runs when the options are
    // built, after the kit's identity read-outs and test buttons and before its project
    // settings, so a game option in a kit category is listed with it.
    std::function<void(engine::DebugOptionContainer&)> addOptions;
    // Runs before "ClearSaveStore" erases the preference store: the game writes back what it
    // holds in memory, so that its quit-time save does not bring the erased values back.
    std::function<void()> beforeClearSaveStore;
};

// The options testers see in the debug console: the player's service identity, the A/B test
// assignment, analytics test events and the custom build number, plus erasing all saved data
// and switching the kit's debug lines on and off, with the game's own options among them. One
// instance exists; Register adds it to the console (the app does so at start).
class DebugOptions : public engine::DebugOptionContainer {
public:
    // Category names as the console shows them.
    static constexpr const char* kDeviceOptions = "Device Options";
    static constexpr const char* kGamePlay = "GamePlay";
    static constexpr const char* kAbTest = "AbTest";
    static constexpr const char* kAnalyticsTest = "AnalyticsTest";
    static constexpr const char* kLeaderboard = "Leaderboard";
    static constexpr const char* kProjectSettings = "Project Settings";

    // The game's options. Set before Register; setting them again rebuilds the options (the
    // console, if it holds them, is given the new set).
    static void SetGameOptions(DebugGameOptions options);
    // Creates the one instance on first use and registers it with the console (once).
    static DebugOptions& Register();
    static DebugOptions* Instance();
    // Forgets the instance and the game's options (tests).
    static void ResetForTests();

    // The option effects, also reachable without the console.
    static std::string PlayerIdText();
    static std::string ConnectedServerText();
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
