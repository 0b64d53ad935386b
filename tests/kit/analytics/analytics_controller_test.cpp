/*
 * Drives the analytics controller through its static Report calls and compares what reaches two
 * destinations: the engine's event file, read back through EngineLines, and the calls recorded by
 * GameAnalyticsSdk. Most tests add the controller and then call client.Initialize, because work
 * that depends on the client waits in FakeClient's queue until that call. Where a report ends up
 * therefore depends on which of these steps came before it. Restart clears the statics and the
 * recorded SDK calls within a test, while stored preferences and the event file carry over.
 */
#include "tests/kit/analytics/analytics_fixture.h"

#include "engine/core/log.h"
#include "src/kit/analytics/tal_game_analytics_connector.h"

namespace analytics_test {
namespace {

using crayon::GameAnalyticsSdk;
using crayon::TalAnalyticsController;
using engine::AnalyticsParameters;
using Call = GameAnalyticsSdk::Call;

// A report made with no controller present is not kept for later, so neither adding the controller
// nor initialising the client brings it back. FakeClient's firstSession is false by default, so no
// "FirstOpen" line disturbs the emptiness checks.
TEST_F(AnalyticsTest, ReportsBeforeTheControllerStartsGoNowhere) {
    TalAnalyticsController::Report("Early");
    AddController();
    client.Initialize(42);
    EXPECT_TRUE(EngineLines().empty());
    EXPECT_TRUE(GameAnalyticsSdk::DesignEvents().empty());
}

TEST_F(AnalyticsTest, FansOutToEngineAnalyticsThenGameAnalyticsInOrder) {
    // The capture starts before the controller is added so that the start-up messages checked at
    // the end are included.
    engine::LogCapture log;
    auto& controller = AddController();
    // Both connectors exist as soon as the component is added, before the client is ready; without
    // them the delivery checks below would mean nothing, hence ASSERT.
    ASSERT_NE(controller.Connector(crayon::SupportedAnalyticsTools::EngineAnalytics), nullptr);
    ASSERT_NE(controller.Connector(crayon::SupportedAnalyticsTools::GameAnalytics), nullptr);

    TalAnalyticsController::Report("A");
    TalAnalyticsController::Report("B", std::nullopt, AnalyticsParameters{{"Level", 3}});
    // The engine's service gets each report at once; GameAnalytics holds them back.
    EXPECT_EQ(EngineLines(), (std::vector<std::string>{Line("A"), "{\"name\":\"B\",\"parameters\":{\"Level\":3}}"}));
    EXPECT_TRUE(GameAnalyticsSdk::Calls().empty());

    // This id does not fit in 32 bits, so narrowing it anywhere on the way to SetCustomId would
    // change the expected text.
    client.Initialize(987654321012);
    // The player id becomes the user id before the client is initialised, then the held-back
    // reports follow in the order made; later reports go out at once.
    TalAnalyticsController::Report("C");
    EXPECT_EQ(GameAnalyticsSdk::Calls(), (std::vector<Call>{{Call::Kind::SetCustomId, "987654321012"},
                                                            {Call::Kind::Initialize, ""},
                                                            {Call::Kind::DesignEvent, "A"},
                                                            {Call::Kind::DesignEvent, "B:Level_3"},
                                                            {Call::Kind::DesignEvent, "C"}}));
    // One line each for A, B and C: releasing the held-back reports to GameAnalytics does not
    // write A and B to the engine's file again.
    EXPECT_EQ(EngineLines().size(), 3u);

    // Connectors were initialised and listen in creation order: the engine's service first.
    std::vector<std::string> order;
    // The first two matches both come from report A. If GameAnalytics logged this line only when
    // its queue was released, the second match would be the engine connector's line for B.
    for (const auto& line : log.Lines())
        if (line.text.find("Trying to send custom event report with") != std::string::npos) order.push_back(line.text);
    ASSERT_GE(order.size(), 2u);
    EXPECT_NE(order[0].find("Engine Analytics"), std::string::npos);
    EXPECT_NE(order[1].find("Game Analytics"), std::string::npos);
    EXPECT_TRUE(log.Contains("[TalAnalyticsConnectorBase] : Connector for Engine Analytics initializing."));
    EXPECT_TRUE(log.Contains("[TalAnalyticsConnectorBase] : Game Analytics Connector listening..."));
    EXPECT_TRUE(log.Contains("[TalAnalyticsConnectorBase] : Waiting for Game Master to initialize."));
    EXPECT_TRUE(log.Contains("[TalAnalyticsConnectorBase] : Starting  to initialize the SDK"));
    EXPECT_TRUE(log.Contains("[TalAnalyticsConnectorBase] : Engine Analytics sending new Custom Event"));
    EXPECT_TRUE(log.Contains("[TalAnalyticsConnectorBase] : Game Analytics sending New Design Event"));
    EXPECT_TRUE(log.Contains("[TalAnalyticsController] : Initializing the controller."));
}

TEST_F(AnalyticsTest, AControllerKeptAcrossSceneLoads) {
    AddController();
    // The loaded scene is empty, so the report below can reach the file only if the controller's
    // object survived the load.
    App().GetScene().LoadScene([](engine::Scene&) {});
    TalAnalyticsController::Report("AfterLoad");
    EXPECT_EQ(EngineLines(), std::vector<std::string>{Line("AfterLoad")});
}

TEST_F(AnalyticsTest, ReportsQueuedForGameAnalyticsAreDroppedWithTheController) {
    auto& controller = AddController();
    TalAnalyticsController::Report("Queued");
    // Immediate destruction matters here: the controller must be gone before the client runs its
    // queued actions on the next line. Those actions then have to end without touching the SDK.
    // "Queued" is still in the engine's file because it was written when reported, while "Later"
    // finds no listener.
    App().GetScene().DestroyImmediate(controller.GetGameObject());
    client.Initialize(5);
    TalAnalyticsController::Report("Later");
    EXPECT_TRUE(GameAnalyticsSdk::Calls().empty());
    EXPECT_EQ(EngineLines(), std::vector<std::string>{Line("Queued")});
}

TEST_F(AnalyticsTest, FirstOpenOnlyInTheFirstSession) {
    struct Case {
        bool firstSession;
        bool clientReadyFirst;  // the client was initialised before the controller started
    };
    for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "first " << c.firstSession << " ready first " << c.clientReadyFirst);
        // Restart replaces the client with a new one, so firstSession and the early Initialize
        // have to be set after it.
        Restart();
        client.firstSession = c.firstSession;
        if (c.clientReadyFirst) client.Initialize(11);
        // The event file outlives Restart, so each case measures growth from its own starting
        // count: 0, 1, 2 and 2 for the four cases in order.
        const size_t linesBefore = EngineLines().size();
        // When the client is already initialised, DoAfterInitialized runs its action at once, so
        // the whole start-up happens inside this call.
        AddController();
        if (!c.clientReadyFirst) {
            // Nothing before the client is ready.
            EXPECT_EQ(EngineLines().size(), linesBefore);
            EXPECT_TRUE(GameAnalyticsSdk::Calls().empty());
            client.Initialize(11);
        }
        auto lines = EngineLines();
        EXPECT_EQ(lines.size(), linesBefore + (c.firstSession ? 1 : 0));
        if (c.firstSession) {
            EXPECT_EQ(lines.back(), Line("FirstOpen"));
        }
        // Both orders of start-up must give the same SDK calls, with "FirstOpen" after Initialize.
        std::vector<Call> expected{{Call::Kind::SetCustomId, "11"}, {Call::Kind::Initialize, ""}};
        if (c.firstSession) expected.push_back({Call::Kind::DesignEvent, "FirstOpen"});
        EXPECT_EQ(GameAnalyticsSdk::Calls(), expected);
    }
    // Each first session wrote "FirstOpen" once to the engine's service.
    auto lines = EngineLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Line("FirstOpen")), 2);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(AnalyticsTest, FirstLevelCompletedOncePerInstallationAcrossRestarts) {
    AddController();
    client.Initialize(3);
    // The first call reports and stores the flag; the second finds the flag and sends nothing.
    TalAnalyticsController::ReportFirstLevelCompleted();
    TalAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("gmFirstLevelCompleted"), 1);

    // Preferences survive the restart, so the stored flag has to silence the call made in the
    // second run.
    Restart();
    AddController();
    client.Initialize(3);
    TalAnalyticsController::ReportFirstLevelCompleted();
    // The single line dates from the first run. The SDK's record was cleared by Restart, so its
    // emptiness below speaks for the second run alone.
    EXPECT_EQ(EngineLines(), std::vector<std::string>{Line("FirstLevelCompleted")});
    EXPECT_TRUE(GameAnalyticsSdk::DesignEvents().empty());
}

TEST_F(AnalyticsTest, LegacyFlagMeansFirstLevelCompletedIsNeverReported) {
    engine::LogCapture log;
    engine::PlayerPrefs::SetInt("facebookFirstLevelCompleted", 0);  // its presence counts, not its value
    AddController();
    client.Initialize(3);
    EXPECT_TRUE(log.Contains("[TalAnalyticsController] : Replacing facebook level completed key."));
    // The old key held 0 and the new one holds 1, so the flag is set because the key exists and
    // its value is not copied.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("gmFirstLevelCompleted"), 1);
    TalAnalyticsController::ReportFirstLevelCompleted();
    EXPECT_TRUE(EngineLines().empty());
    EXPECT_TRUE(GameAnalyticsSdk::DesignEvents().empty());
}

TEST_F(AnalyticsTest, SixParametersReachGameAnalyticsAsFourAndEngineAnalyticsWhole) {
    AddController();
    client.Initialize(1);
    TalAnalyticsController::Report("ATTCustomOverlay", std::nullopt,
                                   AnalyticsParameters{{"AbTestId", 3},
                                                       {"AbTestGroup", 1},
                                                       {"Result", "Allow"},
                                                       {"AtStart", "True"},
                                                       {"IsInitial", "True"},
                                                       {"Count", 2}});
    // The event name plus the first four parameters in insertion order make five colon-separated
    // parts; IsInitial and Count are left out.
    EXPECT_EQ(GameAnalyticsSdk::DesignEvents(),
              std::vector<std::string>{"ATTCustomOverlay:AbTestId_3:AbTestGroup_1:Result_Allow:AtStart_True"});
    // All six parameters are kept, with numbers unquoted and the text "True" quoted, unlike a real
    // boolean.
    EXPECT_EQ(EngineLines(), std::vector<std::string>{
                                 "{\"name\":\"ATTCustomOverlay\",\"parameters\":{\"AbTestId\":3,\"AbTestGroup\":1,"
                                 "\"Result\":\"Allow\",\"AtStart\":\"True\",\"IsInitial\":\"True\",\"Count\":2}}"});
}

TEST(DesignEventId, FormsForEachParameterKind) {
    struct Case {
        const char* name;
        std::optional<AnalyticsParameters> parameters;
        const char* expected;
    };
    // Absent and empty parameters both give the bare name. A null value still leaves its key and
    // the underscore, and z before a shows that keys are not sorted.
    const Case cases[] = {
        {"none", std::nullopt, "Ev"},
        {"empty", AnalyticsParameters{}, "Ev"},
        {"text", AnalyticsParameters{{"Result", "Later"}}, "Ev:Result_Later"},
        {"whole number", AnalyticsParameters{{"Count", int64_t{-12}}}, "Ev:Count_-12"},
        {"flag", AnalyticsParameters{{"On", true}, {"Off", false}}, "Ev:On_True:Off_False"},
        {"absent value", AnalyticsParameters{{"Missing", nullptr}}, "Ev:Missing_"},
        {"decimal", AnalyticsParameters{{"Ratio", 0.5}}, "Ev:Ratio_0.5"},
        {"insertion order kept", AnalyticsParameters{{"z", 1}, {"a", 2}}, "Ev:z_1:a_2"},
        {"five dropped to four", AnalyticsParameters{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}},
         "Ev:a_1:b_2:c_3:d_4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(crayon::TalGameAnalyticsConnector::DesignEventId("Ev", c.parameters), c.expected);
    }
}

TEST_F(AnalyticsTest, EmptyParametersAreLoggedAndSendTheBareName) {
    engine::LogCapture log;
    AddController();
    client.Initialize(1);
    TalAnalyticsController::Report("Test Event 1", std::nullopt, AnalyticsParameters{});
    EXPECT_EQ(GameAnalyticsSdk::DesignEvents(), std::vector<std::string>{"Test Event 1"});
    // The message names the event, so the call that passed the empty dictionary can be found from
    // the log.
    EXPECT_TRUE(
        log.Contains("You have tried to send an event with empty parameters dictionary in Test Event 1 event. "
                     "You either forgot to add keys in that dictionary, or unnecessarily added that parameter "
                     "variable."));
    // The engine's file keeps the distinction that the design event id loses: an empty set is
    // written as {} and no set at all as null.
    EXPECT_EQ(EngineLines(), std::vector<std::string>{"{\"name\":\"Test Event 1\",\"parameters\":{}}"});
}

TEST_F(AnalyticsTest, ReportSentCarriesTheThreeArguments) {
    std::vector<std::tuple<std::string, std::optional<float>, std::optional<AnalyticsParameters>>> seen;
    // No controller is added, so this listens to the event directly. The lambda holds a reference
    // to the local vector while ReportSent is static, so the listener must be removed before the
    // test returns.
    auto token = TalAnalyticsController::ReportSent.Add(
        [&](const std::string& name, std::optional<float> value, const std::optional<AnalyticsParameters>& p) {
            seen.emplace_back(name, value, p);
        });
    TalAnalyticsController::Report("Sum", 2.5f, AnalyticsParameters{{"k", "v"}});
    TalAnalyticsController::ReportSent.Remove(token);
    // ASSERT stops the test here if nothing arrived, before seen[0] is read.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::get<0>(seen[0]), "Sum");
    EXPECT_EQ(std::get<1>(seen[0]), 2.5f);
    EXPECT_EQ(std::get<2>(seen[0]), (AnalyticsParameters{{"k", "v"}}));
}

}  // namespace
}  // namespace analytics_test
