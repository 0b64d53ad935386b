#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/gm-devserver/failure_plan.h"
#include "tools/gm-devserver/request_log.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace gmdev {

struct DevServerConfig {
    int port = 0;  // 0 picks a free port
    std::string certFile;
    std::string keyFile;
    std::string dbPath;

    // The envelope every client request must carry.
    std::string apiVersion = "1.2";
    int64_t gameId = 0;     // must be set (not 0)
    std::string secretKey;  // must be set; from the environment or a file, never the command line

    // JSON object texts sent in the handshake answer; empty uses the built-in defaults.
    std::string gameSettingsJson;
    std::string remoteSettingsJson;
    std::optional<int> qualitySetting;  // sent as "qualitySetting" when set
    int abTestId = 1;
    int abTestGroups = 2;  // new players get group 1..abTestGroups

    std::vector<FailureRule> failures;

    // The one web origin ("http://127.0.0.1:8080") whose pages may call the client paths from a
    // browser (CORS, preflight included). Empty: no cross-origin call is allowed.
    std::string allowedOrigin;
};

// A small HTTPS stand-in of the game-management service on 127.0.0.1. Answers every client
// path, checks the envelope and each path's fields, records every request in its SQLite file,
// shows them at GET /, and misbehaves on request (FailurePlan; POST /control/fail,
// /control/clear and /control/release). Runs on its own threads; everything here may be called from any thread.
class DevServer {
public:
    explicit DevServer(DevServerConfig config);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    static std::string DefaultGameSettingsJson();
    static std::string DefaultRemoteSettingsJson();
    static const std::vector<std::string>& ClientPaths();

    // Opens the database, loads the certificate, binds and starts serving. False with error.
    bool Start(std::string* error);
    void Stop();
    bool Running() const { return _running; }
    int Port() const { return _port; }
    std::string BaseUrl() const;

    FailurePlan& Failures() { return _failures; }
    // Lets every answer kept back by a "hold" rule go out (the rule's later requests are held
    // again). Stopping the server and POST /control/clear release them too.
    void ReleaseHeld();
    // Newest first; limit 0 for all.
    std::vector<RecordedRequest> Requests(int limit = 0) const { return _log.Recent(limit); }
    int64_t RequestCount() const { return _log.Count(); }

private:
    struct Answer;
    void HandleClient(const std::string& path, const httplib::Request& req, const std::string& body,
                      httplib::Response& res);
    Answer Respond(const std::string& path, const FormFields& fields);
    void HandleStatusPage(httplib::Response& res);
    void HandleRequestsJson(const httplib::Request& req, httplib::Response& res);
    void HandleControl(const std::string& action, const std::string& body, httplib::Response& res);
    void Sleep(int milliseconds);
    uint64_t Releases();
    // Returns once ReleaseHeld has been called more often than `releases` times, or on stop.
    void WaitForRelease(uint64_t releases);
    void SleepUntilStopped();

    DevServerConfig _config;
    RequestLog _log;
    FailurePlan _failures;
    std::unique_ptr<httplib::SSLServer> _server;
    std::thread _thread;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stopping{false};
    int _port = 0;
    std::mutex _sleepMutex;
    std::condition_variable _sleepWake;
    uint64_t _releases = 0;  // guarded by _sleepMutex
};

}  // namespace gmdev
