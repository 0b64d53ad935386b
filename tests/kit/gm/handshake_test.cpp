// The handshake against the stand-in service over real TLS on loopback, with the frames (and
// every wait of the client) on the test clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/kit/gm/remote_settings/tal_remote_settings_provider.h"
#include "tests/kit/gm/gm_fixture.h"

namespace gm_test {
namespace {

using crayon::InitializationStatus;
using crayon::TalGm;
using crayon::TalGmControllerBase;
using ::testing::ElementsAre;
using S = InitializationStatus;

// Keeps the order of the recording and any repeated name, so an ElementsAre check on the result
// fixes the sequence in which the fields were sent, not just the set of them.
std::vector<std::string> FieldNames(const gmdev::RecordedRequest& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.fields) names.push_back(name);
    return names;
}

// Returns the first match. An absent field gives "<missing>" instead of an empty string, so a
// failed comparison tells a field that was never sent from one that was sent empty.
std::string Field(const gmdev::RecordedRequest& request, const std::string& name) {
    for (const auto& [n, value] : request.fields)
        if (n == name) return value;
    return "<missing>";
}

bool HasHeader(const gmdev::RecordedRequest& request, const std::string& name) {
    for (const auto& [n, value] : request.headers)
        if (n == name) return true;
    return false;
}

using HandshakeTest = GmTest;

// StartDevServer comes first because it also publishes the service address, the CA file and the
// key through GmSettings. The client must find these when AddController activates it.
TEST_F(HandshakeTest, SuccessSendsTheFieldsInOrderAndMakesTheClientReady) {
    StartDevServer();
    AddController();
    ASSERT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));

    // AddController subscribes only after it has resumed activation, so finding Initializing in
    // the list also shows that the status change was announced after that, not during activation.
    EXPECT_THAT(StatusNames(), ElementsAre(S::Initializing, S::Initialized));
    auto requests = devServer->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    EXPECT_EQ(sent.path, "initialize");
    EXPECT_THAT(FieldNames(sent),
                ElementsAre("clientApiVersion", "secretKey", "gameId", "platform", "environment", "deviceId", "userAge",
                            "lang", "deviceModel", "deviceOs", "clientVersion", "refSource", "adjustId"));
    EXPECT_EQ(Field(sent, "clientApiVersion"), "1.2");
    // The recording holds a verdict on the key in place of the key text, so a client that sent a
    // wrong key would fail here without the key showing in the output.
    EXPECT_EQ(Field(sent, "secretKey"), "(valid)");
    EXPECT_EQ(Field(sent, "gameId"), "7");
    EXPECT_EQ(Field(sent, "platform"), "0");
    EXPECT_EQ(Field(sent, "environment"), "3");
    EXPECT_EQ(Field(sent, "userAge"), "0");
    EXPECT_EQ(Field(sent, "clientVersion"), "1");
    // The device id has no fixed value to compare with, so the field is checked against the id
    // that the client's own config reports.
    EXPECT_EQ(Field(sent, "deviceId"), crayon::TalGm::Config()->DeviceId());
    EXPECT_EQ(Field(sent, "refSource"), "NotIntegrated");
    EXPECT_FALSE(HasHeader(sent, "expect"));
    EXPECT_FALSE(HasHeader(sent, "transfer-encoding"));
    EXPECT_EQ(sent.status, 200);

    EXPECT_GT(TalGm::PlayerId, 0);
    EXPECT_EQ(TalGm::Config()->AbTestId, 1);
    EXPECT_GE(TalGm::Config()->AbTestGroup, 1);
    EXPECT_TRUE(TalGm::GameSettings.LiveTuneEnabled());
    EXPECT_TRUE(TalGm::RemoteSettings().IsRemoteSettingsReceived);
    EXPECT_TRUE(TalGm::RemoteSettings().GetBool("idfaAuthenticationOnInitialize", false));
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("settings"));
    EXPECT_TRUE(log.Contains("Initialization to GM server completed! PlayerId: " + std::to_string(TalGm::PlayerId)));
    EXPECT_FALSE(log.Contains(kSecret));
    // The secret key never reaches the preference store.
    for (const char* key : {"settings", "gmDeviceId", "gmAdvertisingId"})
        EXPECT_EQ(engine::PlayerPrefs::GetString(key).find(kSecret), std::string::npos) << key;

    // A second Initialize is refused and sends nothing.
    TalGm::Initialize(std::shared_ptr<crayon::TalGmConfig>(nullptr));
    // The call above passes a null config, so the refusal has to come before anything reads the
    // config.
    EXPECT_TRUE(log.Contains("[TalGm] [Initialize]: Already initialized!"));
    // A request from the refused call would need some frames to go out. Five are stepped before
    // the count is checked, and the one request counted is the first handshake.
    app->StepFrames(5);
    EXPECT_EQ(devServer->RequestCount(), 1);
}

struct FailureCase {
    const char* name;
    gmdev::FailureRule rule;
    const char* logged;
};
// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one from GmTest.
class HandshakeFailureTest : public GmTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HandshakeFailureTest, FailsThenRetriesTenSecondsLaterAndSucceeds) {
    // The callback runs before the server object is built, so the rule is in force for the very
    // first request.
    StartDevServer([](gmdev::DevServerConfig& c) { c.failures.push_back(GetParam().rule); });
    AddController();
    ASSERT_TRUE(StepUntilStatus(S::Failed));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Initialization FAILED!\nresponseCode: "));
    EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().name;
    // The provider fell back to its stored copy (none) and the client became ready offline.
    ASSERT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));
    // Two separate flags are compared here: the controller base reports ready once the settings
    // question is closed, while TalGm reports initialized only after a successful handshake.
    EXPECT_FALSE(TalGm::IsInitialized());

    ASSERT_TRUE(StepUntilStatus(S::Initialized, 20));
    // The second attempt differs from the first: it passes through
    // RetryingToSolveConnectionProblems between Initializing and Initialized.
    EXPECT_THAT(StatusNames(), ElementsAre(S::Initializing, S::Failed, S::Initializing,
                                           S::RetryingToSolveConnectionProblems, S::Initialized));
    // Occurrences count from zero, so 1 picks the second Initializing. Both times come from the
    // engine clock: a failure at 0.5 must be followed by a retry from 10.5 up to, but not
    // including, 10.6. The small margin leaves room for the frames around the wait.
    double retryDelay = StatusTime(S::Initializing, 1) - StatusTime(S::Failed);
    EXPECT_GE(retryDelay, 10.0);
    EXPECT_LT(retryDelay, 10.1);
    // The failed request counts as well, the dropped one included, so 2 means one failure and one
    // success with no extra attempt between them.
    EXPECT_EQ(devServer->RequestCount(), 2);
}

// The last number in each rule limits it to one request, which is why the retry succeeds. The
// logged texts show where each failure is noticed: 500 is the HTTP status, 0 means that no answer
// arrived, and a ServerReturnCode of 3 comes from the body of an answer that did arrive, while -1
// stands for a body that yields no code.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HandshakeFailureTest,
    ::testing::Values(FailureCase{"status", {"initialize", gmdev::FailureMode::Status, 500, 1}, "responseCode: 500"},
                      FailureCase{"malformed",
                                  {"initialize", gmdev::FailureMode::Malformed, 0, 1},
                                  "Server Error! ServerReturnCode: -1 response: "},
                      FailureCase{"empty", {"initialize", gmdev::FailureMode::Empty, 0, 1}, "responseCode: 200"},
                      FailureCase{"returnCode",
                                  {"initialize", gmdev::FailureMode::ReturnCode, 3, 1},
                                  "Server Error! ServerReturnCode: 3 result[\"ServerReturnCode\"] = 3"},
                      FailureCase{"drop", {"initialize", gmdev::FailureMode::Drop, 0, 1}, "responseCode: 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandshakeTest, FirstAttemptTimesOutAndTheRetryWaitsLonger) {
    // Shortened from 5 and 10 seconds so the real network wait stays brief; the defaults are
    // checked separately.
    EXPECT_EQ(TalGm::InitializeTimeoutSeconds, 5);
    EXPECT_EQ(TalGm::RetryInitializeTimeoutSeconds, 10);
    // These are shared values, so the defaults have to be compared before they are overwritten.
    TalGm::InitializeTimeoutSeconds = 1;
    TalGm::RetryInitializeTimeoutSeconds = 3;
    StartDevServer([](gmdev::DevServerConfig& c) {
        // The delay of 1700 milliseconds lies between the two limits. The first attempt gives up
        // after 1 second and fails; the retry may wait 3 seconds and gets its answer after about
        // 1.7. The rule covers two requests, so both attempts meet the same delay and only the
        // limit decides the outcome.
        c.failures.push_back({"initialize", gmdev::FailureMode::Delay, 1700, 2});
    });
    AddController();
    ASSERT_TRUE(StepUntilStatus(S::Failed, 5));
    ASSERT_TRUE(StepUntilStatus(S::Initialized, 15));
    EXPECT_THAT(StatusNames(), ElementsAre(S::Initializing, S::Failed, S::Initializing,
                                           S::RetryingToSolveConnectionProblems, S::Initialized));
}

// Both certificates are tried within one launch of the client, so each round has to stop its
// server and drop the client's routines before the next begins.
TEST_F(HandshakeTest, CertificatesFromAnUnknownAuthorityOrForAnotherHostAreRefused) {
    for (const char* cert : {"untrusted", "wrong-host"}) {
        SCOPED_TRACE(cert);
        StartDevServer({}, cert);
        statuses.clear();
        // The first round sets the client up through the controller. After that it stays set up,
        // so the second round starts a handshake directly with a new config instead of adding
        // another controller.
        if (!TalGm::IsSetUp()) AddController();
        else TalGm::Initialize(std::make_shared<crayon::TalGmConfig>(kGameId, kSecret));
        ASSERT_TRUE(StepUntilStatus(S::Failed));
        EXPECT_EQ(devServer->RequestCount(), 0);
        EXPECT_FALSE(TalGm::IsInitialized());
        devServer->Stop();
        // A failed handshake leaves a retry waiting. Without this it could start during the next
        // round and mix with that round's attempt.
        crayon::CoroutineController::ForgetAll();
    }
}

TEST_F(HandshakeTest, OfflineStartUsesTheStoredSettingsAndALaterSuccessReplacesThem) {
    // The copy is stored and the network switched off before the controller exists, so the client
    // meets both from its first frame. The 9 differs from the default of 3 below, which makes the
    // stored copy recognizable.
    engine::PlayerPrefs::SetString("settings", R"({"idfaAuthorizationInterval":9})");
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    StartDevServer();
    AddController();
    crayon::RemoteInt interval("idfaAuthorizationInterval", 3);
    int updates = 0;
    interval.ValueUpdated.Add([&] { ++updates; });

    ASSERT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));
    // While offline the client does not enter Initializing at all, and the stored settings alone
    // are enough to make the controller ready.
    EXPECT_THAT(StatusNames(), ElementsAre(S::WaitingToConnectInternet));
    EXPECT_EQ(interval.Value(), 9);
    EXPECT_FALSE(TalGm::IsInitialized());
    app->StepSeconds(3);
    EXPECT_EQ(devServer->RequestCount(), 0);

    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(StepUntilStatus(S::Initialized));
    EXPECT_THAT(StatusNames(), ElementsAre(S::WaitingToConnectInternet, S::Initializing, S::Initialized));
    EXPECT_EQ(interval.Value(), 3);  // the service's value
    // One update is for the stored copy, where 3 becomes 9, and one for the service's settings,
    // where 9 becomes 3. The service's value equals the default, so the value alone would not
    // prove that it arrived; this count and the stored text checked next do.
    EXPECT_EQ(updates, 2);
    // The text seeded at the start does not have this key, so finding it shows that the store was
    // overwritten with the service's settings.
    EXPECT_NE(engine::PlayerPrefs::GetString("settings").find("idfaAuthorizationHeader"), std::string::npos);
}

TEST_F(HandshakeTest, FirstOfflineLaunchBecomesReadyWithoutSettings) {
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    UseService("https://127.0.0.1:9");
    std::vector<bool> initialized;
    crayon::RemoteBool flag("idfaAuthenticationOnInitialize", true);
    // Subscribed before the controller is added, so the provider's single report cannot be missed.
    TalGm::RemoteSettings().Initialized.Add([&](bool ok) { initialized.push_back(ok); });
    AddController();
    ASSERT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));
    // Exactly one report, and it is false: with neither a service nor a stored copy the provider
    // still finishes, and readers get their defaults, as the checks below show.
    EXPECT_THAT(initialized, ElementsAre(false));
    EXPECT_FALSE(TalGm::RemoteSettings().IsRemoteSettingsReceived);
    EXPECT_TRUE(flag);
    EXPECT_EQ(TalGm::RemoteSettings().GetInt("idfaAuthorizationInterval", 3), 3);
    EXPECT_TRUE(log.Contains("VelRemoteSettings did NOT received!"));
    EXPECT_TRUE(log.Contains("Talvix GM is not initialized yet!"));
}

TEST_F(HandshakeTest, GameIdZeroSendsNothing) {
    StartDevServer();
    AddController(0);
    app->StepSeconds(1);
    EXPECT_TRUE(log.Contains("Please change default gameId to a valid value!"));
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(devServer->RequestCount(), 0);
}

TEST_F(HandshakeTest, AnApplicationVersionThatIsNoDecimalFailsAndRetries) {
    crayon::TalGmConfig::SetApplicationVersionForTests("1.2.3");
    StartDevServer();
    AddController();
    ASSERT_TRUE(StepUntilStatus(S::Failed));
    // The version is rejected before a request goes out, yet it counts as a failed handshake and
    // so leads to the usual retry.
    EXPECT_EQ(devServer->RequestCount(), 0);
    EXPECT_TRUE(log.Contains("the application version is not a decimal number"));
    // Changed during the wait for the retry. The next attempt succeeds, which shows that the
    // version is read again for each attempt and not kept from the first.
    crayon::TalGmConfig::SetApplicationVersionForTests("1.3");
    ASSERT_TRUE(StepUntilStatus(S::Initialized, 20));
    EXPECT_GE(StatusTime(S::Initializing, 1) - StatusTime(S::Failed), 10.0);
}

// Answers the stand-in service never gives, from a scripted peer.
struct AnswerCase {
    const char* name;
    const char* body;
    bool succeeds;
    // Null means that the case makes no claim about the log.
    const char* logged = nullptr;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class HandshakeAnswerTest : public GmTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HandshakeAnswerTest, IsJudged) {
    ScriptedServer server;
    server.Answer(GetParam().body);
    UseService(server.BaseUrl());
    AddController();
    // Waits for either verdict, so a wrong one fails at once in the checks below instead of
    // running into the time limit.
    ASSERT_TRUE(StepUntil([] { return TalGm::Status() == S::Initialized || TalGm::Status() == S::Failed; }));
    EXPECT_EQ(TalGm::Status() == S::Initialized, GetParam().succeeds);
    EXPECT_EQ(TalGm::IsInitialized(), GetParam().succeeds);
    if (GetParam().logged) {
        EXPECT_TRUE(log.Contains(engine::LogType::Error, GetParam().logged)) << GetParam().logged;
    }
    // Ready either way: the settings (or their absence) complete the provider.
    EXPECT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));
}

// Together the cases give the rule for success: a return code equal to zero, as a number or as the
// text "0", a player id that is not zero, and a "gameSettings" text that holds an object.
// "settings" may be absent. 4294967296 is 2 to the power of 32, too large for a 32-bit A/B id, and
// does not fail the handshake. A bare NaN is tolerated, but mismatched brackets or text after the
// closing brace reject the whole answer.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HandshakeAnswerTest,
    ::testing::Values(
        AnswerCase{"textZero", R"({"ServerReturnCode":"0","playerId":5,"gameSettings":"{}","settings":"{}"})", true},
        AnswerCase{"noPlayerId", R"({"ServerReturnCode":0,"gameSettings":"{}","settings":"{}"})", false},
        AnswerCase{"playerIdZero", R"({"ServerReturnCode":0,"playerId":0,"gameSettings":"{}","settings":"{}"})", false},
        AnswerCase{"noGameSettings", R"({"ServerReturnCode":0,"playerId":5,"settings":"{}"})", false},
        AnswerCase{"gameSettingsNoObject", R"({"ServerReturnCode":0,"playerId":5,"gameSettings":"[1]"})", false},
        AnswerCase{"noSettings", R"({"ServerReturnCode":0,"playerId":5,"gameSettings":"{}"})", true},
        AnswerCase{"noReturnCode", R"({"playerId":5,"gameSettings":"{}"})", false},
        // A return code that is no whole number reads as 0 but is not taken for success.
        AnswerCase{"returnCodeText", R"({"ServerReturnCode":"zero","playerId":5,"gameSettings":"{}"})", false,
                   "Server Error! ServerReturnCode: 0 result[\"ServerReturnCode\"] = zero"},
        AnswerCase{"returnCodeFraction", R"({"ServerReturnCode":0.5,"playerId":5,"gameSettings":"{}"})", false,
                   "Server Error! ServerReturnCode: 0 result[\"ServerReturnCode\"] = 0.5"},
        AnswerCase{"returnCodeBool", R"({"ServerReturnCode":false,"playerId":5,"gameSettings":"{}"})", false,
                   "Server Error! ServerReturnCode: 0 result[\"ServerReturnCode\"] = False"},
        AnswerCase{"abOutOfRange",
                   R"({"ServerReturnCode":0,"playerId":5,"gameSettings":"{}","abTestId":4294967296,"abTestGroup":1})",
                   true},
        // One odd value from the service costs that value, not the player id and the settings.
        AnswerCase{"bareNaN", R"({"ServerReturnCode":0,"ratio":NaN,"playerId":5,"gameSettings":"{}","settings":"{}"})",
                   true},
        AnswerCase{"bracketsMismatched",
                   R"({"ServerReturnCode":0,"list":[1},"playerId":5,"gameSettings":"{}","settings":"{}"})", false},
        AnswerCase{"trailingText", R"({"ServerReturnCode":0,"playerId":5,"gameSettings":"{}","settings":"{}"} x)",
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandshakeTest, AnswerDetailsReachTheClient) {
    ScriptedServer server;
    UseService(server.BaseUrl());
    // The second answer below carries no "settings", so this copy is what the client has to fall
    // back on.
    engine::PlayerPrefs::SetString("settings", R"({"k":1})");

    // Without "ServerReturnCode" the log names -1 and nothing after it.
    server.Answer(R"({"playerId":5,"gameSettings":"{}"})");
    AddController();
    ASSERT_TRUE(StepUntilStatus(S::Failed));
    EXPECT_TRUE(log.Contains("Server Error! ServerReturnCode: -1"));
    EXPECT_FALSE(log.Contains("Server Error! ServerReturnCode: -1 result"));

    // One day of milliseconds, A/B values out of range, no "settings".
    server.Answer(R"({"ServerReturnCode":0,"playerId":42,"abTestId":-2147483649,"abTestGroup":3,"serverTime":86400000,)"
                  R"("gameSettings":"{\"minClientVersion\":2.5,\"liveTuneEnabled\":false}"})");
    ASSERT_TRUE(StepUntilStatus(S::Initialized, 20));
    EXPECT_EQ(TalGm::PlayerId, 42);
    // -2147483649 is one below the smallest 32-bit signed integer, so the id is not taken over and
    // reads as 0.
    EXPECT_EQ(TalGm::Config()->AbTestId, 0);
    EXPECT_EQ(TalGm::ServerTime(), engine::DateTime(1970, 1, 2));
    EXPECT_TRUE(log.Contains("Server Time is set to 01/02/1970 00:00:00 Time Difference is "));
    EXPECT_FLOAT_EQ(TalGm::GameSettings.MinClientVersion(), 2.5f);
    EXPECT_TRUE(TalGm::RemoteSettings().IsRemoteSettingsReceived);  // the stored copy
    EXPECT_EQ(TalGm::RemoteSettings().GetInt("k", 0), 1);
}

TEST_F(HandshakeTest, ABareNaNStillCompletesTheHandshakeWithItsPlayerId) {
    ScriptedServer server;
    server.Answer(R"({"ServerReturnCode":0,"weight":NaN,"playerId":77,"abTestId":Infinity,"gameSettings":"{}",)"
                  R"("settings":"{\"idfaAuthorizationInterval\":6}"})");
    UseService(server.BaseUrl());
    AddController();
    ASSERT_TRUE(StepUntilStatus(S::Initialized));
    EXPECT_EQ(TalGm::PlayerId, 77);
    ASSERT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));
    // The fallback is 3, so a 6 can only come from the settings text that follows the bare NaN and
    // Infinity in the answer.
    EXPECT_EQ(TalGm::RemoteSettings().GetInt("idfaAuthorizationInterval", 3), 6);
}

// A service time outside the dates is ignored with a warning; the service clock stays the
// client's, so session keys carry the real time.
TEST_F(HandshakeTest, ServerTimeOutsideTheDatesIsIgnored) {
    // The value is pasted into the JSON as raw text. That is why the text case brings its own
    // quotes, and why a number too large for any C++ integer type can be sent at all.
    struct Case {
        const char* name;
        const char* value;
    };
    // 253402300800000 milliseconds is the first instant of the year 10000, one millisecond past
    // the last valid date. The 20-digit number is above the unsigned 64-bit limit of about 1.8e19.
    const Case cases[] = {{"pastYear9999", "253402300800000"},
                          {"zero", "0"},
                          {"negative", "-5"},
                          {"beyond64Bits", "99999999999999999999"},
                          {"hugeDouble", "1.0e300"},
                          {"text", "\"soon\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        server.Answer(
            std::string(R"({"ServerReturnCode":0,"playerId":8,"gameSettings":"{}","settings":"{}","serverTime":)") +
            c.value + "}");
        UseService(server.BaseUrl());
        AddController();
        ASSERT_TRUE(StepUntilStatus(S::Initialized));
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "\"serverTime\" is")) << c.value;
        // The difference in ticks is divided by the ticks per second to give an offset in seconds.
        // Had one of the odd values been used, the offset would be far beyond the 5 seconds
        // allowed.
        const double off = static_cast<double>(TalGm::ServerTimeNow().Ticks() - engine::DateTime::UtcNow().Ticks()) /
                           engine::kTicksPerSecond;
        EXPECT_NEAR(off, 0, 5) << c.value;
        // Each case needs a client that has not been initialized yet. The log is cleared after the
        // restart, so a warning from one case cannot satisfy the check of the next.
        RestartClient();
        log.Clear();
    }
}

// Answers that are not JSON are the answer check's own failure with code -1, and however often
// they come back the log carries an excerpt of them, never the whole body.
TEST_F(HandshakeTest, AnswersThatAreNoJsonAreServerErrorsLoggedInShort) {
    // The closing phrase lies more than 3000 characters into the page, so it can reach the log
    // only if far more than an excerpt is written.
    const std::string html =
        "<html><body>" + std::string(3000, 'x') + "<p>the end of a long proxy page</p></body></html>";
    const std::string bodies[] = {"", html, R"({"ServerReturnCode":0,"playerId":)"};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 40));
        ScriptedServer server;
        server.Answer(body);
        UseService(server.BaseUrl());
        AddController();
        ASSERT_TRUE(StepUntilStatus(S::Failed));
        // Passes the ten-second wait on the test clock, so that the retry is due.
        app->StepSeconds(10.5);
        // Both conditions are needed. The status is still Failed from the first attempt until the
        // retry starts, and the server counts a request before the client has judged its answer.
        ASSERT_TRUE(StepUntil([&] { return server.Count() >= 2 && TalGm::Status() == S::Failed; }));
        EXPECT_GE(log.Count("Server Error! ServerReturnCode: -1"), 2u);
        EXPECT_FALSE(log.Contains("CAN NOT be parsed"));
        for (const auto& line : log.Lines()) {
            EXPECT_LT(line.text.size(), 1200u);
            EXPECT_EQ(line.text.find("the end of a long proxy page"), std::string::npos);
        }
        RestartClient();
        log.Clear();
    }
}

TEST_F(HandshakeTest, WithoutServerTimeTheServiceClockIsTheClientClock) {
    ScriptedServer server;
    server.Answer(R"({"ServerReturnCode":0,"playerId":8,"gameSettings":"{}","settings":"{}"})");
    UseService(server.BaseUrl());
    AddController();
    ASSERT_TRUE(StepUntilStatus(S::Initialized));
    // No frame is stepped between the two readings, so they can be compared exactly; any offset
    // kept for the service clock would show here.
    EXPECT_EQ(TalGm::ServerTimeNow(), engine::DateTime::UtcNow());
    // The minimum version of the service is not above ours: no update is asked for.
    int updates = 0;
    TalGmControllerBase::UpdateRequired.Add([&] { ++updates; });
    app->StepFrames(5);
    EXPECT_EQ(updates, 0);
}

TEST_F(HandshakeTest, DoAfterInitializedRunsOnceBeforeTheStatusChanges) {
    StartDevServer();
    std::vector<S> seen;
    TalGm::DoAfterInitialized([&] { seen.push_back(TalGm::Status()); });
    AddController();
    ASSERT_TRUE(StepUntilStatus(S::Initialized));
    // The callback notes the status it sees. Initializing means that it ran before the change to
    // Initialized was made, so code in such a callback cannot rely on the new status.
    EXPECT_THAT(seen, ElementsAre(S::Initializing));
    TalGm::DoAfterInitialized([&] { seen.push_back(TalGm::Status()); });
    // No frame is stepped after the second registration, so once the client is initialized a
    // callback runs inside the call itself. The list has just two entries, so the first callback
    // was not run again.
    EXPECT_THAT(seen, ElementsAre(S::Initializing, S::Initialized));
}

}  // namespace
}  // namespace gm_test
