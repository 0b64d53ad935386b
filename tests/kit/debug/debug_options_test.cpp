// The testers' options in the console registry, against the real preference store, player data,
// client configuration and the stand-in service over TLS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/debug_console.h"
#include "engine/core/process_state.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/debug/debug_options.h"
#include "src/kit/gm/tal_gm_config.h"
#include "src/kit/gm/tal_gm_reporting.h"
#include "tests/kit/gm/gm_fixture.h"

namespace {

using crayon::DebugOptions;
using crayon::TalGm;
using crayon::TalGmControllerBase;
using engine::DebugConsole;
using engine::DebugOption;
using engine::DebugOptionKind;
using engine::PlayerPrefs;

class DebugOptionsTest : public gm_test::GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        DebugOptions::Register();
    }
    // A function that returns a value cannot use ASSERT_NE, so a missing option is recorded as a
    // failure and a static, default-made option is returned to keep the reference valid.
    static const DebugOption& Option(const char* category, const char* name) {
        const DebugOption* o = DebugConsole::Instance().Find(category, name);
        EXPECT_NE(o, nullptr) << category << "/" << name;
        static const DebugOption missing;
        return o ? *o : missing;
    }
    // The adjust callback changes the service's configuration before it starts, which is how a
    // test scripts failures. A failed ASSERT_TRUE in here leaves this helper alone; the calling
    // test carries on.
    void LaunchAndWaitReady(std::function<void(gmdev::DevServerConfig&)> adjust = {}) {
        StartDevServer(std::move(adjust));
        AddController();
        // Both flags are needed: the controller can become ready from stored settings while the
        // handshake is still outstanding, so its flag alone does not show that the service
        // answered.
        ASSERT_TRUE(StepUntil([] { return TalGm::IsInitialized() && TalGmControllerBase::IsInitialized(); }));
        app->StepFrames(2);
    }
    // Looks at two keys as samples of the whole store. The answer means something after an erase
    // if at least one of them was written before it.
    bool StoreIsEmpty() const {
        for (const char* key : {"gmDeviceId", "marker"})
            if (PlayerPrefs::HasKey(key)) return false;
        return true;
    }
};

TEST_F(DebugOptionsTest, TheConsoleListsTheTestersTableOfOptions) {
    struct Row {
        const char* category;
        const char* name;
        DebugOptionKind kind;
        // Compared as an optional, so an option without a priority differs from one whose priority
        // is 0.
        std::optional<int> sort;
    };
    // The kit's own options, in their order (a game adds its own; see the next test).
    const std::vector<Row> rows = {
        {"Device Options", "ClearSaveStore", DebugOptionKind::Button, std::nullopt},
        {"Device Options", "Debug logs", DebugOptionKind::Bool, std::nullopt},
        {"GamePlay", "PlayerId", DebugOptionKind::ReadOnlyText, std::nullopt},
        {"GamePlay", "ConnectedServer", DebugOptionKind::ReadOnlyText, std::nullopt},
        {"AbTest", "ABTestId", DebugOptionKind::Int, 4},
        {"AbTest", "ABTestGroup", DebugOptionKind::Int, 5},
        {"AbTest", "Update AbTest", DebugOptionKind::Button, 6},
        {"AbTest", "Clear AbTest", DebugOptionKind::Button, 7},
        {"AnalyticsTest", "SendStringAndIntParameter", DebugOptionKind::Button, std::nullopt},
        {"AnalyticsTest", "SendOnlyStringParameter", DebugOptionKind::Button, std::nullopt},
        {"Project Settings", "ForceCustomBuildNumberUsage", DebugOptionKind::Bool, std::nullopt},
        {"Project Settings", "CustomBuildNumber", DebugOptionKind::Float, std::nullopt},
    };
    // As the console lists them: categories in order, options in their order within each.
    std::vector<std::string> listed, expected;
    // Walks the console's own listing, while the expected list is built from the table, so the
    // comparison further down sees order as well as content.
    for (const engine::DebugCategory& c : DebugConsole::Instance().Categories())
        for (const DebugOption* o : c.options) listed.push_back(c.name + "/" + o->name);
    for (const Row& r : rows) {
        const DebugOption* o = DebugConsole::Instance().Find(r.category, r.name);
        expected.push_back(std::string(r.category) + "/" + r.name);
        // Stops the test here, because the checks that follow dereference the pointer.
        ASSERT_NE(o, nullptr) << r.category << "/" << r.name;
        EXPECT_EQ(o->kind, r.kind) << r.name;
        EXPECT_EQ(o->sortPriority, r.sort) << r.name;
        // Read-outs have no setter; every field can be written.
        EXPECT_EQ(o->IsReadOnly(), r.kind == DebugOptionKind::ReadOnlyText) << r.name;
    }
    // Looking up the rows one by one would miss an extra option or a changed order; comparing the
    // whole lists catches both.
    EXPECT_EQ(listed, expected);
    // Registering again changes nothing.
    DebugOptions::Register();
    // A second container would list the kit's options twice, so registering has to replace the
    // set, not append to it.
    EXPECT_EQ(DebugConsole::Instance().Containers().size(), 1u);
}

TEST_F(DebugOptionsTest, AGamesOptionsJoinTheKitsCategoriesAndItsHookRunsBeforeTheStoreIsErased) {
    std::vector<std::string> calls;
    crayon::DebugGameOptions game;
    // One option goes into a category the kit already has and one into a new category, to show
    // where each of them is listed.
    game.addOptions = [&](engine::DebugOptionContainer& c) {
        c.AddText(DebugOptions::kGamePlay, "Score", [] { return std::string("12"); });
        c.AddText("Game", "Seed", [] { return std::string("7"); });
    };
    game.beforeClearSaveStore = [&] {
        // The store still holds everything when the game writes back what it keeps in memory.
        calls.push_back(PlayerPrefs::HasKey("marker") ? "hook, store full" : "hook, store empty");
        // Writes a key from inside the hook. That it is gone afterwards shows the erase comes
        // after the hook, not before it.
        PlayerPrefs::SetString("game", "written back");
    };
    // Set after the options were registered: the console is given the rebuilt set.
    DebugOptions::SetGameOptions(game);
    // Still one container: the rebuilt set took the place of the one registered in SetUp.
    ASSERT_EQ(DebugConsole::Instance().Containers().size(), 1u);
    std::vector<std::string> listed;
    for (const engine::DebugCategory& c : DebugConsole::Instance().Categories())
        for (const DebugOption* o : c.options) listed.push_back(c.name + "/" + o->name);
    // Score follows the kit's own GamePlay options, and the new Game category is listed ahead of
    // Project Settings, not at the very end.
    const std::vector<std::string> expected = {
        "Device Options/ClearSaveStore",
        "Device Options/Debug logs",
        "GamePlay/PlayerId",
        "GamePlay/ConnectedServer",
        "GamePlay/Score",
        "AbTest/ABTestId",
        "AbTest/ABTestGroup",
        "AbTest/Update AbTest",
        "AbTest/Clear AbTest",
        "AnalyticsTest/SendStringAndIntParameter",
        "AnalyticsTest/SendOnlyStringParameter",
        "Game/Seed",
        "Project Settings/ForceCustomBuildNumberUsage",
        "Project Settings/CustomBuildNumber",
    };
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Option("GamePlay", "Score").ValueText(), "12");

    // Has to be written before the button is pressed, because the hook reports whether this key is
    // still there.
    PlayerPrefs::SetString("marker", "x");
    Option("Device Options", "ClearSaveStore").invoke();
    // Comparing the whole vector also shows that the hook ran exactly once.
    EXPECT_EQ(calls, (std::vector<std::string>{"hook, store full"}));
    EXPECT_FALSE(PlayerPrefs::HasKey("game"));
    EXPECT_TRUE(StoreIsEmpty());
}

TEST_F(DebugOptionsTest, TheDebugLogsSwitchTurnsTheKitsDebugLinesOnAndOffWhileRunning) {
    const DebugOption& debugLogs = Option("Device Options", "Debug logs");
    ASSERT_TRUE(debugLogs.setBool);
    // Made before the switch is first moved and used throughout, so the test shows that an
    // existing log object follows the switch without being made again.
    crayon::TalLog probe("Probe", crayon::DebugLevels::Debug);
    // Sets the starting state explicitly, so the test does not depend on whether debug lines are
    // on by default.
    debugLogs.setBool(false);
    EXPECT_EQ(debugLogs.ValueText(), "false");
    probe.Debug("while off");
    EXPECT_FALSE(log.Contains("while off"));
    debugLogs.setBool(true);
    EXPECT_EQ(debugLogs.ValueText(), "true");
    probe.Debug("while on");
    // Debug lines reach the engine's log as warnings, with the level and the log's name put in
    // front of the text.
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "[DEBUG] [Probe] : while on"));
    debugLogs.setBool(false);
    // Each step logs a different text, because lines captured earlier stay in the log and would
    // match again.
    probe.Debug("off again");
    EXPECT_FALSE(log.Contains("off again"));
}

TEST_F(DebugOptionsTest, AnalyticsTestButtonsReportTheirEventsWithTheirParameters) {
    std::vector<std::pair<std::string, engine::AnalyticsParameters>> sent;
    auto token = crayon::TalAnalyticsController::ReportSent.Add(
        [&](const std::string& name, std::optional<float> value, const std::optional<engine::AnalyticsParameters>& p) {
            EXPECT_FALSE(value.has_value());
            // Missing parameters become an empty set, so an event sent without them fails the
            // comparison below instead of being dereferenced.
            sent.emplace_back(name, p.value_or(engine::AnalyticsParameters{}));
        });
    Option("AnalyticsTest", "SendStringAndIntParameter").invoke();
    Option("AnalyticsTest", "SendOnlyStringParameter").invoke();
    // The event is static and the handler holds references to this test's locals, so it has to be
    // removed before they go out of scope.
    crayon::TalAnalyticsController::ReportSent.Remove(token);
    using P = engine::AnalyticsParameters;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, "Test Event 1");
    // The second parameter is the number 33, not the text "33"; the other button sends text under
    // the same key.
    EXPECT_EQ(sent[0].second, (P{{"TestKey1", "TestValue1"}, {"TestKey2", 33}}));
    EXPECT_EQ(sent[1].first, "Test Event 2");
    EXPECT_EQ(sent[1].second, (P{{"TestKey1", "TestValue1"}, {"TestKey2", "TestValue2"}}));
}

TEST_F(DebugOptionsTest, ServiceIdentityReadOuts) {
    struct ReadOut {
        const char* name;
        const char* beforeHandshake;
        const char* afterHandshake;
    };
    const std::vector<ReadOut> readOuts = {
        {"PlayerId", "Not Initialized yet.", "9007199254740993"},  // beyond a double's exact range
        {"ConnectedServer", "GM : https://gm.example.test:8443", "GM : https://gm.example.test:8443"},
    };
    // Given with a trailing slash, while the read-out shows the address without it. No handshake
    // is made, so the server line comes from the chosen service alone.
    UseService("https://gm.example.test:8443/");
    for (const ReadOut& r : readOuts) {
        const DebugOption* o = DebugConsole::Instance().Find("GamePlay", r.name);
        ASSERT_NE(o, nullptr) << r.name;
        EXPECT_EQ(o->ValueText(), r.beforeHandshake) << r.name;
    }
    // This is 2^53 + 1. Carried through a double it would show as 9007199254740992, so the
    // read-out has to keep it an integer all the way to the text.
    TalGm::PlayerId = 9007199254740993;
    for (const ReadOut& r : readOuts) {
        const DebugOption* o = DebugConsole::Instance().Find("GamePlay", r.name);
        ASSERT_NE(o, nullptr) << r.name;
        EXPECT_EQ(o->ValueText(), r.afterHandshake) << r.name;
    }
}

TEST_F(DebugOptionsTest, ProjectSettingsEditThePersistedDebugValues) {
    const DebugOption& forced = Option("Project Settings", "ForceCustomBuildNumberUsage");
    const DebugOption& number = Option("Project Settings", "CustomBuildNumber");
    EXPECT_FALSE(forced.getBool());
    EXPECT_EQ(number.getFloat(), 0.f);
    forced.setBool(true);
    // 2.75 has an exact binary form, so it can be compared for equality after the trip through the
    // store.
    number.setFloat(2.75f);
    EXPECT_EQ(PlayerPrefs::GetInt("IsCustomBuildNumberUsageForced"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("CustomBuildNumber"), 2.75f);
    EXPECT_EQ(number.ValueText(), "2.75");
    forced.setBool(false);
    // The default of -1 tells a stored 0 from a missing key: switching off writes 0 and does not
    // delete the entry.
    EXPECT_EQ(PlayerPrefs::GetInt("IsCustomBuildNumberUsageForced", -1), 0);
}

TEST_F(DebugOptionsTest, ClearSaveStoreErasesEverythingAndAsksToQuit) {
    PlayerPrefs::SetString("marker", "x");
    // Both keys that StoreIsEmpty looks at are written first, so their absence afterwards is the
    // button's doing.
    PlayerPrefs::SetString("gmDeviceId", "device-1");
    Option("Device Options", "ClearSaveStore").invoke();
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_TRUE(StoreIsEmpty());
}

TEST_F(DebugOptionsTest, AbTestFieldsEditTheConfigurationInMemory) {
    // Before the configuration exists the fields read 0 and edits go nowhere.
    EXPECT_EQ(Option("AbTest", "ABTestId").getInt(), 0);
    // There is no configuration to write to yet, so the setter has to return quietly instead of
    // dereferencing a null one.
    Option("AbTest", "ABTestId").setInt(3);
    LaunchAndWaitReady();
    ASSERT_NE(TalGm::Config(), nullptr);
    Option("AbTest", "ABTestId").setInt(12);
    Option("AbTest", "ABTestGroup").setInt(2);
    EXPECT_EQ(TalGm::Config()->AbTestId, 12);
    EXPECT_EQ(TalGm::Config()->AbTestGroup, 2);
    EXPECT_EQ(Option("AbTest", "ABTestGroup").ValueText(), "2");
    // The edit stays in the configuration object; no entry under the option's name appears in the
    // store.
    EXPECT_FALSE(PlayerPrefs::HasKey("ABTestId"));
}

TEST_F(DebugOptionsTest, UpdateAbTestBeforeTheHandshakeClearsNothing) {
    StartDevServer([](gmdev::DevServerConfig& c) {
        // Enough failures that no retry within the few frames below can complete the handshake.
        c.failures.push_back({"initialize", gmdev::FailureMode::Status, 500, 100});
    });
    AddController();
    app->StepFrames(3);
    PlayerPrefs::SetString("marker", "x");
    Option("AbTest", "Update AbTest").invoke();
    app->StepFrames(3);
    EXPECT_TRUE(log.Contains("Talvix GM is NOT initialized yet!"));
    EXPECT_TRUE(PlayerPrefs::HasKey("marker"));
    EXPECT_FALSE(app->QuitRequested());
    // The refusal happens on the client, before any request is made.
    EXPECT_EQ(CountTo("updatePlayerAbTestAttributes"), 0u);
}

TEST_F(DebugOptionsTest, AcceptedAbTestUpdateClearsTheStoreAndQuitsAndAFailedOneChangesNothing) {
    LaunchAndWaitReady([](gmdev::DevServerConfig& c) {
        // Just one failure is scripted: the first update is answered with status 500 and the
        // second is accepted.
        c.failures.push_back({"updatePlayerAbTestAttributes", gmdev::FailureMode::Status, 500, 1});
    });
    Option("AbTest", "ABTestId").setInt(4);
    Option("AbTest", "ABTestGroup").setInt(2);
    PlayerPrefs::SetString("marker", "x");

    Option("AbTest", "Update AbTest").invoke();
    ASSERT_TRUE(StepUntilRequests("updatePlayerAbTestAttributes", 1));
    // The answer arrives some frames after the request. Checking the store before the failure is
    // logged would prove nothing about how it is handled.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("AB Test update FAILED!"); }));
    EXPECT_TRUE(PlayerPrefs::HasKey("marker"));
    EXPECT_FALSE(app->QuitRequested());

    Option("AbTest", "Update AbTest").invoke();
    ASSERT_TRUE(StepUntil([&] { return app->QuitRequested(); }));
    EXPECT_TRUE(StoreIsEmpty());
    auto sent = RequestsTo("updatePlayerAbTestAttributes");
    // One request for each press, so the failed update was not repeated by itself and sent[1] is
    // the accepted one.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(gm_test::SentField(sent[1], "abTestId"), "4");
    EXPECT_EQ(gm_test::SentField(sent[1], "abTestGroup"), "2");
}

TEST_F(DebugOptionsTest, ClearAbTestSendsZeroesAndClearsOnSuccess) {
    LaunchAndWaitReady();
    Option("AbTest", "ABTestId").setInt(4);
    PlayerPrefs::SetString("marker", "x");
    Option("AbTest", "Clear AbTest").invoke();
    ASSERT_TRUE(StepUntil([&] { return app->QuitRequested(); }));
    EXPECT_TRUE(StoreIsEmpty());
    auto sent = RequestsTo("updatePlayerAbTestAttributes");
    // A single press sends a single request, so sent[0] is the one that carried the zeroes.
    ASSERT_EQ(sent.size(), 1u);
    for (const auto& [n, v] : sent[0].fields)
        if (n == "abTestId" || n == "abTestGroup") {
            EXPECT_EQ(v, "0") << n;
        }
    // The configuration in memory is left as the tester set it.
    EXPECT_EQ(TalGm::Config()->AbTestId, 4);
}

}  // namespace
