// The start-up line of a client that started offline names the reason, against the stand-in
// service over real TLS and its failure modes; a later successful retry is announced once; and
// nothing of the secret key is printed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/client_status.h"
#include "app/gm_setup.h"
#include "tests/kit/gm/gm_fixture.h"

namespace gm_test {
namespace {

using crayon::TalGmControllerBase;

// The stand-in's own secret in the case where the client sends another one.
constexpr const char* kServiceSecret = "the-service-secret-42";

// Common steps of the tests below: build settings, add the controller, step until start-up has
// ended, and hand back the ready line for checking.
class ClientStatusTest : public GmTest {
protected:
    // The settings of the client pointed at the running stand-in, or at `url`.
    engine::GmSettings Settings(const std::string& url) const {
        // The result is a working set: the test authority's certificate, the fixture's game id and
        // the key the client sends. A case that needs a failure changes one field or the service.
        engine::GmSettings settings;
        settings.gmUrl = url;
        settings.caFile = Cert("ca.pem");
        settings.gameId = kGameId;
        settings.secretKey = kSecret;
        return settings;
    }
    // Adds the lifecycle object as the game does and steps until the client is ready.
    std::string StartClient(const engine::GmSettings& settings) {
        crayon::AddGmController(app->GetScene(), settings);
        // The controller counts as initialized after a failed handshake too, while
        // TalGm::IsInitialized() waits for a successful one. Waiting for the controller therefore
        // ends for offline starts. EXPECT_TRUE is used because a fatal assertion cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));
        return crayon::ClientReadyLine();
    }
};

// Declared ahead because ReasonCase takes a reference to the fixture, and the fixture in turn has
// ReasonCase as its parameter type.
class OfflineReasonTest;

// One way to end up offline. The name becomes part of the test's name, so it must be unique and
// hold no spaces or punctuation.
struct ReasonCase {
    const char* name;
    // Sets up the service (or its absence) and returns the client's settings.
    std::function<engine::GmSettings(OfflineReasonTest&)> arrange;
    const char* reason;  // what the offline line says
};

// The arrange functions are lambdas outside the class hierarchy, so the members they use are made
// public here.
class OfflineReasonTest : public ClientStatusTest, public ::testing::WithParamInterface<ReasonCase> {
public:
    using ClientStatusTest::Settings;
    using GmTest::devServer;
    // Takes the certificate first, the reverse of StartDevServer(), so a row that changes only the
    // certificate can leave the adjustment out.
    void StartService(const std::string& cert = "server", std::function<void(gmdev::DevServerConfig&)> adjust = {}) {
        StartDevServer(std::move(adjust), cert);
    }
    std::string ServiceUrl() const { return devServer->BaseUrl(); }
    testing_support::TempDir scratch;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the
// parameter's raw bytes.
void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

// Nothing is started while this table is built: each arrange function runs inside its own test,
// after the fixture's SetUp().
const ReasonCase kReasons[] = {
    {"NoServiceAddress", [](OfflineReasonTest& t) { return t.Settings(""); }, "(no service address: set --gm-url"},
    {"CaFileUnreadable",
     [](OfflineReasonTest& t) {
         // The service itself runs normally, which leaves the missing CA file as the only reason
         // to be offline.
         t.StartService();
         engine::GmSettings s = t.Settings(t.ServiceUrl());
         s.caFile = t.scratch.Str() + "/missing-ca.pem";
         return s;
     },
     "cannot be read"},
    {"CertificateOfAnUnknownAuthority",
     [](OfflineReasonTest& t) {
         t.StartService("untrusted");
         return t.Settings(t.ServiceUrl());
     },
     "(the service's certificate was refused ("},
    {"CertificateForAnotherHost",
     [](OfflineReasonTest& t) {
         t.StartService("wrong-host");
         return t.Settings(t.ServiceUrl());
     },
     "(the service's certificate was refused ("},
    {"ConnectionRefused",
     [](OfflineReasonTest& t) {
         t.StartService();
         // The address is read while the service still runs, then the service is stopped. The
         // client thus gets a well-formed address where nothing listens any more.
         const std::string url = t.ServiceUrl();
         t.devServer->Stop();
         return t.Settings(url);
     },
     "(connection refused by https://127.0.0.1:"},
    {"WrongSecretKey",
     [](OfflineReasonTest& t) {
         // Only the service's key is changed. The client still sends kSecret, so the two disagree
         // and the handshake ends in a 403.
         t.StartService("server", [](gmdev::DevServerConfig& c) { c.secretKey = kServiceSecret; });
         return t.Settings(t.ServiceUrl());
     },
     "(the service refused the handshake (HTTP 403, ServerReturnCode"},
    {"ServiceError",
     [](OfflineReasonTest& t) {
         t.StartService("server", [](gmdev::DevServerConfig& c) {
             c.failures.push_back({"initialize", gmdev::FailureMode::Status, 503, 0});
         });
         return t.Settings(t.ServiceUrl());
     },
     "(the service refused the handshake (HTTP 503"},
    {"UnreadableAnswer",
     [](OfflineReasonTest& t) {
         t.StartService("server", [](gmdev::DevServerConfig& c) {
             // The status stays 200 here, so the reason has to come from reading the body and not
             // from the HTTP code.
             c.failures.push_back({"initialize", gmdev::FailureMode::Malformed, 0, 0});
         });
         return t.Settings(t.ServiceUrl());
     },
     "(the service's answer could not be read (HTTP 200))"},
    {"NoNetwork",
     [](OfflineReasonTest& t) {
         // A working service is started as well, which shows that the reachability state alone
         // decides this case.
         engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
         t.StartService();
         return t.Settings(t.ServiceUrl());
     },
     "(no network connection)"},
};

TEST_P(OfflineReasonTest, TheOfflineLineNamesTheReasonAndNothingOfTheSecret) {
    const engine::GmSettings settings = GetParam().arrange(*this);
    const std::string line = StartClient(settings);
    // rfind() with position 0 can match only at the start, so this tests a prefix. The open
    // bracket at its end requires that a reason follows.
    EXPECT_EQ(line.rfind("[crayon] client ready: offline (", 0), 0u) << line;
    EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    // In the WrongSecretKey case the service holds a different key from the client's, so both are
    // searched for.
    EXPECT_EQ(line.find(kServiceSecret), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Reasons, OfflineReasonTest, ::testing::ValuesIn(kReasons),
                         [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

TEST_F(ClientStatusTest, ALaterSuccessfulRetryIsAnnouncedOnce) {
    // Scripts a 500 for the first handshake; a later attempt gets through, so the client goes from
    // offline to online within one run.
    StartDevServer([](gmdev::DevServerConfig& c) {
        c.failures.push_back({"initialize", gmdev::FailureMode::Status, 500, 1});
    });
    ::testing::internal::CaptureStdout();
    // Output capture is already on at this point, because the ready line is printed during
    // start-up and belongs to the text compared below.
    const std::string ready = StartClient(Settings(devServer->BaseUrl()));
    ASSERT_TRUE(StepUntil([] { return crayon::TalGm::IsInitialized(); }, 20));
    app->StepSeconds(11);  // past the next retry time: nothing more is printed
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_NE(ready.find("offline (the service refused the handshake (HTTP 500"), std::string::npos) << ready;
    const std::string online = crayon::ClientOnlineLine();
    EXPECT_NE(online.find("player id " + std::to_string(crayon::TalGm::PlayerId)), std::string::npos) << online;
    // Compares the whole output, not just parts of it: the ready line, then the online line, each
    // once. A repeated announcement or any other print to standard output fails here.
    EXPECT_EQ(out, ready + "\n" + online + "\n");
    EXPECT_EQ(out.find(kSecret), std::string::npos);
}

TEST(ClientStatusText, TheSecretIsMaskedWhereverItAppears) {
    // Each occurrence becomes three stars on its own, also when two touch: "abcabc" turns into six
    // stars, not three.
    EXPECT_EQ(crayon::WithoutSecret("key abc and abcabc", "abc"), "key *** and ******");
    EXPECT_EQ(crayon::WithoutSecret("nothing here", ""), "nothing here");
}

}  // namespace
}  // namespace gm_test
