#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/support/test_app.h"
#include "tools/gm-devserver/dev_server.h"

namespace gm_test {

constexpr int kGameId = 7;
constexpr const char* kSecret = "s3cret-key";

// The certificates of scripts/make-certs.sh, made once per machine (the script locks itself).
inline const std::string& CertDir() {
    static const std::string dir = [] {
        std::string out = std::string(CRAYON_SOURCE_DIR) + "/build/certs";
        std::string command =
            "bash '" + std::string(CRAYON_SOURCE_DIR) + "/scripts/make-certs.sh' '" + out + "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << "make-certs.sh failed";
        return out;
    }();
    return dir;
}
inline std::string Cert(const std::string& name) { return CertDir() + "/" + name; }

// An HTTPS peer on loopback that answers every POST with a body chosen by the test, for answers
// the stand-in service never gives (missing fields, odd values).
class ScriptedServer {
public:
    ScriptedServer() : _server(Cert("server.pem").c_str(), Cert("server.key").c_str()) {
        _server.Post(R"(/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(_mutex);
            ++_count;
            _paths.push_back(req.matches[1].str());
            res.status = _status;
            res.set_content(_body, "application/json");
        });
        _server.set_keep_alive_max_count(1);
        _server.set_keep_alive_timeout(0);
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~ScriptedServer() {
        _server.stop();
        _thread.join();
    }
    void Answer(std::string body, int status = 200) {
        std::lock_guard lock(_mutex);
        _body = std::move(body);
        _status = status;
    }
    int Count() {
        std::lock_guard lock(_mutex);
        return _count;
    }
    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(_port); }

private:
    httplib::SSLServer _server;
    std::thread _thread;
    std::mutex _mutex;
    std::string _body = "{}";
    int _status = 200;
    int _count = 0;
    std::vector<std::string> _paths;
    int _port = 0;
};

struct StatusEntry {
    crayon::InitializationStatus status;
    double at;  // engine real time
};

// A headless application on the test clock, a temporary preference store, the stand-in
// service on loopback, and every process-wide piece of the client reset around each test.
class GmTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        crayon::TalLog::IsDebugModeOn = true;
        engine::PlayerPrefs::Open(_data.Str());
        engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        engine::HttpClient::Shared().SetSettings({});
    }

    void TearDown() override {
        engine::HttpClient::Shared().CancelAll();
        app.reset();
        if (devServer) devServer->Stop();
        engine::ResetProcessState();
    }

    // Starts the stand-in service with the given certificate (server.pem by default).
    void StartDevServer(std::function<void(gmdev::DevServerConfig&)> adjust = {}, const std::string& cert = "server") {
        gmdev::DevServerConfig config;
        config.certFile = Cert(cert + ".pem");
        config.keyFile = Cert(cert + ".key");
        config.dbPath = _data.Str() + "/devserver.db";
        config.gameId = kGameId;
        config.secretKey = kSecret;
        if (adjust) adjust(config);
        devServer = std::make_unique<gmdev::DevServer>(config);
        std::string error;
        ASSERT_TRUE(devServer->Start(&error)) << error;
        UseService(devServer->BaseUrl());
    }

    void UseService(const std::string& url) {
        engine::GmSettings settings;
        settings.gmUrl = url;
        settings.caFile = Cert("ca.pem");
        settings.gameId = kGameId;
        settings.secretKey = kSecret;
        engine::GmSettings::SetCurrent(settings);
    }

    // The lifecycle object as the game's scene holds it.
    crayon::TalGmController& AddController(int gameId = kGameId, crayon::GameSettings gameSettings = {}) {
        engine::Scene& scene = app->GetScene();
        scene.SuspendActivation();
        engine::GameObject& object = scene.CreateGameObject("TalGmController");
        auto& controller = object.AddComponent<crayon::TalGmController>();
        controller.Configure(gameId, kSecret, std::move(gameSettings));
        scene.ResumeActivation(&object);
        crayon::TalGm::StatusChanged.Add([this](crayon::InitializationStatus s) {
            statuses.push_back({s, engine::Time::RealtimeSinceStartup()});
        });
        return controller;
    }

    // Steps frames of the test clock until the condition holds, giving the real network time
    // to answer between frames. False when it has not held within wallSeconds of real time.
    bool StepUntil(const std::function<bool()>& condition, double wallSeconds = 8) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app->Step();
            if (engine::HttpClient::Shared().PendingCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool StepUntilStatus(crayon::InitializationStatus status, double wallSeconds = 8) {
        return StepUntil([&] { return crayon::TalGm::Status() == status; }, wallSeconds);
    }

    std::vector<crayon::InitializationStatus> StatusNames() const {
        std::vector<crayon::InitializationStatus> out;
        for (const auto& e : statuses) out.push_back(e.status);
        return out;
    }
    double StatusTime(crayon::InitializationStatus status, int occurrence = 0) const {
        for (const auto& e : statuses)
            if (e.status == status && occurrence-- == 0) return e.at;
        return -1;
    }

    // The requests the stand-in received on one path, oldest first.
    std::vector<gmdev::RecordedRequest> RequestsTo(const std::string& path) const {
        std::vector<gmdev::RecordedRequest> out;
        if (!devServer) return out;
        auto all = devServer->Requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->path == path) out.push_back(*it);
        return out;
    }
    size_t CountTo(const std::string& path) const { return RequestsTo(path).size(); }
    bool StepUntilRequests(const std::string& path, size_t count, double wallSeconds = 8) {
        return StepUntil([&] { return CountTo(path) >= count && engine::HttpClient::Shared().PendingCount() == 0; },
                         wallSeconds);
    }

    // Ends this launch of the client (frame driver, routines, every process-wide piece) and
    // starts a new one over the same preference store, which is written out and read back.
    void RestartClient() { Relaunch(false); }
    // The same after a kill: the store is closed first, so nothing that the shutdown would write
    // lands, and the next launch finds what the file held at that moment.
    void KillAndRestartClient() { Relaunch(true); }

    std::filesystem::path StoreFile() const { return _data.Path() / "prefs.db"; }

    testing_support::TempDir _data;
    std::unique_ptr<engine::Application> app;
    std::unique_ptr<gmdev::DevServer> devServer;
    std::vector<StatusEntry> statuses;
    engine::LogCapture log;

private:
    void Relaunch(bool killed) {
        if (killed) engine::PlayerPrefs::Close();
        engine::HttpClient::Shared().CancelAll();
        app.reset();
        crayon::CoroutineController::ForgetAll();
        crayon::TalGmControllerBase::ResetForTests();
        crayon::TalGm::ResetForTests();
        crayon::InternetConnectionController::ResetForTests();
        crayon::GmScreen::ResetForTests();
        if (!killed) {
            engine::PlayerPrefs::Save();
            engine::PlayerPrefs::Close();
        }
        engine::PlayerPrefs::Open(_data.Str());
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        engine::HttpClient::Shared().SetSettings({});
        statuses.clear();
    }
};

// The field names of a recorded request, in the order sent; one field's value.
inline std::vector<std::string> SentFields(const gmdev::RecordedRequest& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.fields) names.push_back(name);
    return names;
}
inline std::string SentField(const gmdev::RecordedRequest& request, const std::string& name) {
    for (const auto& [n, value] : request.fields)
        if (n == name) return value;
    return "<missing>";
}

}  // namespace gm_test
