/*
 * Checks form encoding and the HTTPS client against a development server run by each test. A Post
 * only queues work: requests move on, end and call back while the client is polled, which the
 * fixture does once per frame of its Application, so tests step the app until a request is done.
 * The server records what it received and can be told to fail chosen requests, which lets both
 * ends of an exchange be compared. The shared client is polled by the frame driver instead, and
 * its settings outlast a test, so they are put back afterwards.
 */
#include "engine/platform/http_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "tests/support/test_app.h"
#include "tests/tools/devserver_harness.h"

using namespace engine;
using namespace testing_support;

namespace {

// Names are compared exactly, and callers pass them in lower case. The result points into the
// given request and is valid only as long as that request; it is null when the header is absent,
// which several tests check for.
const std::string* Header(const gmdev::RecordedRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers)
        if (key == name) return &value;
    return nullptr;
}

// An app on the test clock whose frames also poll a client trusting the test CA.
struct HttpClientTest : ::testing::Test {
    Application app{HeadlessTestConfig()};
    HttpClient client{TrustTestCa()};
    HttpClientTest() {
        // Without this hook a request posted on client would never end, however many frames ran.
        // It touches only this client: the shared one and clients made inside a test are polled
        // elsewhere.
        app.AddHook(FrameStage::PlatformEvents, [this] { client.Poll(); });
    }
};

TEST(HttpFormTest, EncodesEachByteAsAnHtmlFormDoes) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Letters, digits and - . _ ~ stay as they are, a blank becomes +, and other bytes become %
    // with two upper-case hex digits. Encoding goes by bytes, not characters, so the two bytes of
    // é give two escapes.
    const Case cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a+b"},
        {"&=+", "%26%3D%2B"},
        {"100%", "100%25"},
        {"a/b?c#d", "a%2Fb%3Fc%23d"},
        {"*'()!", "%2A%27%28%29%21"},
        {"line\nnext\r", "line%0Anext%0D"},
        {"\xC3\xA9", "%C3%A9"},                // é
        {"\xE2\x82\xAC", "%E2%82%AC"},         // €
        {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},  // an emoji outside the basic plane
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HttpForm::EncodeComponent(c.text), c.encoded) << c.text;
        std::string decoded;
        // The way back is checked on the same row, so what EncodeComponent writes is always
        // something DecodeComponent can restore.
        ASSERT_TRUE(HttpForm::DecodeComponent(c.encoded, decoded));
        EXPECT_EQ(decoded, c.text);
    }
    std::string ignored;
    // An escape cut short and one with a digit that is not hex must be refused, not passed through
    // as text.
    EXPECT_FALSE(HttpForm::DecodeComponent("%4", ignored));
    EXPECT_FALSE(HttpForm::DecodeComponent("%G0", ignored));
}

TEST(HttpFormTest, KeepsFieldOrderAndRepeatsAndWritesIntegersAsDecimal) {
    HttpForm form;
    form.AddField("b", "2");
    // This is -(2^53 + 1), the first whole number of that size a double cannot hold. Its last
    // digit would change if the value passed through floating point on its way to text.
    form.AddField("a", int64_t{-9007199254740993});
    form.AddField("b", 7);
    form.AddField("a b", "x&y");
    // Fields are neither sorted nor merged: b comes before a and appears twice. Field names are
    // encoded just like values.
    EXPECT_EQ(form.Encode(), "b=2&a=-9007199254740993&b=7&a+b=x%26y");
}

TEST_F(HttpClientTest, PostReachesTheServiceWithFieldsInOrderAndNoExtraHeaders) {
    DevServerHarness service;
    // Contains each character that has a meaning in a form body, then characters of two, three and
    // four UTF-8 bytes.
    const std::string tricky = "a b&c=d+e%f/g?h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    HttpForm form = InitializeForm(tricky);

    bool calledBack = false;
    // Callbacks run inside Poll, on the thread that steps the app, so game code in them needs no
    // locking against the main loop.
    auto mainThread = std::this_thread::get_id();
    auto request = client.Post(service.Url("initialize"), form, {5}, [&](const HttpRequest& done) {
        calledBack = true;
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        EXPECT_EQ(done.StatusCode(), 200);
    });
    ASSERT_TRUE(StepUntilDone(app, request));
    EXPECT_TRUE(calledBack);
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_TRUE(request->Error().empty()) << request->Error();
    auto answer = nlohmann::json::parse(request->Body());
    EXPECT_EQ(answer["ServerReturnCode"], 0);
    EXPECT_GT(answer["playerId"].get<int64_t>(), 0);

    auto received = service.server.Requests();
    // Stops here if the count is wrong, since the first entry is read next.
    ASSERT_EQ(received.size(), 1u);
    const gmdev::RecordedRequest& r = received[0];
    EXPECT_EQ(r.path, "initialize");
    ASSERT_EQ(r.fields.size(), form.Fields().size());
    for (size_t i = 0; i < r.fields.size(); ++i) {
        EXPECT_EQ(r.fields[i].first, form.Fields()[i].first);
        // The server does not record the secret itself but a note on whether it was right, so this
        // field cannot be compared with what was sent.
        if (r.fields[i].first != "secretKey") {
            EXPECT_EQ(r.fields[i].second, form.Fields()[i].second);
        }
    }
    EXPECT_EQ(r.fields[1].second, "(valid)");  // the secret, with its blank, & = and +, arrived intact
    // The decoded fields matched already; this pins the exact bytes on the wire, which a forgiving
    // decoder would not reveal.
    EXPECT_NE(r.rawBody.find("deviceId=a+b%26c%3Dd%2Be%25f%2Fg%3Fh%C3%A9%E2%82%AC%F0%9F%98%80&"), std::string::npos)
        << r.rawBody;

    // The pointer is checked with ASSERT because the next line reads through it.
    ASSERT_NE(Header(r, "content-type"), nullptr);
    EXPECT_EQ(*Header(r, "content-type"), "application/x-www-form-urlencoded");
    ASSERT_NE(Header(r, "content-length"), nullptr);
    // curl adds some headers of its own accord, such as Expect on larger bodies. The service
    // should see none of these.
    EXPECT_EQ(Header(r, "expect"), nullptr);
    EXPECT_EQ(Header(r, "transfer-encoding"), nullptr);
    EXPECT_EQ(Header(r, "user-agent"), nullptr);
    EXPECT_EQ(Header(r, "authorization"), nullptr);
}

TEST_F(HttpClientTest, LargeFormGoesInOnePieceWithoutExpect) {
    // curl asks for 100-continue on large bodies unless told not to.
    DevServerHarness service;
    // Two MiB of device id, far beyond the size at which curl would begin to ask first.
    HttpForm form = InitializeForm(std::string(2 * 1024 * 1024, 'x'));
    auto request = client.Post(service.Url("initialize"), form, {10});
    ASSERT_TRUE(StepUntilDone(app, request));
    EXPECT_EQ(request->StatusCode(), 200) << request->Error();
    auto received = service.server.Requests(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Header(received[0], "expect"), nullptr);
    EXPECT_EQ(Header(received[0], "transfer-encoding"), nullptr);
    // A length that equals the whole encoded form, together with no transfer-encoding, shows that
    // the body was not sent in chunks.
    EXPECT_EQ(*Header(received[0], "content-length"), std::to_string(form.Encode().size()));
}

namespace {
// Sends one request from a coroutine on the shared client and notes when it went on after the
// wait. The test must set url before the first frame, because Start already sends.
class Poster : public Behaviour {
public:
    std::string url;
    // Stays at -1 until the routine has resumed, which is what the test waits for.
    int finishedAtFrame = -1;
    long status = -1;
    void Start() override { StartCoroutine(Send()); }
    Routine Send() {
        HttpForm form = InitializeForm("routine-device");
        HttpRequestPtr request = HttpClient::Shared().Post(url, form, {5});
        // Gives control back to the frame loop until the request is done. The form and the request
        // are locals of the coroutine and live on across the wait.
        co_await WaitForHttpRequest(request);
        // Set before the frame number, so a test that sees finishedAtFrame can rely on the status.
        status = request->StatusCode();
        finishedAtFrame = Application::Current()->FramesRun();
    }
};
}  // namespace

TEST_F(HttpClientTest, RoutineAwaitsARequestOfTheSharedClientPolledByTheFrameDriver) {
    DevServerHarness service;
    // The fixture's settings belong to its own client, so the shared one has to be told about the
    // test CA separately.
    HttpClient::Shared().SetSettings(TrustTestCa());
    auto& poster = app.GetScene().CreateGameObject("poster").AddComponent<Poster>();
    poster.url = service.Url("initialize");
    ASSERT_TRUE(StepUntil(app, [&] { return poster.finishedAtFrame >= 0; }));
    EXPECT_EQ(poster.status, 200);
    EXPECT_GT(poster.finishedAtFrame, 1);  // the answer came over later frames, not inside one
    HttpClient::Shared().SetSettings({});
}

TEST_F(HttpClientTest, TimeOutEndsARequestTheServiceHoldsTooLong) {
    DevServerHarness service;
    // Holds back one answer for 4000 ms, well beyond the one-second time-out of the request below.
    service.server.Failures().Add({"initialize", gmdev::FailureMode::Delay, 4000, 1});
    auto start = std::chrono::steady_clock::now();
    auto request = client.Post(service.Url("initialize"), InitializeForm("slow"), {1});
    ASSERT_TRUE(StepUntilDone(app, request));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(request->StatusCode(), 0);
    // Leaves out the first letter so that both Timed and timed match.
    EXPECT_NE(request->Error().find("imed out"), std::string::npos) << request->Error();
    EXPECT_TRUE(request->Body().empty());
    EXPECT_GE(seconds, 0.9);
    // The upper bound lies below the 4 seconds of the delay, so the end must come from the
    // time-out and not from the late answer.
    EXPECT_LT(seconds, 3.5);

    // The rule is used up: the next request is answered normally within its time-out.
    auto next = client.Post(service.Url("initialize"), InitializeForm("slow"), {5});
    ASSERT_TRUE(StepUntilDone(app, next));
    EXPECT_EQ(next->StatusCode(), 200) << next->Error();
}

// A request without a time-out of its own ends as a failure when the peer goes quiet: one that
// took the request and sends nothing, and one that took the connection and never speaks TLS.
TEST_F(HttpClientTest, APeerThatGoesQuietEndsARequestWithoutATimeOut) {
    HttpClientSettings settings = TrustTestCa();
    // Pins the default before it is shortened, as waiting out a full minute would make the test
    // too slow.
    EXPECT_EQ(settings.stallSeconds, 60);
    settings.stallSeconds = 1;
    HttpClient quietTolerant(settings);
    // The hook refers to a local client, so the app must not be stepped once this test body has
    // ended.
    app.AddHook(FrameStage::PlatformEvents, [&] { quietTolerant.Poll(); });

    DevServerHarness service;
    service.server.Failures().Add({"performance", gmdev::FailureMode::Silent, 0, 1});
    // A listening socket that is never accepted: the kernel completes the connection, no one
    // answers on it.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the kernel picks a free one, and getsockname then reads back which
    // it was.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string mute = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/performance";

    // The first peer falls silent after the TLS handshake, the second before it. The stall rule
    // has to end both.
    for (const std::string& url : {service.Url("performance"), mute}) {
        SCOPED_TRACE(url);
        auto start = std::chrono::steady_clock::now();
        // The empty options give no time-out, which leaves the stall window as the only limit.
        auto request = quietTolerant.Post(url, Envelope(), {});
        ASSERT_TRUE(StepUntilDone(app, request, 15));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(request->StatusCode(), 0);
        EXPECT_TRUE(request->HasTransportError());
        EXPECT_TRUE(request->Body().empty());
        // The speed is curl's average over its last few seconds, in which the request itself
        // went out: the end comes some seconds after the window.
        EXPECT_GE(seconds, 0.9);
        // Well under the default window of 60 seconds, so passing shows that the shortened setting
        // was really used.
        EXPECT_LT(seconds, 10.0);
    }
    ::close(listener);
}

TEST_F(HttpClientTest, PeersThatCannotBeVerifiedAreRefused) {
    struct Case {
        const char* cert;
        bool trustTestCa;
        const char* why;
    };
    // The first two rows trust the test CA and present a wrong certificate. The last presents the
    // right certificate to a client with default settings, which knows only the system's
    // authorities.
    const Case cases[] = {
        {"untrusted", true, "certificate from an unknown CA"},
        {"wrong-host", true, "certificate for another host name"},
        {"server", false, "private CA not in the system store"},
    };
    for (const Case& c : cases) {
        DevServerHarness service(c.cert);
        HttpClient verifying(c.trustTestCa ? TrustTestCa() : HttpClientSettings{});
        bool called = false;
        auto request = verifying.Post(service.Url("initialize"), InitializeForm("refused"), {5},
                                      [&](const HttpRequest&) { called = true; });
        // This client has no hook on the app, so the condition polls it by hand each time round.
        ASSERT_TRUE(StepUntil(app, [&] {
            verifying.Poll();
            return request->Done();
        })) << c.why;
        EXPECT_TRUE(called) << c.why;
        EXPECT_EQ(request->StatusCode(), 0) << c.why;
        EXPECT_FALSE(request->Error().empty()) << c.why;
        EXPECT_TRUE(request->Body().empty()) << c.why;
        // Verification must fail during the handshake, before any part of the form with its secret
        // is sent.
        EXPECT_EQ(service.server.RequestCount(), 0) << c.why << ": nothing may reach the service";
    }
}

TEST_F(HttpClientTest, OnlyHttpsAddressesAreAccepted) {
    bool called = false;
    auto request =
        client.Post("http://127.0.0.1:9/initialize", Envelope(), {1}, [&](const HttpRequest& r) { called = r.Done(); });
    // The refusal is known at once, with no connection tried, but the callback still waits for a
    // poll. Callers can therefore rely on Post returning before their callback runs.
    EXPECT_TRUE(request->Done());
    EXPECT_FALSE(called);  // results are delivered in a poll, never inside Post
    app.Step();
    EXPECT_TRUE(called);
    EXPECT_NE(request->Error().find("https"), std::string::npos);
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(HttpClientTest, EachInjectedFailureReachesTheCallerAsItIs) {
    using gmdev::FailureMode;
    // A transport error means that no HTTP answer arrived. A 503 or an unreadable body is still an
    // answer, so the caller has to look at status and body for those.
    struct Case {
        FailureMode mode;
        int value;
        long status;
        bool transportError;
        const char* what;
    };
    const Case cases[] = {
        {FailureMode::Status, 503, 503, false, "status code"},
        {FailureMode::Malformed, 0, 200, false, "malformed body"},
        {FailureMode::Empty, 0, 200, false, "empty body"},
        {FailureMode::ReturnCode, 7, 200, false, "non-zero ServerReturnCode"},
        {FailureMode::Drop, 0, 0, true, "dropped connection"},
    };
    DevServerHarness service;
    for (const Case& c : cases) {
        // The last number limits the rule to one request, so the healthy request further down gets
        // past it.
        service.server.Failures().Add({"initialize", c.mode, c.value, 1});
        auto request = client.Post(service.Url("initialize"), InitializeForm("faulty"), {5});
        ASSERT_TRUE(StepUntilDone(app, request)) << c.what;
        EXPECT_EQ(request->StatusCode(), c.status) << c.what;
        EXPECT_EQ(request->HasTransportError(), c.transportError) << c.what << ": " << request->Error();
        // With exceptions switched off, a body that is not JSON gives a discarded value instead of
        // throwing, so the malformed and empty rows can share this line.
        auto body = nlohmann::json::parse(request->Body(), nullptr, false);
        switch (c.mode) {
            // The status is the only thing wrong here: the body still says success. Callers that
            // read only ServerReturnCode would miss the 503.
            case FailureMode::Status: EXPECT_EQ(body["ServerReturnCode"], 0); break;
            case FailureMode::Malformed: EXPECT_TRUE(body.is_discarded()) << request->Body(); break;
            case FailureMode::Empty: EXPECT_EQ(request->Body(), ""); break;
            case FailureMode::ReturnCode: EXPECT_EQ(body["ServerReturnCode"], 7); break;
            case FailureMode::Drop: EXPECT_EQ(request->Body(), ""); break;
            // Modes that do not occur in the table are listed without a default label, so the
            // compiler can warn when a new mode is added.
            case FailureMode::Delay:
            case FailureMode::Hold: break;
            case FailureMode::Silent: break;
        }

        // Also shows that a failed request, even a dropped connection, leaves the client able to
        // send the next one.
        auto healthy = client.Post(service.Url("initialize"), InitializeForm("faulty"), {5});
        ASSERT_TRUE(StepUntilDone(app, healthy)) << c.what;
        EXPECT_EQ(healthy->StatusCode(), 200) << c.what << ": the rule applies to one request only";
        EXPECT_EQ(nlohmann::json::parse(healthy->Body())["ServerReturnCode"], 0);
    }
}

TEST_F(HttpClientTest, CancelEndsARequestAtOnceWithoutItsCallback) {
    DevServerHarness service;
    service.server.Failures().Add({"initialize", gmdev::FailureMode::Delay, 3000, 1});
    bool called = false;
    auto request = client.Post(service.Url("initialize"), InitializeForm("cancel"), {0},
                               [&](const HttpRequest&) { called = true; });
    // Some frames pass first so that the cancel meets a request under way, not one merely queued.
    // The answer is held for 3000 ms, so it cannot have finished by itself.
    app.StepFrames(5);
    ASSERT_FALSE(request->Done());
    request->Cancel();
    EXPECT_TRUE(request->Done());
    EXPECT_TRUE(request->Cancelled());
    EXPECT_EQ(request->StatusCode(), 0);
    // The client lets go of the request within Cancel itself, without waiting for another poll.
    EXPECT_EQ(client.PendingCount(), 0u);
    // Later polls must not deliver the callback after all.
    app.StepFrames(5);
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, AClientShutDownWithRequestsInFlightEndsThemAsCancelled) {
    DevServerHarness service;
    // The star matches any endpoint, so both requests below stay open while the client goes away.
    service.server.Failures().Add({"*", gmdev::FailureMode::Delay, 3000, 0});
    // Declared outside the block so that the handles outlive the client that made them.
    HttpRequestPtr first, second;
    bool called = false;
    {
        HttpClient shortLived(TrustTestCa());
        first = shortLived.Post(service.Url("initialize"), InitializeForm("a"), {0},
                                [&](const HttpRequest&) { called = true; });
        second = shortLived.Post(service.Url("initialize"), InitializeForm("b"), {0});
        // Polled by hand, as the app's hook knows nothing of this client.
        for (int i = 0; i < 5; ++i) shortLived.Poll();
        EXPECT_EQ(shortLived.PendingCount(), 2u);
    }
    // The client's destructor ended both, so code that still holds a handle sees a finished
    // request and does not wait for ever.
    EXPECT_TRUE(first->Done() && first->Cancelled());
    EXPECT_TRUE(second->Done() && second->Cancelled());
    first->Cancel();  // harmless once the client is gone
    EXPECT_FALSE(called);
}

// Has no fixture because the app must be destroyed in the middle of the test: that is what ends
// the requests of the shared client, which itself lives on.
TEST(HttpClientSharedTest, RequestsOfTheSharedClientEndWithTheFrameDriver) {
    DevServerHarness service;
    service.server.Failures().Add({"initialize", gmdev::FailureMode::Delay, 3000, 1});
    HttpClient::Shared().SetSettings(TrustTestCa());
    bool called = false;
    HttpRequestPtr request;
    {
        Application app(HeadlessTestConfig());
        request = HttpClient::Shared().Post(service.Url("initialize"), InitializeForm("left"), {0},
                                            [&](const HttpRequest&) { called = true; });
        app.StepFrames(5);
        EXPECT_FALSE(request->Done());
    }
    EXPECT_TRUE(request->Cancelled());
    // Nothing is left over that an Application created later would have to finish.
    EXPECT_EQ(HttpClient::Shared().PendingCount(), 0u);
    EXPECT_FALSE(called);
    HttpClient::Shared().SetSettings({});
}

TEST_F(HttpClientTest, CallbacksMayPostFollowUpRequests) {
    DevServerHarness service;
    HttpRequestPtr followUp;
    // The callback runs inside Poll, so Post must cope with being called while the client is going
    // through its finished requests.
    auto first = client.Post(service.Url("initialize"), InitializeForm("chain"), {5}, [&](const HttpRequest& done) {
        auto answer = nlohmann::json::parse(done.Body());
        HttpForm form = Envelope();
        form.AddField("playerId", answer["playerId"].get<int64_t>());
        form.AddField("pushToken", "token");
        followUp = client.Post(service.Url("updatePlayerPushAttributes"), form, {5});
    });
    // followUp is null until the first callback has run, so the pointer is tested before it is
    // used.
    ASSERT_TRUE(StepUntil(app, [&] { return followUp && followUp->Done(); }));
    EXPECT_EQ(followUp->StatusCode(), 200) << followUp->Error() << followUp->Body();
}

}  // namespace
