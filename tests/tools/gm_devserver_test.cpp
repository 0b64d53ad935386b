/*
 * Tests the development server from the outside: requests go over HTTPS to a server in the test
 * process or to the built executable, and the answers are checked together with what the server
 * recorded. The fixture's Post steps the application's frames until its request ends, while Get
 * uses a blocking client of its own. Tests that send player reports begin with a handshake,
 * because the reports need the player id it returns. Failure rules change the answers to later
 * requests, so the order of calls in those tests is part of what they check.
 */
#include "tools/gm-devserver/dev_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "tests/tools/devserver_harness.h"

extern char** environ;

using namespace engine;
using namespace testing_support;
using nlohmann::json;

namespace {

// What a test sees of one exchange. When the connection was dropped, error is not empty; when the
// answer was not JSON, body is a discarded JSON value.
struct Answer {
    long status = 0;
    json body;
    std::string error;
};

// Posts through the game's own HTTPS client, stepping frames until the answer is in.
struct GmDevServerTest : ::testing::Test {
    Application app{HeadlessTestConfig()};
    HttpClient client{TrustTestCa()};

    GmDevServerTest() {
        // Post only steps the application, so the client has to be polled from a frame stage for
        // its requests to move on.
        app.AddHook(FrameStage::PlatformEvents, [this] { client.Poll(); });
    }

    // Runs frames until the request is done, so a test that must act while a request is pending
    // calls client.Post itself. Parsing with exceptions off turns an empty or broken body into a
    // discarded value, so a dropped answer can still be returned and its error checked.
    Answer Post(const std::string& url, const HttpForm& form) {
        auto request = client.Post(url, form, {5});
        EXPECT_TRUE(StepUntilDone(app, request)) << url;
        return {request->StatusCode(), json::parse(request->Body(), nullptr, false), request->Error()};
    }

    // Registers the device, or finds it again, and returns its player id. A JSON object without
    // playerId gives 0, which a good handshake must not return. The call adds one to the server's
    // request count.
    int64_t Handshake(DevServerHarness& service, const std::string& deviceId) {
        Answer answer = Post(service.Url("initialize"), InitializeForm(deviceId));
        EXPECT_EQ(answer.status, 200);
        return answer.body.value("playerId", int64_t{0});
    }
};

// Waits without stepping frames, which works because the server answers on another thread. The
// certificate is checked against the test CA. A failed connection gives a text that is not JSON,
// so a caller that parses it fails at once.
std::string Get(const gmdev::DevServer& server, const std::string& path) {
    httplib::SSLClient https("127.0.0.1", server.Port());
    https.set_ca_cert_path(CertFile("ca").c_str());
    https.enable_server_certificate_verification(true);
    auto result = https.Get(path.c_str());
    if (!result) return "<no answer>";
    EXPECT_EQ(result->status, 200) << path;
    return result->body;
}

// playerId comes directly after the three envelope fields. Report fields must be added after it in
// the expected order, as the server refuses a form whose fields are swapped.
HttpForm WithPlayer(int64_t playerId) {
    HttpForm form = Envelope();
    form.AddField("playerId", playerId);
    return form;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(GmDevServerTest, HandshakeAnswerHoldsWhatTheClientReads) {
    DevServerHarness service;
    // Taken before the request, in milliseconds, so serverTime has to fall in the minute that
    // starts here. A time sent in seconds would be about a thousand times too small and fail the
    // lower bound.
    auto before =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    Answer answer = Post(service.Url("initialize"), InitializeForm("device-1"));
    ASSERT_EQ(answer.status, 200) << answer.error;
    const json& body = answer.body;
    EXPECT_EQ(body["ServerReturnCode"], 0);
    ASSERT_TRUE(body["playerId"].is_number_integer());
    EXPECT_NE(body["playerId"].get<int64_t>(), 0);
    EXPECT_TRUE(body["abTestId"].is_number_integer());
    EXPECT_TRUE(body["abTestGroup"].is_number_integer());
    EXPECT_FALSE(body.contains("qualitySetting"));
    ASSERT_TRUE(body["serverTime"].is_number_integer());
    EXPECT_GE(body["serverTime"].get<int64_t>(), before);
    EXPECT_LT(body["serverTime"].get<int64_t>(), before + 60'000);

    // Both settings travel as JSON texts inside strings.
    ASSERT_TRUE(body["gameSettings"].is_string());
    json gameSettings = json::parse(body["gameSettings"].get<std::string>());
    EXPECT_TRUE(gameSettings["trackProgress"].is_boolean());
    EXPECT_TRUE(gameSettings["liveTuneEnabled"].is_boolean());
    EXPECT_TRUE(gameSettings["legacyMarketingEnabled"].is_boolean());
    ASSERT_TRUE(body["settings"].is_string());
    json settings = json::parse(body["settings"].get<std::string>());
    EXPECT_EQ(settings["idfaAuthorizationInterval"], 3);
    EXPECT_EQ(settings["idfaAuthenticationOnInitialize"], true);

    // A device keeps its player; another device gets a new one.
    EXPECT_EQ(Handshake(service, "device-1"), body["playerId"].get<int64_t>());
    EXPECT_NE(Handshake(service, "device-2"), body["playerId"].get<int64_t>());
}

TEST_F(GmDevServerTest, ConfiguredQualitySettingAndSettingsAreSent) {
    TempDir dir;
    gmdev::DevServerConfig config = DevServerTestConfig(dir);
    config.qualitySetting = 6;
    config.remoteSettingsJson = R"({"idfaAuthorizationInterval":5})";
    gmdev::DevServer server(config);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    Answer answer = Post(server.BaseUrl() + "/initialize", InitializeForm("q"));
    EXPECT_EQ(answer.body["qualitySetting"], 6);
    // The settings are compared as a string: the configured text has to arrive unchanged, not as a
    // nested object.
    EXPECT_EQ(answer.body["settings"], R"({"idfaAuthorizationInterval":5})");
}

TEST_F(GmDevServerTest, EveryReportPathIsAnsweredAsTheClientExpects) {
    DevServerHarness service;
    int64_t player = Handshake(service, "reporter");
    ASSERT_NE(player, 0);

    struct Case {
        const char* path;
        HttpForm form;
    };
    std::vector<Case> cases;
    // Builds one report with its fields in the order listed, since the server checks the order.
    // updateSessionDataSuccess and performance carry no player, so they pass false and follow the
    // bare envelope.
    auto add = [&](const char* path, std::vector<std::pair<const char*, std::string>> fields, bool withPlayer = true) {
        HttpForm form = withPlayer ? WithPlayer(player) : Envelope();
        for (auto& [name, value] : fields) form.AddField(name, value);
        cases.push_back({path, std::move(form)});
    };
    add("updateSession",
        {{"duration", "30"}, {"rewardedWatched", "1"}, {"interstitialWatched", "0"}, {"bannerWatched", "2"}});
    add("updateSessionData",
        {{"sessionData", R"({"impressionDataList":[{"k":"a_1","d":30,"i":"{}"},{"k":"a_2","d":5,"i":"{}"}]})"}});
    add("updateSessionDataSuccess", {{"keys", "a_1,a_2"}}, false);
    add("updatePlayerPushAttributes", {{"pushToken", "token value"}});
    add("updatePlayerAbTestAttributes", {{"abTestId", "9"}, {"abTestGroup", "3"}});
    add("updatePlayerAdvertiserId", {{"advertiserId", "6D92078A-8246-4BA4-AE5B-76104861E7DC"}});
    add("updatePlayerProgress", {{"progress", R"([{"stepName":"L001","stepCount":1,"stepDuration":12,"status":1}])"}});
    add("performance",
        {{"deviceModel", "Test PC"},
         {"deviceOs", "Linux"},
         {"qualitySetting", "7"},
         {"initialFps", "31"},
         {"finalFps", "58"}},
        false);

    for (const Case& c : cases) {
        Answer answer = Post(service.Url(c.path), c.form);
        EXPECT_EQ(answer.status, 200) << c.path << " " << answer.body.dump();
        EXPECT_EQ(answer.body["ServerReturnCode"], 0) << c.path;
        if (std::string(c.path) == "updateSessionData") {
            EXPECT_EQ(answer.body["Keys"], json::array({"a_1", "a_2"}));
        }
    }

    // The A/B update is kept for the player.
    Answer again = Post(service.Url("initialize"), InitializeForm("reporter"));
    EXPECT_EQ(again.body["abTestId"], 9);
    EXPECT_EQ(again.body["abTestGroup"], 3);
    // Eight reports plus the handshake at the start and the one just made: 10 requests.
    EXPECT_EQ(service.server.RequestCount(), static_cast<int64_t>(cases.size()) + 2);
}

// A session entry is kept once per key: sent again unchanged (its answer was lost) it is
// counted as a copy, sent again different it is a conflict and the first copy stays; an answer
// with a failure status keeps nothing, a dropped answer keeps the entries.
TEST_F(GmDevServerTest, SessionEntriesAreKeptOncePerKey) {
    DevServerHarness service;
    int64_t player = Handshake(service, "sessions");
    auto send = [&](const std::string& entries) {
        HttpForm form = WithPlayer(player);
        form.AddField("sessionData", R"({"impressionDataList":[)" + entries + "]}");
        return Post(service.Url("updateSessionData"), form);
    };
    // Sends no count and relies on a rule being used up by one request; if the 503 rule lasted
    // longer, p_5 would not be kept. A failing ASSERT here leaves only the lambda, not the test.
    auto fail = [&](const char* mode, const char* value) {
        HttpForm control;
        control.AddField("path", "updateSessionData");
        control.AddField("mode", mode);
        control.AddField("value", value);
        ASSERT_EQ(Post(service.Url("control/fail"), control).status, 200);
    };
    // p_1 is sent three times: first with d 30, then unchanged beside p_3, then with d 31. That
    // makes two copies and one conflict, and the duration stays 30.
    const std::string a1 = R"({"k":"p_1","d":30,"i":"{}"})", a2 = R"({"k":"p_2","d":5,"i":"{}"})";
    EXPECT_EQ(send(a1 + "," + a2).status, 200);
    EXPECT_EQ(send(a1 + "," + R"({"k":"p_3","d":7,"i":"{}"})").status, 200);
    EXPECT_EQ(send(R"({"k":"p_1","d":31,"i":"{}"})").status, 200);
    fail("status", "503");
    EXPECT_EQ(send(R"({"k":"p_4","d":9,"i":"{}"})").status, 503);
    fail("drop", "");
    // The client sees an error although the server has stored p_5, while the 503 before it left
    // p_4 unstored.
    EXPECT_FALSE(send(R"({"k":"p_5","d":11,"i":"{}"})").error.empty());

    json kept = json::parse(Get(service.server, "/sessions.json"));
    ASSERT_EQ(kept.size(), 4u) << kept.dump();
    std::vector<std::string> keys;
    for (const json& e : kept) keys.push_back(e["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"p_1", "p_2", "p_3", "p_5"}));
    EXPECT_EQ(kept[0]["duration"], 30) << "the first copy stays";
    EXPECT_EQ(kept[0]["copies"], 2);
    EXPECT_EQ(kept[0]["conflicts"], 1);
    EXPECT_EQ(kept[1]["copies"], 1);
    EXPECT_EQ(kept[0]["playerId"], player);
    const std::vector<gmdev::RecordedRequest> requests = service.server.Requests();
    ASSERT_GE(requests.size(), 3u);
    // Requests come newest first and control calls are not among them: index 0 is p_5, 1 is p_4
    // and 2 is the conflicting p_1.
    EXPECT_NE(requests[2].outcome.find("1 under a key already used by another entry"), std::string::npos)
        << requests[2].outcome;
    EXPECT_NE(Get(service.server, "/").find("Session entries (4"), std::string::npos);
}

TEST_F(GmDevServerTest, RequestsThatBreakTheProtocolAreRejectedAndRecorded) {
    DevServerHarness service;
    int64_t player = Handshake(service, "checker");

    // One broken request with the HTTP status and ServerReturnCode it must get. Code 1 goes with a
    // bad envelope, 2 with a wrong secret or game id, 3 with bad fields, 4 with an unknown player
    // and 5 with an unknown path.
    struct Case {
        const char* why;
        std::string path;
        HttpForm form;
        long status;
        int code;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong secret", "initialize", InitializeForm("x"), 403, 2});
    // Replaces the full handshake by a bare envelope. The other fields are now missing too, so
    // code 2 instead of 3 shows that the secret is judged before the fields.
    cases.back().form = Envelope("not the secret");
    cases.push_back({"wrong game id", "updateSessionDataSuccess", Envelope(kTestSecret, 7), 403, 2});
    cases.back().form.AddField("keys", "k");
    {
        HttpForm form;
        form.AddField("clientApiVersion", "1.1");
        form.AddField("secretKey", kTestSecret);
        form.AddField("gameId", kTestGameId);
        form.AddField("keys", "k");
        cases.push_back({"old api version", "updateSessionDataSuccess", form, 400, 1});
    }
    {
        HttpForm form;
        form.AddField("clientApiVersion", "1.2");
        form.AddField("gameId", kTestGameId);
        form.AddField("secretKey", kTestSecret);
        form.AddField("keys", "k");
        cases.push_back({"envelope out of order", "updateSessionDataSuccess", form, 400, 1});
    }
    {
        HttpForm form = InitializeForm("x");
        HttpForm shorter;
        // Copies all fields but the last: 12 of 13, leaving out adjustId. Writing i + 1 keeps the
        // bound right for an empty form, where size() - 1 would wrap around.
        for (size_t i = 0; i + 1 < form.Fields().size(); ++i)
            shorter.AddField(form.Fields()[i].first, form.Fields()[i].second);
        cases.push_back({"handshake without adjustId", "initialize", shorter, 400, 3});
    }
    {
        HttpForm form = WithPlayer(player);
        form.AddField("abTestGroup", 1);
        form.AddField("abTestId", 1);
        cases.push_back({"fields out of order", "updatePlayerAbTestAttributes", form, 400, 3});
    }
    {
        HttpForm form = WithPlayer(player);
        form.AddField("progress", "[{");
        cases.push_back({"progress not JSON", "updatePlayerProgress", form, 400, 3});
    }
    {
        HttpForm form = WithPlayer(player + 1000);
        form.AddField("pushToken", "t");
        cases.push_back({"unknown player", "updatePlayerPushAttributes", form, 404, 4});
    }
    cases.push_back({"unknown path", "updateEverything", Envelope(), 404, 5});

    for (const Case& c : cases) {
        Answer answer = Post(service.Url(c.path), c.form);
        EXPECT_EQ(answer.status, c.status) << c.why;
        EXPECT_EQ(answer.body["ServerReturnCode"], c.code) << c.why << " " << answer.body.dump();
        auto last = service.server.Requests(1);
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0].path, c.path) << c.why;
        EXPECT_EQ(last[0].status, c.status) << c.why;
        EXPECT_EQ(last[0].outcome.rfind("rejected: ", 0), 0u) << c.why << ": " << last[0].outcome;
    }
}

TEST_F(GmDevServerTest, ControlEndpointFailsTheNextRequestsOfAPath) {
    DevServerHarness service;
    int64_t player = Handshake(service, "controlled");
    // Two failures for one path. The handshake between the reports must not use one up, so the
    // reports get 503, 503 and then 200.
    HttpForm control;
    control.AddField("path", "updatePlayerAdvertiserId");
    control.AddField("mode", "status");
    control.AddField("value", 503);
    control.AddField("count", 2);
    Answer set = Post(service.Url("control/fail"), control);
    ASSERT_EQ(set.status, 200) << set.body.dump();

    HttpForm report = WithPlayer(player);
    report.AddField("advertiserId", "id");
    EXPECT_EQ(Post(service.Url("updatePlayerAdvertiserId"), report).status, 503);
    EXPECT_EQ(Handshake(service, "controlled"), player);  // other paths are not affected
    EXPECT_EQ(Post(service.Url("updatePlayerAdvertiserId"), report).status, 503);
    EXPECT_EQ(Post(service.Url("updatePlayerAdvertiserId"), report).status, 200);

    // Until cleared, then cleared.
    HttpForm forever;
    // The star applies the rule across paths, and a count of 0 keeps it until it is cleared. The
    // control paths are exempt, or the clear below could not be answered.
    forever.AddField("path", "*");
    forever.AddField("mode", "drop");
    forever.AddField("count", 0);
    ASSERT_EQ(Post(service.Url("control/fail"), forever).status, 200);
    EXPECT_TRUE(Post(service.Url("updatePlayerAdvertiserId"), report).error.size() > 0);
    EXPECT_TRUE(Post(service.Url("initialize"), InitializeForm("controlled")).error.size() > 0);
    EXPECT_EQ(Post(service.Url("control/clear"), HttpForm()).status, 200);
    EXPECT_EQ(Post(service.Url("updatePlayerAdvertiserId"), report).status, 200);

    HttpForm bad;
    bad.AddField("path", "initialize");
    bad.AddField("mode", "explode");
    EXPECT_EQ(Post(service.Url("control/fail"), bad).status, 400);
}

TEST_F(GmDevServerTest, HeldAnswersWaitUntilReleasedAndCombineWithAnotherRule) {
    DevServerHarness service;
    int64_t player = Handshake(service, "held");
    // Both rules apply to the first report: it is held, and once released it is answered with 503.
    // That uses up the status rule and one of the two holds, so the second report is held and then
    // gets 200.
    service.server.Failures().Add({"updatePlayerAdvertiserId", gmdev::FailureMode::Hold, 0, 2});
    service.server.Failures().Add({"updatePlayerAdvertiserId", gmdev::FailureMode::Status, 503, 1});
    HttpForm report = WithPlayer(player);
    report.AddField("advertiserId", "id");
    // The fixture's Post would wait for the answer that is being held back, so the request is
    // started directly and kept.
    auto first = client.Post(service.Url("updatePlayerAdvertiserId"), report, {5});
    // Recorded on arrival, then kept back: frames go on without an answer.
    ASSERT_TRUE(StepUntil(app, [&] { return service.server.RequestCount() == 2; }));
    app.StepFrames(50);
    EXPECT_FALSE(first->Done());
    service.server.ReleaseHeld();
    ASSERT_TRUE(StepUntilDone(app, first));
    EXPECT_EQ(first->StatusCode(), 503);
    EXPECT_NE(service.server.Requests(1)[0].outcome.find("hold"), std::string::npos);

    // The second is held again; clearing the rules lets it go.
    auto second = client.Post(service.Url("updatePlayerAdvertiserId"), report, {5});
    ASSERT_TRUE(StepUntil(app, [&] { return service.server.RequestCount() == 3; }));
    app.StepFrames(20);
    EXPECT_FALSE(second->Done());
    // This call is made while the second report is still pending, so the server must be able to
    // answer one request as another waits.
    EXPECT_EQ(Post(service.Url("control/clear"), HttpForm()).status, 200);
    ASSERT_TRUE(StepUntilDone(app, second));
    EXPECT_EQ(second->StatusCode(), 200);
}

TEST(FailureRuleTest, ParsesTheCommandLineForm) {
    using gmdev::FailureMode;
    // One rule text of the form path:mode, with =value for the modes that need one and an optional
    // :count. "initialize:status=500:3" gives value 500 and count 3; without the last part count
    // is 1, and a written 0 is kept as 0. Modes without a value report 0 and refuse a written one.
    // Rows with ok false do not have their mode, value and count compared.
    struct Case {
        const char* text;
        bool ok;
        FailureMode mode;
        int value;
        int count;
    };
    const Case cases[] = {
        {"initialize:status=500", true, FailureMode::Status, 500, 1},
        {"initialize:status=500:3", true, FailureMode::Status, 500, 3},
        {"*:drop:0", true, FailureMode::Drop, 0, 0},
        {"performance:delay=1500", true, FailureMode::Delay, 1500, 1},
        {"updateSession:code=7:2", true, FailureMode::ReturnCode, 7, 2},
        {"initialize:malformed", true, FailureMode::Malformed, 0, 1},
        {"initialize:empty", true, FailureMode::Empty, 0, 1},
        {"updateSessionDataSuccess:hold:2", true, FailureMode::Hold, 0, 2},
        {"initialize:hold=3", false, {}, 0, 0},
        {"performance:silent", true, FailureMode::Silent, 0, 1},
        {"initialize", false, {}, 0, 0},
        {"initialize:status", false, {}, 0, 0},
        {"initialize:status=42", false, {}, 0, 0},
        {"initialize:drop=1", false, {}, 0, 0},
        {"initialize:delay=-5", false, {}, 0, 0},
        {"initialize:status=500:-1", false, {}, 0, 0},
        {"initialize:boom", false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        auto rule = gmdev::ParseFailureRule(c.text, &error);
        ASSERT_EQ(rule.has_value(), c.ok) << c.text << " " << error;
        if (!rule) {
            // The message has to quote the refused text, which tells a user with several rules
            // which one is wrong.
            EXPECT_NE(error.find(c.text), std::string::npos);
            continue;
        }
        EXPECT_EQ(rule->mode, c.mode) << c.text;
        EXPECT_EQ(rule->value, c.value) << c.text;
        EXPECT_EQ(rule->count, c.count) << c.text;
    }
}

TEST_F(GmDevServerTest, StatusPageListsRequestsEscapedAndWithoutTheSecret) {
    DevServerHarness service;
    int64_t player = Handshake(service, "<script>alert(1)</script>");
    HttpForm push = WithPlayer(player);
    push.AddField("pushToken", "tok");
    Post(service.Url("updatePlayerPushAttributes"), push);

    std::string page = Get(service.server, "/");
    EXPECT_NE(page.find("2 requests received"), std::string::npos) << page;
    EXPECT_NE(page.find("initialize"), std::string::npos);
    EXPECT_NE(page.find("updatePlayerPushAttributes"), std::string::npos);
    EXPECT_NE(page.find("deviceId = &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("secretKey = (valid)"), std::string::npos);
    // Looks for the start of the secret, which is the same in plain and form-encoded text; the
    // encoding changes only characters further on.
    EXPECT_EQ(page.find("test-secret"), std::string::npos);
    // The newest request comes first.
    EXPECT_LT(page.find("updatePlayerPushAttributes"), page.find("<td>initialize</td>"));

    json listed = json::parse(Get(service.server, "/requests.json?limit=1"));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["path"], "updatePlayerPushAttributes");
}

TEST_F(GmDevServerTest, RecordsLiveInTheDatabaseFileWithoutTheSecret) {
    TempDir dir;
    gmdev::DevServerConfig config = DevServerTestConfig(dir);
    int64_t player = 0;
    {
        // The inner scope destroys the first server before its files are read and before another
        // one opens the same database.
        gmdev::DevServer server(config);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        Answer answer = Post(server.BaseUrl() + "/initialize", InitializeForm("persistent"));
        player = answer.body["playerId"].get<int64_t>();
        HttpForm wrong = Envelope("a wrong secret");
        Post(server.BaseUrl() + "/initialize", wrong);
    }
    std::string files;
    // SQLite may keep recent writes in a separate -wal file, so both are searched. If there is no
    // such file, ReadAll returns an empty string and nothing is added.
    for (const char* suffix : {"", "-wal"}) files += ReadAll(config.dbPath + suffix);
    ASSERT_FALSE(files.empty());
    // Each secret is looked for in plain and in form-encoded spelling, where a space is + and the
    // characters & = + become %26 %3D %2B.
    for (const char* secret : {"test-secret", "test-secret+%26%3D%2B+key", "a wrong secret", "a+wrong+secret"})
        EXPECT_EQ(files.find(secret), std::string::npos) << secret;

    gmdev::DevServer restarted(config);
    std::string error;
    ASSERT_TRUE(restarted.Start(&error)) << error;
    auto kept = restarted.Requests();
    ASSERT_EQ(kept.size(), 2u);
    // Newest first, so index 0 is the request with the wrong secret, which is rejected but still
    // recorded. Field 1 is secretKey; field 5 is deviceId, after the three envelope fields,
    // platform and environment.
    EXPECT_EQ(kept[0].fields[1].second, "(invalid)");
    EXPECT_EQ(kept[1].fields[1].second, "(valid)");
    EXPECT_EQ(kept[1].fields[5], (gmdev::FormFields::value_type{"deviceId", "persistent"}));
    Answer again = Post(restarted.BaseUrl() + "/initialize", InitializeForm("persistent"));
    EXPECT_EQ(again.body["playerId"], player);
}

TEST(DevServerStartTest, RefusesToStartWithoutWhatItNeeds) {
    TempDir dir;
    // Each row breaks one thing in an otherwise valid configuration and names a part of the error
    // expected. The lambdas capture nothing, which lets them be stored as plain function pointers.
    struct Case {
        const char* why;
        void (*change)(gmdev::DevServerConfig&);
        const char* message;
    };
    const Case cases[] = {
        {"no secret", [](gmdev::DevServerConfig& c) { c.secretKey.clear(); }, "secret"},
        {"no game id", [](gmdev::DevServerConfig& c) { c.gameId = 0; }, "game id"},
        {"missing certificate", [](gmdev::DevServerConfig& c) { c.certFile += ".missing"; }, "certificate"},
        {"settings not an object", [](gmdev::DevServerConfig& c) { c.remoteSettingsJson = "[1]"; }, "JSON object"},
    };
    for (const Case& c : cases) {
        gmdev::DevServerConfig config = DevServerTestConfig(dir);
        c.change(config);
        gmdev::DevServer server(config);
        std::string error;
        EXPECT_FALSE(server.Start(&error)) << c.why;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
        EXPECT_FALSE(server.Running());
    }
}

// The executable, as scripts and the play command start it.
class DevServerProcess {
public:
    // Starts the server executable with the given arguments. Inherited GM_ variables are left out,
    // so a secret or game id set in the developer's shell cannot change a result; those in
    // extraEnv are added after the filter. When the start fails, the pid is -1.
    DevServerProcess(std::vector<std::string> args, std::vector<std::string> extraEnv) {
        std::vector<char*> argv;
        // The program path goes in before the pointers are taken: inserting moves the strings and
        // would leave earlier pointers dangling. The environment is completed first for the same
        // reason, and both arrays end with a null pointer as posix_spawn requires.
        args.insert(args.begin(), GM_DEVSERVER_EXE);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("GM_", 0) != 0) env.emplace_back(*e);
        for (auto& e : extraEnv) env.push_back(e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&_pid, GM_DEVSERVER_EXE, nullptr, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
    }
    ~DevServerProcess() {
        // A child that was already reaped must not be signalled, because its pid may belong to
        // another process by then, and kill with pid -1 would reach every process the user may
        // signal. Waiting after SIGKILL leaves no zombie.
        if (_pid > 0 && !_exited) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    // The exit status, waiting up to `seconds`; -1 when it is still running.
    int WaitExit(double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG makes waitpid return 0 at once while the child runs, so the loop can watch
            // the deadline. A death by signal is reported as 128 plus its number, for example 143
            // for SIGTERM.
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    pid_t Pid() const { return _pid; }

private:
    pid_t _pid = -1;
    bool _exited = false;
};

TEST_F(GmDevServerTest, ExecutableWritesItsPortServesAndStopsOnSignal) {
    TempDir dir;
    std::string ready = (dir.Path() / "port").string();
    std::string secretFile = (dir.Path() / "secret").string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // process starts. The newline must not count as part of the secret, or the second handshake
    // below would not get 200.
    std::ofstream(secretFile) << kTestSecret << "\n";
    // Port 0 lets the system choose a free port, which the process reports through the ready file.
    // The failure rule is good for one request, so the first handshake gets 500 and the second
    // 200.
    DevServerProcess process({"--port", "0", "--cert", CertFile("server"), "--key", KeyFile("server"), "--db",
                              (dir.Path() / "gm.db").string(), "--ready-file", ready, "--secret-file", secretFile,
                              "--fail", "initialize:status=500:1"},
                             {"GM_GAME_ID=" + std::to_string(kTestGameId)});
    ASSERT_GT(process.Pid(), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(ready));
    int port = 0;
    std::ifstream(ready) >> port;
    ASSERT_GT(port, 0);
    std::string base = "https://127.0.0.1:" + std::to_string(port);

    EXPECT_EQ(Post(base + "/initialize", InitializeForm("process")).status, 500);
    Answer ok = Post(base + "/initialize", InitializeForm("process"));
    EXPECT_EQ(ok.status, 200) << ok.error;
    EXPECT_EQ(ok.body["ServerReturnCode"], 0);

    kill(process.Pid(), SIGTERM);
    // Status 0 means that the process caught SIGTERM and ended by itself; dying from the signal
    // would give 143.
    EXPECT_EQ(process.WaitExit(10), 0);
}

TEST(DevServerCommandLineTest, SecretIsNeverTakenFromTheCommandLineAndIsRequired) {
    TempDir dir;
    std::string db = (dir.Path() / "gm.db").string();
    DevServerProcess onCommandLine({"--game-id", "1", "--secret", "abc", "--db", db}, {});
    EXPECT_EQ(onCommandLine.WaitExit(10), 2);
    // Nothing supplies a secret here: the arguments have none, and the constructor has left out
    // inherited GM_ variables.
    DevServerProcess missing({"--game-id", "1", "--cert", CertFile("server"), "--key", KeyFile("server"), "--db", db},
                             {});
    EXPECT_EQ(missing.WaitExit(10), 2);
    // Secret and game id are present and drop is a known mode, so what is wrong in the rule is its
    // path.
    DevServerProcess badRule({"--fail", "nowhere:drop"}, {"GM_SECRET_KEY=x", "GM_GAME_ID=1"});
    EXPECT_EQ(badRule.WaitExit(10), 2);
}

}  // namespace

namespace {

// Cross-origin calls: only the configured origin, only the client paths, preflight included;
// with no origin configured nothing is allowed.
TEST(GmDevServerCors, OnlyTheAllowedOriginMayCallTheClientPaths) {
    TempDir dir;
    gmdev::DevServerConfig config = DevServerTestConfig(dir);
    config.allowedOrigin = "http://127.0.0.1:8080";
    gmdev::DevServer server(config);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // The second server needs a folder of its own, since the database path is derived from the
    // folder.
    TempDir closedDir;
    gmdev::DevServer closed(DevServerTestConfig(closedDir));
    ASSERT_TRUE(closed.Start(&error)) << error;

    struct Case {
        const gmdev::DevServer* server;
        const char* method;
        const char* path;
        const char* origin;
        int status;           // 0: any
        const char* allowed;  // the Access-Control-Allow-Origin expected ("" for none)
    };
    // The 8081 row differs from the allowed origin in the port alone, so the whole origin has to
    // match. The GET row is still answered with 200 but without the header, which makes a browser
    // withhold the answer from the calling page. The posts have an empty body, so their status is
    // left open and just the header is checked.
    const Case cases[] = {
        {&server, "OPTIONS", "/initialize", "http://127.0.0.1:8080", 204, "http://127.0.0.1:8080"},
        {&server, "OPTIONS", "/initialize", "http://evil.example", 403, ""},
        {&server, "OPTIONS", "/control/clear", "http://127.0.0.1:8080", 0, ""},
        {&server, "POST", "/initialize", "http://127.0.0.1:8080", 0, "http://127.0.0.1:8080"},
        {&server, "POST", "/updateSession", "http://127.0.0.1:8081", 0, ""},
        {&server, "GET", "/sessions.json", "http://127.0.0.1:8080", 200, ""},
        {&closed, "OPTIONS", "/initialize", "http://127.0.0.1:8080", 403, ""},
        {&closed, "POST", "/initialize", "http://127.0.0.1:8080", 0, ""},
    };
    for (const Case& c : cases) {
        httplib::SSLClient https("127.0.0.1", c.server->Port());
        https.set_ca_cert_path(CertFile("ca").c_str());
        https.enable_server_certificate_verification(true);
        httplib::Headers headers = {{"Origin", c.origin}, {"Access-Control-Request-Method", "POST"}};
        httplib::Result result = std::string(c.method) == "OPTIONS" ? https.Options(c.path, headers)
                                 : std::string(c.method) == "GET"
                                     ? https.Get(c.path, headers)
                                     : https.Post(c.path, headers, "", "application/x-www-form-urlencoded");
        const std::string label = std::string(c.method) + " " + c.path + " from " + c.origin;
        ASSERT_TRUE(result) << label;
        if (c.status) {
            EXPECT_EQ(result->status, c.status) << label;
        }
        // get_header_value returns an empty string for a missing header, so one comparison covers
        // both the allowed and the refused rows.
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), c.allowed) << label;
        if (c.status == 204) {
            EXPECT_EQ(result->get_header_value("Access-Control-Allow-Methods"), "POST");
            EXPECT_EQ(result->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
        }
    }
}

}  // namespace
