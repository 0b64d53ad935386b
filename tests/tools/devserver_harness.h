#pragma once

// Runs the local game-management stand-in on a thread of the test process, with certificates made
// by scripts/make-certs.sh, and steps the frame loop until a request has ended.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/app/application.h"
#include "engine/platform/http_client.h"
#include "tests/support/test_app.h"
#include "tools/gm-devserver/dev_server.h"

#ifndef CRAYON_CERT_DIR
#error "CRAYON_CERT_DIR must name the folder for the test certificates"
#endif

namespace testing_support {

constexpr int64_t kTestGameId = 4242;
constexpr const char* kTestSecret = "test-secret &=+ key";

// The test certificates, made once per process (the script is idempotent and locks its folder).
inline const std::filesystem::path& CertDir() {
    static std::filesystem::path dir = CRAYON_CERT_DIR;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string command =
            std::string("\"") + CRAYON_SOURCE_DIR + "/scripts/make-certs.sh\" \"" + dir.string() + "\" >/dev/null";
        int rc = std::system(command.c_str());
        if (rc != 0) ADD_FAILURE() << "make-certs.sh failed: " << rc;
    });
    return dir;
}

inline std::string CertFile(const std::string& name) { return (CertDir() / (name + ".pem")).string(); }
inline std::string KeyFile(const std::string& name) { return (CertDir() / (name + ".key")).string(); }

// certName: "server" (127.0.0.1, trusted CA), "wrong-host" or "untrusted".
inline gmdev::DevServerConfig DevServerTestConfig(const TempDir& dir, const std::string& certName = "server") {
    gmdev::DevServerConfig config;
    config.certFile = CertFile(certName);
    config.keyFile = KeyFile(certName);
    config.dbPath = (dir.Path() / "gm-devserver.db").string();
    config.gameId = kTestGameId;
    config.secretKey = kTestSecret;
    return config;
}

// A started stand-in on its own folder.
struct DevServerHarness {
    TempDir dir;
    gmdev::DevServer server;

    explicit DevServerHarness(const std::string& certName = "server") : server(DevServerTestConfig(dir, certName)) {
        std::string error;
        bool started = server.Start(&error);
        EXPECT_TRUE(started) << error;
    }
    std::string Url(const std::string& path) const { return server.BaseUrl() + "/" + path; }
};

inline engine::HttpClientSettings TrustTestCa() { return {CertFile("ca")}; }

// The envelope every service request starts with.
inline engine::HttpForm Envelope(const std::string& secret = kTestSecret, int64_t gameId = kTestGameId) {
    engine::HttpForm form;
    form.AddField("clientApiVersion", "1.2");
    form.AddField("secretKey", secret);
    form.AddField("gameId", gameId);
    return form;
}

// A complete handshake form for a device.
inline engine::HttpForm InitializeForm(const std::string& deviceId) {
    engine::HttpForm form = Envelope();
    form.AddField("platform", 0);
    form.AddField("environment", 3);
    form.AddField("deviceId", deviceId);
    form.AddField("userAge", 0);
    form.AddField("lang", "English");
    form.AddField("deviceModel", "Test PC");
    form.AddField("deviceOs", "Linux");
    form.AddField("clientVersion", "1.0");
    form.AddField("refSource", "NotIntegrated");
    form.AddField("adjustId", "NotIntegrated");
    return form;
}

// Steps frames of app until done() holds or wallSeconds of real time have passed (network time
// is real even on the test clock). Returns done().
template <typename Predicate>
bool StepUntil(engine::Application& app, Predicate done, double wallSeconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        app.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool StepUntilDone(engine::Application& app, const engine::HttpRequestPtr& request, double wallSeconds = 10) {
    return StepUntil(
        app, [&] { return request->Done(); }, wallSeconds);
}

}  // namespace testing_support
