// The one-off reports (push token, A/B assignment, advertising id) and level progress against
// the stand-in service over real TLS, with every wait of the client on the test clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/kit/gm/gm_fixture.h"
#include "tests/support/store_probe.h"

namespace gm_test {
namespace {

using crayon::TalGm;
using crayon::TalGmControllerBase;
using crayon::TalGmPlayerProgress;
using ::testing::ElementsAre;
using json = nlohmann::json;

class ReportsTest : public GmTest {
protected:
    // The service starts with its failure rules already in place before the controller is added,
    // so even the first handshake request can be made to fail. Anything the client must find in
    // the player store at launch has to be written before this call.
    void Launch(std::function<void(gmdev::DevServerConfig&)> adjust = {}) {
        StartDevServer(std::move(adjust));
        AddController();
    }
    void WaitReady() {
        // The two flags are separate: after a failed handshake the controller can be initialized
        // while TalGm is not, as the handshake test below relies on. Waiting for the controller
        // alone would therefore let a test act too early.
        ASSERT_TRUE(StepUntil([] { return TalGm::IsInitialized() && TalGmControllerBase::IsInitialized(); }));
        app->StepFrames(2);
    }
    // The time of the next request on path must be 10 s (of the test clock) after now.
    void ExpectRetryAfterTenSeconds(const std::string& path, size_t sentBefore) {
        // Brackets the retry from both sides: at 9.5 s nothing new may have gone out, and 9.5 +
        // 0.7 = 10.2 s is past the ten seconds. Call it soon after the failure has been seen,
        // because time stepped in between counts towards the wait.
        app->StepSeconds(9.5);
        EXPECT_EQ(CountTo(path), sentBefore) << path;
        app->StepSeconds(0.7);
        EXPECT_TRUE(StepUntilRequests(path, sentBefore + 1)) << path;
    }
};

// ---- Push token ------------------------------------------------------------------------------

TEST_F(ReportsTest, PushTokenWaitsForTheHandshakeThenRetriesUntilAccepted) {
    Launch([](gmdev::DevServerConfig& c) {
        // A rule names the path, the kind of failure, its value and how many requests it covers.
        // Here the first request gets return code 3 and the count of 1 is then used up, so the
        // retry succeeds. A count of 0 covers every request.
        c.failures.push_back({"updatePlayerPushAttributes", gmdev::FailureMode::ReturnCode, 3, 1});
    });
    // Called before the handshake on purpose: the token must be kept and sent later, without a
    // second call.
    TalGm::Reporting->UpdatePushToken("tok-1", "signal-9");
    EXPECT_TRUE(log.Contains("[TalGm] [UpdatePushToken]: Token: tok-1, OneSignalId: signal-9"));
    WaitReady();
    ASSERT_TRUE(StepUntilRequests("updatePlayerPushAttributes", 1));
    auto sent = RequestsTo("updatePlayerPushAttributes")[0];
    // ElementsAre also checks the order, so this pins the fields as a sequence. The OneSignalId is
    // logged above but is not among the fields sent.
    EXPECT_THAT(SentFields(sent), ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "pushToken"));
    EXPECT_EQ(SentField(sent, "playerId"), std::to_string(TalGm::PlayerId));
    EXPECT_EQ(SentField(sent, "pushToken"), "tok-1");
    app->StepFrames(2);
    // Status 200 with a non-zero return code is a failure.
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error, "Push Attributes Update FAILED!\nresponseCode: 200\nerror: \ntext: "));
    EXPECT_FALSE(TalGm::Config()->IsPushTokenSent());

    // The failure rule was spent on the first request, so this second one is accepted and the sent
    // flag may turn true.
    ExpectRetryAfterTenSeconds("updatePlayerPushAttributes", 1);
    app->StepFrames(2);
    EXPECT_TRUE(log.Contains("Push Token is updated successfully"));
    EXPECT_TRUE(TalGm::Config()->IsPushTokenSent());

    // Once sent, a later token is refused.
    TalGm::Reporting->UpdatePushToken("tok-2", "");
    // The refusal is logged by a routine, so it needs a few frames before the log can be checked.
    app->StepFrames(3);
    EXPECT_TRUE(log.Contains("[TalGm] [UpdatePushTokenRoutine]: PushToken is ALREADY updated!"));
    TalGm::Reporting->UpdatePushToken("", "");
    app->StepFrames(3);
    EXPECT_TRUE(log.Contains("Push token can NOT be empty"));
    // The two are the failed request and its retry; neither the later token nor the empty one
    // added a request.
    EXPECT_EQ(CountTo("updatePlayerPushAttributes"), 2u);
}

// ---- A/B test attributes ---------------------------------------------------------------------

TEST_F(ReportsTest, AbTestUpdateReportsToTheCallbackWithoutRetry) {
    Launch([](gmdev::DevServerConfig& c) {
        // Only the first request is answered with status 500; the repeated call further down gets
        // a normal answer.
        c.failures.push_back({"updatePlayerAbTestAttributes", gmdev::FailureMode::Status, 500, 1});
    });
    std::vector<bool> results;
    // Unlike the push token, an update made before the handshake is dropped, not queued. It is
    // logged as not initialized and its callback is not called, which the check after WaitReady
    // confirms.
    TalGm::Reporting->UpdateAbTestAttributes(4, 2, [&](bool ok) { results.push_back(ok); });
    app->StepFrames(2);
    EXPECT_TRUE(log.Contains("[TalGm] [UpdateAbTestAttributesCoroutine]: Talvix GM is NOT initialized yet!"));
    WaitReady();
    EXPECT_TRUE(results.empty());

    TalGm::Reporting->UpdateAbTestAttributes(4, 2, [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(StepUntil([&] { return results.size() == 1; }));
    EXPECT_THAT(results, ElementsAre(false));
    EXPECT_TRUE(log.Contains("AB Test update FAILED!"));
    // Eleven seconds is longer than the ten-second retry wait of the other reports, so a count
    // still at 1 shows that a failed update is left to the caller to repeat.
    app->StepSeconds(11);
    EXPECT_EQ(CountTo("updatePlayerAbTestAttributes"), 1u);

    TalGm::Reporting->UpdateAbTestAttributes(4, 2, [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(StepUntil([&] { return results.size() == 2; }));
    EXPECT_THAT(results, ElementsAre(false, true));
    // Index 1 is the repeated call; index 0 is the request that was answered with status 500.
    auto sent = RequestsTo("updatePlayerAbTestAttributes")[1];
    EXPECT_THAT(SentFields(sent),
                ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "abTestId", "abTestGroup"));
    EXPECT_EQ(SentField(sent, "abTestId"), "4");
    EXPECT_EQ(SentField(sent, "abTestGroup"), "2");
}

// ---- Advertising id --------------------------------------------------------------------------

TEST_F(ReportsTest, AdvertisingIdArrivingAfterTheHandshakeIsSentOnceWithRetry) {
    // Shortened from the 10 seconds of the one-off reports, so the real network wait stays brief.
    EXPECT_EQ(crayon::TalGmReporting::RequestTimeoutSeconds, 10);
    crayon::TalGmReporting::RequestTimeoutSeconds = 1;
    Launch([](gmdev::DevServerConfig& c) {
        // The answer is held back for 2500 ms against a timeout of 1 s, so the client gives up
        // although the service has received and recorded the request.
        c.failures.push_back({"updatePlayerAdvertiserId", gmdev::FailureMode::Delay, 2500, 1});
    });
    WaitReady();
    // A precondition: outside the first session the arrival of an id is skipped, and the wait for
    // a request below would fail for the wrong reason.
    ASSERT_TRUE(TalGm::Config()->IsFirstSession());
    // The event carries no id, so the config has to hold it before the event is raised.
    TalGm::Config()->SetAdvertisingId("ad-123");
    crayon::TalGmConfig::AdvertisingIdReceived.Invoke();
    ASSERT_TRUE(StepUntilRequests("updatePlayerAdvertiserId", 1));
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Player Advertising Id could NOT be updated! Retrying..."); }));
    auto sent = RequestsTo("updatePlayerAdvertiserId")[0];
    EXPECT_THAT(SentFields(sent), ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "advertiserId"));
    EXPECT_EQ(SentField(sent, "advertiserId"), "ad-123");
    // The service did receive the id, but the client saw no answer in time, so it must not count
    // it as sent.
    EXPECT_FALSE(TalGm::Config()->IsAdvertisingIdUpdated());

    ExpectRetryAfterTenSeconds("updatePlayerAdvertiserId", 1);
    app->StepFrames(2);
    EXPECT_TRUE(TalGm::Config()->IsAdvertisingIdUpdated());

    // Already sent: the next arrival only logs; an all-zero id is never sent.
    crayon::TalGmConfig::AdvertisingIdReceived.Invoke();
    app->StepFrames(3);
    EXPECT_TRUE(log.Contains("Advertising Id is ALREADY Sent!"));
    TalGm::Config()->SetAdvertisingId("00000000-0000-0000-0000-000000000000");
    // With true the report goes past the already-sent check, as the authorization test below
    // shows, so here it is not that check that stops the request.
    TalGm::Reporting->UpdatePlayerAdvertisingId(true);
    app->StepFrames(3);
    // The timed-out request and its retry make two; the later calls added none.
    EXPECT_EQ(CountTo("updatePlayerAdvertiserId"), 2u);
}

// The id can reach the service in two ways, in a report of its own or as a field of the handshake.
// When the handshake has carried it, the separate report must notice and stay silent, or the same
// id would be sent twice.
TEST_F(ReportsTest, AHandshakeThatCarriedTheAdvertisingIdMarksItSent) {
    Launch([](gmdev::DevServerConfig& c) { c.failures.push_back({"initialize", gmdev::FailureMode::Status, 500, 1}); });
    // The order matters: the handshake must have failed before the id is set. Otherwise the id
    // would not fall between the two attempts, and the report would have nothing to wait for.
    ASSERT_TRUE(StepUntilStatus(crayon::InitializationStatus::Failed));
    ASSERT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));
    // The id arrives between the failed handshake and its retry: the report waits for the retry.
    TalGm::Config()->SetAdvertisingId("ad-early");
    crayon::TalGmConfig::AdvertisingIdReceived.Invoke();
    app->StepFrames(2);
    EXPECT_TRUE(log.Contains("[TalGm] [ReportAdvertisingIdCoroutine]: Talvix GM is NOT initialized yet!"));

    WaitReady();
    // The last initialize request is the retry, the first one made after the id was set.
    auto sent = RequestsTo("initialize").back();
    EXPECT_THAT(SentFields(sent), ElementsAre("clientApiVersion", "secretKey", "gameId", "platform", "environment",
                                              "deviceId", "userAge", "lang", "deviceModel", "deviceOs", "clientVersion",
                                              "advertiserId", "refSource", "adjustId"));
    EXPECT_EQ(SentField(sent, "advertiserId"), "ad-early");
    // Read from the store itself, so the mark is checked in the form that a later launch would
    // find.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(crayon::TalGmConfig::kAdvertisingIdUpdatedKey), 1);
    // The waiting report runs once the handshake has succeeded and finds the id sent.
    EXPECT_TRUE(log.Contains("Advertising Id is ALREADY Sent!"));
    app->StepFrames(5);
    EXPECT_EQ(CountTo("updatePlayerAdvertiserId"), 0u);
}

// The first launch gets no id, so nothing is marked as sent. The restart keeps the store, which
// ends the first session. From then on the arrival event is ignored and only the call with true
// sends the id.
TEST_F(ReportsTest, AfterTheFirstSessionTheAdvertisingIdGoesOutOnlyWithAnAuthorization) {
    Launch();
    WaitReady();
    ASSERT_FALSE(TalGm::Config()->IsAdvertisingIdUpdated());
    // Only the client restarts; it needs a controller again, while the service and its recorded
    // requests stay.
    RestartClient();
    AddController();
    WaitReady();
    ASSERT_FALSE(TalGm::Config()->IsFirstSession());

    TalGm::Config()->SetAdvertisingId("ad-later");
    crayon::TalGmConfig::AdvertisingIdReceived.Invoke();
    app->StepFrames(3);
    EXPECT_TRUE(log.Contains("Not First Session, Skip Advertiser Id Update"));
    EXPECT_EQ(CountTo("updatePlayerAdvertiserId"), 0u);

    // An authorization reports the current id, also when one was sent before.
    for (size_t sends = 1; sends <= 2; ++sends) {
        TalGm::Reporting->UpdatePlayerAdvertisingId(true);
        ASSERT_TRUE(StepUntilRequests("updatePlayerAdvertiserId", sends));
        app->StepFrames(2);
        EXPECT_EQ(SentField(RequestsTo("updatePlayerAdvertiserId").back(), "advertiserId"), "ad-later");
        EXPECT_TRUE(TalGm::Config()->IsAdvertisingIdUpdated());
    }
}

// ---- Player progress -------------------------------------------------------------------------

json SentProgress(const gmdev::RecordedRequest& request) { return json::parse(SentField(request, "progress")); }

// Without a level argument, StartProgress finishes the GameStart step, which is sent by itself,
// and starts the level held in the store. The level's own record follows in a second request once
// it is stopped.
TEST_F(ReportsTest, LevelStepStartedAndStoppedIsSentWithTheGameStartStep) {
    Launch();
    WaitReady();
    TalGmPlayerProgress& progress = *TalGm::PlayerProgress;
    // Gives the GameStart step, which has been running since the tracker was built, some time
    // before it is finished.
    app->StepSeconds(4);
    progress.StartProgress();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmPlayerProgress::GameStartKey), 1);
    // GameStart went out at once.
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 1));
    auto first = RequestsTo("updatePlayerProgress")[0];
    EXPECT_THAT(SentFields(first), ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "progress"));
    // Looking for the text at position 0 only makes this a prefix test. It pins the order and
    // spelling of the first keys in the raw text, which parsing would lose, and leaves the
    // duration open.
    EXPECT_EQ(SentField(first, "progress").rfind(R"([{"stepName":"GameStart","stepCount":1,"stepDuration":)", 0), 0u);
    EXPECT_EQ(SentField(first, "progress").back(), ']');

    // Twelve seconds of play with twenty in the background between them.
    app->StepSeconds(6);
    app->SendPause(true);
    app->StepSeconds(20);
    app->SendPause(false);
    app->StepSeconds(6);
    // With one argument the number is a status, not a level; the level comes from the store. Here
    // status 1, success, finishes L001 and moves the stored level from 1 to 2.
    progress.StopProgress(1);
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 2));
    json sent = SentProgress(RequestsTo("updatePlayerProgress")[1]);
    // GameStart was accepted by the first request, so it must not appear again here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["stepName"], "L001");
    EXPECT_EQ(sent[0]["stepCount"], 1);
    EXPECT_EQ(sent[0]["status"], 1);
    EXPECT_NEAR(sent[0]["stepDuration"].get<int>(), 12, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmPlayerProgress::ProgressLevel), 2);
    app->StepFrames(2);
    EXPECT_EQ(progress.Finalized().Count(), 0u);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TalGmPlayerProgress::PlayerProgressKey));
}

// The name becomes the suffix of the test's name and its printed form, so it has to be unique and
// made of letters, digits or underscores.
struct ProgressFailure {
    const char* name;
    gmdev::FailureRule rule;
};
// GoogleTest finds this function by argument type and prints the short name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ProgressFailure& c, std::ostream* os) { *os << c.name; }

class ProgressFailureTest : public ReportsTest, public ::testing::WithParamInterface<ProgressFailure> {};

TEST_P(ProgressFailureTest, RejectedSendIsStoredAndRetriedTenSecondsLater) {
    // Shortened from the 30 seconds of "updatePlayerProgress", so the real network wait stays brief.
    EXPECT_EQ(TalGmPlayerProgress::RequestTimeoutSeconds, 30);
    // Matters for the delayed case: 2500 ms has to be longer than the timeout. The other kinds
    // fail without reaching it.
    TalGmPlayerProgress::RequestTimeoutSeconds = 1;
    // Marks GameStart as already done. It has to be set before the launch, since the tracker
    // starts that step when it is built; otherwise a GameStart record would join the requests and
    // shift the counts and indexes below.
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) { c.failures.push_back(GetParam().rule); });
    WaitReady();
    TalGm::PlayerProgress->StartProgress(3);
    app->StepSeconds(2);
    TalGm::PlayerProgress->StopProgress(3, 0);
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 1));
    // Return code, status, dropped connection and timeout all end in this one message. The code
    // after it differs by kind, so it is left out of the match.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("UpdatePlayerProgress REJECTED! responseCode: "); }));
    // Kept in the store as the dictionary form.
    json stored = json::parse(engine::PlayerPrefs::GetString(TalGmPlayerProgress::PlayerProgressKey, "null"));
    // A finished record's key is its step name followed by its status: L003 with status 0 gives
    // L0030. Tries of one level with the same result therefore share a record.
    EXPECT_EQ(stored["m_keys"], json::array({"L0030"}));
    EXPECT_EQ(stored["m_values"][0]["stepName"], "L003");
    EXPECT_TRUE(crayon::CoroutineController::IsCoroutineRunning(TalGmPlayerProgress::RetryCoroutineKey));

    ExpectRetryAfterTenSeconds("updatePlayerProgress", 1);
    app->StepFrames(2);
    // The retry must repeat the record unchanged: the ten seconds of waiting are not added to the
    // level's duration.
    EXPECT_EQ(SentProgress(RequestsTo("updatePlayerProgress")[1]), SentProgress(RequestsTo("updatePlayerProgress")[0]));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TalGmPlayerProgress::PlayerProgressKey));
}

// One case for each way a send can fail, each covering only the first request so that the retry
// gets through. The value is read by kind: a return code, an HTTP status or a delay in
// milliseconds; the dropped connection is given 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProgressFailureTest,
    ::testing::Values(ProgressFailure{"returnCodeMinusOne",
                                      {"updatePlayerProgress", gmdev::FailureMode::ReturnCode, -1, 1}},
                      ProgressFailure{"status500", {"updatePlayerProgress", gmdev::FailureMode::Status, 500, 1}},
                      ProgressFailure{"drop", {"updatePlayerProgress", gmdev::FailureMode::Drop, 0, 1}},
                      ProgressFailure{"timeout", {"updatePlayerProgress", gmdev::FailureMode::Delay, 2500, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 200 whose body cannot be read: the service has what was sent, so it is not sent again.
class UnreadableAnswerTest : public ReportsTest, public ::testing::WithParamInterface<gmdev::FailureMode> {};

TEST_P(UnreadableAnswerTest, ProgressStepsAndThePushTokenAreSentOnce) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) {
        // Every answer of the two paths, for the whole test.
        c.failures.push_back({"updatePlayerProgress", GetParam(), 0, 0});
        c.failures.push_back({"updatePlayerPushAttributes", GetParam(), 0, 0});
    });
    WaitReady();
    TalGm::Reporting->UpdatePushToken("tok-1", "");
    TalGm::PlayerProgress->StartProgress(3);
    app->StepSeconds(2);
    TalGm::PlayerProgress->StopProgress(3, 0);
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 1));
    ASSERT_TRUE(StepUntilRequests("updatePlayerPushAttributes", 1));
    app->StepFrames(2);
    EXPECT_TRUE(log.Contains("UpdatePlayerProgress answer could not be read (responseCode: 200)"));
    // The line between the two outcomes: a rejected send is stored and retried, while a 200 with
    // an unreadable body counts as delivered, so the record is dropped and no retry is started.
    EXPECT_FALSE(log.Contains("UpdatePlayerProgress REJECTED!"));
    EXPECT_FALSE(crayon::CoroutineController::IsCoroutineRunning(TalGmPlayerProgress::RetryCoroutineKey));
    EXPECT_EQ(TalGm::PlayerProgress->Finalized().Count(), 0u);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TalGmPlayerProgress::PlayerProgressKey));
    EXPECT_TRUE(TalGm::Config()->IsPushTokenSent());

    // Well past two retry intervals: nothing goes out again.
    app->StepSeconds(25);
    EXPECT_EQ(CountTo("updatePlayerProgress"), 1u);
    EXPECT_EQ(CountTo("updatePlayerPushAttributes"), 1u);

    // The next step goes out on its own, without the earlier one.
    TalGm::PlayerProgress->StartProgress(4);
    TalGm::PlayerProgress->StopProgress(4, 1);
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 2));
    json sent = SentProgress(RequestsTo("updatePlayerProgress")[1]);
    // A size of 1 shows that L003 was really let go and not merely left waiting for the next send.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["stepName"], "L004");
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableAnswerTest,
                         ::testing::Values(gmdev::FailureMode::Malformed, gmdev::FailureMode::Empty),
                         [](const auto& info) {
                             // Any mode other than Malformed is named empty, so a further mode in
                             // the list needs a name of its own: GoogleTest requires unique names.
                             return std::string(info.param == gmdev::FailureMode::Malformed ? "malformed" : "empty");
                         });

// Were the first wait not restarted, its retry would come ten seconds after the first failure,
// about five after the second. The check that nothing goes out for 9.5 s after the second failure
// would then catch it.
TEST_F(ReportsTest, ANewerProgressFailureRestartsTheRetryWait) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) {
        // Both levels' sends fail, and the third request, the retry, is accepted.
        c.failures.push_back({"updatePlayerProgress", gmdev::FailureMode::Status, 500, 2});
    });
    WaitReady();
    TalGm::PlayerProgress->StartProgress(1);
    TalGm::PlayerProgress->StopProgress(1, 0);
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 1));
    app->StepFrames(2);
    app->StepSeconds(5);
    // A second level fails to send too: its failure restarts the ten seconds.
    TalGm::PlayerProgress->StartProgress(2);
    TalGm::PlayerProgress->StopProgress(2, 0);
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 2));
    app->StepFrames(2);
    ExpectRetryAfterTenSeconds("updatePlayerProgress", 2);
    json sent = SentProgress(RequestsTo("updatePlayerProgress")[2]);
    // A single retry carries both records, in the order in which the levels were finished.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["stepName"], "L001");
    EXPECT_EQ(sent[1]["stepName"], "L002");
}

TEST_F(ReportsTest, FinishedProgressSurvivesARestartAndIsSentSummedAtTheNextLaunch) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) {
        // Every send fails until the rules are cleared, so all three results pile up in the store.
        c.failures.push_back({"updatePlayerProgress", gmdev::FailureMode::Status, 503, 0});
    });
    WaitReady();
    // Two failures and one success of level 3, three seconds each. The failures share the key
    // L0030 and add up to count 2 and 3 + 3 = 6 s; the success stays apart as L0031 with count 1.
    for (int status : {0, 0, 1}) {
        TalGm::PlayerProgress->StartProgress(3);
        app->StepSeconds(3);
        TalGm::PlayerProgress->StopProgress(3, status);
        // Each send has to end before the next level stops, or the new record would be put in the
        // waiting list instead of starting a send of its own.
        ASSERT_TRUE(StepUntil(
            [] { return !crayon::CoroutineController::IsCoroutineRunning(TalGmPlayerProgress::SendCoroutineKey); }));
    }
    const size_t failedSends = CountTo("updatePlayerProgress");
    // At least one request for each stop; a retry that falls due in between may add more, so the
    // exact number is not fixed.
    EXPECT_GE(failedSends, 3u);
    ASSERT_TRUE(engine::PlayerPrefs::HasKey(TalGmPlayerProgress::PlayerProgressKey));

    // Must come before the restart, because the new client sends the stored records by itself as
    // it launches.
    devServer->Failures().Clear();
    RestartClient();
    AddController();
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", failedSends + 1));
    app->StepFrames(2);
    json sent = SentProgress(RequestsTo("updatePlayerProgress").back());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["stepName"], "L003");
    EXPECT_EQ(sent[0]["status"], 0);
    EXPECT_EQ(sent[0]["stepCount"], 2);
    EXPECT_NEAR(sent[0]["stepDuration"].get<int>(), 6, 1);
    EXPECT_EQ(sent[1]["status"], 1);
    EXPECT_EQ(sent[1]["stepCount"], 1);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TalGmPlayerProgress::PlayerProgressKey));
    // Only the success moved the stored level, and by one step: it stands at 2, not at 4, although
    // level 3 was the one played.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmPlayerProgress::ProgressLevel), 2);
}

TEST_F(ReportsTest, ALevelStoppedWhileASendIsInFlightGoesOutRightAfter) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) {
        // Hold keeps the answer back until ReleaseHeld, so the test decides how long the first
        // send stays in flight.
        c.failures.push_back({"updatePlayerProgress", gmdev::FailureMode::Hold, 0, 1});
    });
    WaitReady();
    auto& progress = *TalGm::PlayerProgress;
    progress.StartProgress(1);
    // Levels can run side by side; starting the second does not end the first.
    progress.StartProgress(2);
    progress.StopProgress(1, 1);
    ASSERT_TRUE(StepUntil([&] { return CountTo("updatePlayerProgress") == 1; }));
    ASSERT_TRUE(crayon::CoroutineController::IsCoroutineRunning(TalGmPlayerProgress::SendCoroutineKey));
    progress.StopProgress(2, 2);
    // While a send is in flight a finished record goes to the waiting list, so it does not change
    // the set that the pending answer will clear.
    EXPECT_EQ(progress.WaitingToBeSent().size(), 1u);
    devServer->ReleaseHeld();
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 2));
    auto sends = RequestsTo("updatePlayerProgress");
    EXPECT_EQ(SentProgress(sends[0])[0]["stepName"], "L001");
    EXPECT_EQ(SentProgress(sends[1])[0]["stepName"], "L002");
    // Status 2 means failed but still moving up a level. That applies to the stored level only;
    // the service is sent a plain 0, and the key is L0020.
    EXPECT_EQ(SentProgress(sends[1])[0]["status"], 0);
    EXPECT_TRUE(log.Contains("Adding Waiting Progress: L0020 to Finalized Dictionary"));
}

// The step names and statuses of a sent progress array.
std::vector<std::string> SentKeys(const gmdev::RecordedRequest& request) {
    std::vector<std::string> keys;
    // Rebuilds the dictionary's key form from a sent array, so L001 with status 1 reads L0011 and
    // can be compared with the stored keys.
    for (const json& record : SentProgress(request))
        keys.push_back(record["stepName"].get<std::string>() + std::to_string(record["status"].get<int>()));
    return keys;
}

// A finished level's record is in the store's file, as a kill would leave it, from the moment
// the level stops, through the send, until the service has taken it.
TEST_F(ReportsTest, AFinishedRecordIsStoredBeforeItIsSentAndDroppedOnlyOnceTaken) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) {
        // The delay of one second keeps the send in flight long enough to look at the file in the
        // meantime.
        c.failures.push_back({"updatePlayerProgress", gmdev::FailureMode::Delay, 1000, 1});
    });
    WaitReady();
    auto& progress = *TalGm::PlayerProgress;
    progress.StartProgress(4);
    app->StepSeconds(2);
    // Opens the store's file afresh on each call, because the values in memory would not show what
    // a killed process leaves behind. A missing entry reads as empty text, which the wait at the
    // end uses.
    const auto stored = [&] {
        testing_support::StoreReader disk(StoreFile());
        return disk.Text(TalGmPlayerProgress::PlayerProgressKey, "");
    };
    EXPECT_EQ(stored().find("\"L0041\""), std::string::npos) << "nothing finished yet";
    progress.StopProgress(4, 1);
    // No frame is stepped after the stop, so the write has to happen inside StopProgress itself.
    EXPECT_NE(stored().find("\"L0041\""), std::string::npos) << "stored when the level stops, before any send";
    app->StepFrames(2);
    ASSERT_TRUE(crayon::CoroutineController::IsCoroutineRunning(TalGmPlayerProgress::SendCoroutineKey));
    EXPECT_NE(stored().find("\"L0041\""), std::string::npos) << "kept while the answer is on its way";
    ASSERT_TRUE(StepUntil([&] { return stored().empty(); }));
    EXPECT_THAT(SentKeys(RequestsTo("updatePlayerProgress").back()), ElementsAre("L0041"));
}

// A kill while a send is in flight, with a second level finished meanwhile: both are in the
// store, and the next launch sends them.
TEST_F(ReportsTest, AKillDuringASendLosesNoFinishedStep) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) {
        // Leaves the first record unanswered while the second level is played; without the delay,
        // the first could be taken and dropped before the kill.
        c.failures.push_back({"updatePlayerProgress", gmdev::FailureMode::Delay, 1000, 1});
    });
    WaitReady();
    auto& progress = *TalGm::PlayerProgress;
    progress.StartProgress(1);
    app->StepSeconds(2);
    progress.StopProgress(1, 1);
    app->StepFrames(2);
    ASSERT_TRUE(crayon::CoroutineController::IsCoroutineRunning(TalGmPlayerProgress::SendCoroutineKey));
    progress.StartProgress(2);
    app->StepSeconds(3);
    progress.StopProgress(2, 0);
    // Makes sure the kill happens in the intended state: one record in flight and one still
    // waiting.
    ASSERT_EQ(progress.WaitingToBeSent().size(), 1u);

    KillAndRestartClient();
    // Read before the controller is added, so this is what the killed client left, not something
    // the new one wrote.
    json stored = json::parse(engine::PlayerPrefs::GetString(TalGmPlayerProgress::PlayerProgressKey, "{}"));
    EXPECT_EQ(stored["m_keys"], json::array({"L0011", "L0020"}));
    // Counts the request cut off by the kill, so that the wait below is for a new one.
    const size_t before = CountTo("updatePlayerProgress");
    AddController();
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", before + 1));
    // L0011 is sent again although its first request may have arrived: without an answer the
    // client cannot know, and it prefers a repeat to a loss.
    EXPECT_THAT(SentKeys(RequestsTo("updatePlayerProgress").back()), ElementsAre("L0011", "L0020"));
}

// A failed send takes in the record that waited for it; a kill before the retry keeps both.
TEST_F(ReportsTest, AKillAfterAFailedSendKeepsTheRecordThatWaited) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) {
        // Both rules cover the same first request: its answer comes 300 ms late and carries status
        // 500. The delay gives the second level time to finish while the send is still in flight.
        c.failures.push_back({"updatePlayerProgress", gmdev::FailureMode::Delay, 300, 1});
        c.failures.push_back({"updatePlayerProgress", gmdev::FailureMode::Status, 500, 1});
    });
    WaitReady();
    auto& progress = *TalGm::PlayerProgress;
    progress.StartProgress(1);
    progress.StopProgress(1, 1);
    app->StepFrames(2);
    progress.StartProgress(2);
    progress.StopProgress(2, 0);
    ASSERT_TRUE(StepUntil([&] { return log.Contains("UpdatePlayerProgress REJECTED! responseCode: 500"); }));
    // The failed send has moved the waiting record in with the finished ones, so a single retry
    // would carry both.
    EXPECT_TRUE(progress.WaitingToBeSent().empty());

    KillAndRestartClient();
    json stored = json::parse(engine::PlayerPrefs::GetString(TalGmPlayerProgress::PlayerProgressKey, "{}"));
    EXPECT_EQ(stored["m_keys"], json::array({"L0011", "L0020"}));
    AddController();
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 2));
    // Index 1 is the new client's first send, as the killed one made only a single request.
    EXPECT_THAT(SentKeys(RequestsTo("updatePlayerProgress")[1]), ElementsAre("L0011", "L0020"));
    app->StepFrames(2);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TalGmPlayerProgress::PlayerProgressKey));
}

TEST_F(ReportsTest, ProgressDisabledByTheServiceDiscardsEverything) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch([](gmdev::DevServerConfig& c) {
        // Starts from the default settings and changes one entry, so the handshake gets an
        // otherwise complete answer.
        json settings = json::parse(gmdev::DevServer::DefaultGameSettingsJson());
        settings["trackProgress"] = false;
        c.gameSettingsJson = settings.dump();
    });
    WaitReady();
    TalGm::PlayerProgress->StartProgress(1);
    TalGm::PlayerProgress->StopProgress(1, 1);
    app->StepFrames(3);
    EXPECT_TRUE(log.Contains("Player Progress is disabled in GM. Please enable it."));
    // The finished record is thrown away, not kept for a time when tracking is enabled again.
    EXPECT_EQ(TalGm::PlayerProgress->Finalized().Count(), 0u);
    EXPECT_EQ(CountTo("updatePlayerProgress"), 0u);
}

TEST_F(ReportsTest, FocusLossPausesTheLevelsTimeAsAPauseDoes) {
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    Launch();
    WaitReady();
    TalGm::PlayerProgress->StartProgress(1);
    app->StepSeconds(5);
    app->SendFocus(false);
    app->StepSeconds(20);
    app->SendFocus(true);
    app->StepSeconds(3);
    TalGm::PlayerProgress->StopProgress(1, 1);
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 1));
    json sent = SentProgress(RequestsTo("updatePlayerProgress")[0]);
    ASSERT_EQ(sent.size(), 1u);
    // 5 s before the focus was lost and 3 s after it came back give 8; the 20 s between them are
    // left out.
    EXPECT_EQ(sent[0]["stepDuration"], 8);
}

TEST_F(ReportsTest, APersistentTrackerReloadsItsRunningStepsAtTheNextLaunch) {
    crayon::GameSettings persistent;
    persistent.PersistentProgressEnabled = true;
    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::GameStartKey, 1);
    StartDevServer();
    // Launch always uses the default settings, so the two steps are made here with the persistent
    // ones.
    AddController(kGameId, persistent);
    WaitReady();
    TalGm::PlayerProgress->StartProgress(2);
    app->StepSeconds(5);
    app->SendPause(true);  // stores the running step with its time so far; then the process ends
    json stored =
        json::parse(engine::PlayerPrefs::GetString(TalGmPlayerProgress::NonFinalizedPlayerProgressKey, "null"));
    // A running step has no result yet, so its key is the bare step name L002, without a status
    // digit.
    ASSERT_EQ(stored["m_keys"], json::array({"L002"}));
    EXPECT_EQ(stored["m_values"][0]["stepDuration"], 5);

    RestartClient();
    AddController(kGameId, persistent);
    WaitReady();
    ASSERT_TRUE(TalGm::PlayerProgress->NonFinalized().ContainsKey("L002"));
    // A reloaded step counts from the next resume of all steps on.
    app->StepSeconds(4);
    app->SendFocus(true);
    app->StepSeconds(3);
    TalGm::PlayerProgress->StopProgress(2, 1);
    ASSERT_TRUE(StepUntilRequests("updatePlayerProgress", 1));
    json sent = SentProgress(RequestsTo("updatePlayerProgress")[0]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["stepName"], "L002");
    EXPECT_EQ(sent[0]["stepDuration"], 8);
    app->StepFrames(2);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TalGmPlayerProgress::NonFinalizedPlayerProgressKey));
}

// The rules on arguments and the stored forms, without the network.
TEST_F(ReportsTest, ArgumentsKeysAndStoredForms) {
    // Setup builds the tracker without a service or a controller, so the test calls the tracker
    // and raises its events directly.
    crayon::TalGm::Setup(crayon::TalGmGameSettings("", false, false, true));
    TalGmPlayerProgress& progress = *TalGm::PlayerProgress;
    // First launch: GameStart runs from construction.
    EXPECT_TRUE(progress.NonFinalized().ContainsKey("GameStart"));
    progress.StartProgress(0);
    EXPECT_TRUE(log.Contains("Level can NOT be lower than 1!"));
    // The one step is GameStart: a refused level must neither start a step nor finish the running
    // one.
    EXPECT_EQ(progress.NonFinalized().Count(), 1u);
    // The single argument is a status, and 5 is outside 0 to 2, so the call ends with this message
    // before touching any step.
    progress.StopProgress(5);
    EXPECT_TRUE(
        log.Contains("Stop progress could not be initiated. Please send one of the following options as status "
                     "parameter:\n- 0: Player failed the level.\n- 1: Player succeeded the level.\n- 2: Player "
                     "failed the level, but still increase the player's level in GM."));
    // Here the argument is a level. Both the lookup and its caller log the missing key, hence the
    // two messages.
    progress.PauseProgress(7);
    EXPECT_TRUE(log.Contains("[TalGm] [GetNonFinalizedProgress]: Player progress with key L007 does NOT exist!"));
    EXPECT_TRUE(log.Contains("[TalGm] [PauseProgress]: Player progress with key L007 does NOT exist!"));
    // The level is padded with zeros to at least three digits; longer numbers are kept whole and
    // not cut.
    EXPECT_EQ(TalGmPlayerProgress::StepName(42), "L042");
    EXPECT_EQ(TalGmPlayerProgress::StepName(1234), "L1234");

    engine::PlayerPrefs::SetInt(TalGmPlayerProgress::ProgressLevel, 3);
    progress.StartProgress();  // finishes GameStart, starts L003
    EXPECT_FALSE(progress.NonFinalized().ContainsKey("GameStart"));
    EXPECT_TRUE(progress.Finalized().ContainsKey("GameStart1"));
    app->StepSeconds(2);
    // Persistent: a pause stores the running steps with their time so far.
    app->SendPause(true);  // first frame may hold it back; drive the tracker directly too
    TalGmControllerBase::PauseStateChanged.Invoke(true);
    json running =
        json::parse(engine::PlayerPrefs::GetString(TalGmPlayerProgress::NonFinalizedPlayerProgressKey, "null"));
    EXPECT_EQ(running["m_keys"], json::array({"L003"}));
    // Count and status stay at 0 while a step runs; only the duration is filled in. The pause is
    // raised twice, and the two seconds are still counted once.
    EXPECT_EQ(running["m_values"][0], json::parse(R"({"stepName":"L003","stepCount":0,"stepDuration":2,"status":0})"));
    // The comparison of parsed values ignores the order of keys, so the raw text is checked as
    // well: this is the exact form in the store.
    EXPECT_EQ(engine::PlayerPrefs::GetString(TalGmPlayerProgress::NonFinalizedPlayerProgressKey),
              R"({"m_keys":["L003"],"m_values":[{"stepName":"L003","stepCount":0,"stepDuration":2,"status":0}]})");
    TalGmControllerBase::PauseStateChanged.Invoke(false);
    // Status 2 again: the record is stored as a failure under L0030, yet the level goes from 3 to
    // 4.
    progress.StopProgress(2);
    EXPECT_TRUE(progress.Finalized().ContainsKey("L0030"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmPlayerProgress::ProgressLevel), 4);

    // Round trip of the stored dictionary.
    auto copy = TalGmPlayerProgress::FromJson(TalGmPlayerProgress::ToJson(progress.Finalized()));
    EXPECT_EQ(copy.Keys(), progress.Finalized().Keys());
}

}  // namespace
}  // namespace gm_test
