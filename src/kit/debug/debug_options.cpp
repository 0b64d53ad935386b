/*
 * Builds the testers' console options and carries out their effects. The options are created in
 * the constructor, with callbacks that read current state whenever they are called. The single
 * instance and the game's hooks live in file-level variables, and the hooks must be set before
 * construction to be included. An A/B test button sends its values to the service, and success
 * leads into ClearSaveStore, which erases the preferences and asks the application to quit.
 */
#include "src/kit/debug/debug_options.h"

#include <algorithm>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/platform/player_prefs.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_config.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_reporting.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

namespace {
std::shared_ptr<DebugOptions> g_instance;
DebugGameOptions g_gameOptions;

// Serves the option setters, so an edit made before the configuration exists is dropped with a
// warning. The getters show 0 in that state without logging.
TalGmConfig* ConfigOrWarn() {
    TalGmConfig* config = TalGm::Config();
    if (!config) engine::Debug::LogWarning("[DebugOptions] the client's configuration is not built yet");
    return config;
}
}  // namespace

// The game's options are added during construction, so new ones need a new object. References
// obtained from Register or Instance must not be kept across this call.
void DebugOptions::SetGameOptions(DebugGameOptions options) {
    g_gameOptions = std::move(options);
    // Before Register it is enough to store the hooks; the constructor picks them up later.
    if (!g_instance) return;
    engine::DebugConsole& console = engine::DebugConsole::Instance();
    // Recorded before the swap, so that an instance the console does not currently hold is not
    // added to it by the rebuild.
    const bool shown = std::any_of(console.Containers().begin(), console.Containers().end(),
                                   [](const auto& c) { return c == g_instance; });
    // Must come before the reassignment below, while g_instance still points at the object the
    // console holds.
    if (shown) console.RemoveContainer(g_instance.get());
    g_instance = std::shared_ptr<DebugOptions>(new DebugOptions());
    if (shown) console.AddContainer(g_instance);
}

void DebugOptions::ResetForTests() {
    if (g_instance) engine::DebugConsole::Instance().RemoveContainer(g_instance.get());
    g_instance.reset();
    g_gameOptions = {};
}

DebugOptions& DebugOptions::Register() {
    if (!g_instance) g_instance = std::shared_ptr<DebugOptions>(new DebugOptions());
    engine::DebugConsole::Instance().AddContainer(g_instance);  // a second time does nothing
    return *g_instance;
}

// Null until Register has run, and again after ResetForTests.
DebugOptions* DebugOptions::Instance() { return g_instance.get(); }

DebugOptions::DebugOptions() : DebugOptionContainer("DebugOptions") {
    AddButton(kDeviceOptions, "ClearSaveStore", [] { ClearSaveStore(); });
    // The kit's debug lines while the game runs, not only from --verbose at launch.
    AddBool(
        kDeviceOptions, "Debug logs", [] { return TalLog::IsDebugModeOn; },
        [](bool on) { TalLog::IsDebugModeOn = on; });

    AddText(kGamePlay, "PlayerId", [] { return PlayerIdText(); });
    AddText(kGamePlay, "ConnectedServer", [] { return ConnectedServerText(); });

    // Edited in memory only; "Update AbTest" is what sends them.
    AddInt(
        kAbTest, "ABTestId", [] { return TalGm::Config() ? TalGm::Config()->AbTestId : 0; },
        [](int v) {
            if (TalGmConfig* c = ConfigOrWarn()) c->AbTestId = v;
        },
        4);
    AddInt(
        kAbTest, "ABTestGroup", [] { return TalGm::Config() ? TalGm::Config()->AbTestGroup : 0; },
        [](int v) {
            if (TalGmConfig* c = ConfigOrWarn()) c->AbTestGroup = v;
        },
        5);
    AddButton(
        kAbTest, "Update AbTest", [] { UpdateAbTest(); }, 6);
    AddButton(
        kAbTest, "Clear AbTest", [] { ClearAbTest(); }, 7);

    // Both test buttons use the ordinary report path, so they reach whichever connectors are
    // listening; with none, a press sends nothing.
    AddButton(kAnalyticsTest, "SendStringAndIntParameter", [] {
        TalAnalyticsController::Report("Test Event 1", std::nullopt,
                                       AnalyticsParameters{{"TestKey1", "TestValue1"}, {"TestKey2", 33}});
    });
    AddButton(kAnalyticsTest, "SendOnlyStringParameter", [] {
        TalAnalyticsController::Report("Test Event 2", std::nullopt,
                                       AnalyticsParameters{{"TestKey1", "TestValue1"}, {"TestKey2", "TestValue2"}});
    });

    // This runs inside the constructor, before g_instance is assigned: Instance() is still null on
    // first use, or the old object during a rebuild. The hook must add its options to the
    // container it is given.
    if (g_gameOptions.addOptions) g_gameOptions.addOptions(*this);

    AddBool(
        kProjectSettings, "ForceCustomBuildNumberUsage",
        [] { return TalGmControllerBase::IsCustomBuildNumberUsageForced(); },
        [](bool v) { TalGmControllerBase::SetIsCustomBuildNumberUsageForced(v); });
    AddFloat(
        kProjectSettings, "CustomBuildNumber", [] { return TalGmControllerBase::CustomBuildNumber(); },
        [](float v) { TalGmControllerBase::SetCustomBuildNumber(v); });
}

// A player id of 0 is read as not yet assigned.
std::string DebugOptions::PlayerIdText() {
    return TalGm::PlayerId == 0 ? std::string("Not Initialized yet.") : std::to_string(TalGm::PlayerId);
}

std::string DebugOptions::ConnectedServerText() { return std::string("GM") + " : " + TalGm::TalGmTrackerUrl(); }

void DebugOptions::ClearSaveStore() {
    // The hook has to run before the deletion, so that whatever it writes to the store is erased
    // too.
    if (g_gameOptions.beforeClearSaveStore) g_gameOptions.beforeClearSaveStore();
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::Save();
    // The store is already cleared at this point, so without an application only the quit is
    // skipped.
    if (engine::Application* app = engine::Application::Current()) app->RequestQuit();
    else engine::Debug::LogWarning("[DebugOptions] the save store is cleared; no application to quit");
}

// Without a configuration both values fall back to 0, the same request ClearAbTest makes.
void DebugOptions::UpdateAbTest() {
    TalGmConfig* config = TalGm::Config();
    SendAbTestAndClearOnSuccess(config ? config->AbTestId : 0, config ? config->AbTestGroup : 0);
}

// Sends zeros for both values, and on success also clears the store and requests a quit.
void DebugOptions::ClearAbTest() { SendAbTestAndClearOnSuccess(0, 0); }

void DebugOptions::SendAbTestAndClearOnSuccess(int abTestId, int abTestGroup) {
    if (!TalGm::Reporting) {
        engine::Debug::LogError("[DebugOptions] the game-management client is not set up; the A/B test is not sent");
        return;
    }
    // The callback captures nothing, so it does not depend on the options object still existing
    // when the answer arrives.
    TalGm::Reporting->UpdateAbTestAttributes(abTestId, abTestGroup, [](bool success) {
        if (success) ClearSaveStore();
    });
}

ENGINE_PROCESS_STATE_RESET(DebugOptions, engine::ProcessState::kDefault) { DebugOptions::ResetForTests(); }

}  // namespace crayon
