// gm-devserver: a stand-in game-management service on 127.0.0.1 for development and tests.

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/gm-devserver/dev_server.h"

namespace {

constexpr const char* kUsage = R"(usage: gm-devserver [options]

  --port N                 port on 127.0.0.1 (default 0: pick a free one and print it)
  --cert FILE --key FILE   server certificate and key (default build/certs/server.pem, .key;
                           scripts/make-certs.sh makes them)
  --db FILE                the service's SQLite file (default build/gm-devserver.db)
  --ready-file FILE        write the port there once listening
  --game-id N              the expected game id (or GM_GAME_ID)
  --secret-file FILE       file holding the expected secret key (or GM_SECRET_KEY, GM_SECRET_FILE)
  --game-settings FILE     JSON object sent as "gameSettings" (default: built in)
  --settings FILE          JSON object sent as "settings" (default: built in)
  --quality-setting N      send "qualitySetting" N in the handshake answer
  --ab-test-id N           A/B test id of new players (default 1)
  --ab-groups N            number of A/B groups (default 2)
  --allow-origin ORIGIN    the one web origin whose pages may call the client paths (CORS,
                           preflight answered), e.g. http://127.0.0.1:8080 (or GM_ALLOW_ORIGIN);
                           default: none
  --fail PATH:MODE[=V][:COUNT]
                           misbehave for the next COUNT requests of PATH ("*" for all, COUNT 0
                           until cleared); modes: delay=MS status=CODE malformed empty code=N drop
                           silent (reads the request, answers nothing), hold (the answer waits
                           until released)

Control while running: POST /control/fail (form: path, mode, value, count), POST /control/clear
(also releases held answers), POST /control/release.
Status page: GET /; recorded requests as JSON: GET /requests.json?limit=N; the session entries
accepted, once per key (with how often each came again): GET /sessions.json.
)";

// Binary mode keeps the bytes as they are. An empty file counts as read and gives an empty text.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Text files usually end in a line break, which would otherwise become part of the key: "abc\r\n"
// gives "abc". Trailing blanks stay.
std::string TrimLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Takes the text only if all of it is a number that fits T. out may already be changed when
// trailing characters make it fail, so callers must stop on false.
template <typename T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns the exit status, so main can report and leave with one "return Fail(...)".
int Fail(const std::string& message) {
    std::cerr << "gm-devserver: " << message << "\n";
    return 2;
}

// Writes beside the target and then renames, so a script waiting for the file does not find it
// there but still empty.
bool WriteReadyFile(const std::string& path, int port) {
    std::string temp = path + ".tmp";
    {
        // The inner block closes the stream, and so flushes the port, before the rename.
        std::ofstream out(temp, std::ios::trunc);
        if (!out) return false;
        out << port << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    gmdev::DevServerConfig config;
    config.certFile = "build/certs/server.pem";
    config.keyFile = "build/certs/server.key";
    config.dbPath = "build/gm-devserver.db";
    std::string readyFile;
    std::string secretFile;

    if (const char* env = std::getenv("GM_GAME_ID"); env && !ParseNumber(std::string_view(env), config.gameId))
        return Fail("GM_GAME_ID is not a whole number");
    if (const char* env = std::getenv("GM_SECRET_FILE")) secretFile = env;
    if (const char* env = std::getenv("GM_ALLOW_ORIGIN")) config.allowedOrigin = env;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--port") {
            if (!value(text) || !ParseNumber(std::string_view(text), config.port) || config.port < 0 ||
                config.port > 65535)
                return Fail("--port needs a port number");
        } else if (arg == "--cert") {
            if (!value(config.certFile)) return Fail("--cert needs a file");
        } else if (arg == "--key") {
            if (!value(config.keyFile)) return Fail("--key needs a file");
        } else if (arg == "--db") {
            if (!value(config.dbPath)) return Fail("--db needs a file");
        } else if (arg == "--ready-file") {
            if (!value(readyFile)) return Fail("--ready-file needs a file");
        } else if (arg == "--game-id") {
            if (!value(text) || !ParseNumber(std::string_view(text), config.gameId))
                return Fail("--game-id needs a number");
        } else if (arg == "--secret-file") {
            if (!value(secretFile)) return Fail("--secret-file needs a file");
        } else if (arg == "--game-settings" || arg == "--settings") {
            std::string path;
            if (!value(path)) return Fail(arg + " needs a file");
            std::string& target = arg == "--settings" ? config.remoteSettingsJson : config.gameSettingsJson;
            if (!ReadFile(path, target)) return Fail("cannot read " + path);
        } else if (arg == "--quality-setting") {
            int quality = 0;
            if (!value(text) || !ParseNumber(std::string_view(text), quality))
                return Fail("--quality-setting needs a number");
            config.qualitySetting = quality;
        } else if (arg == "--ab-test-id") {
            if (!value(text) || !ParseNumber(std::string_view(text), config.abTestId))
                return Fail("--ab-test-id needs a number");
        } else if (arg == "--ab-groups") {
            if (!value(text) || !ParseNumber(std::string_view(text), config.abTestGroups) || config.abTestGroups < 1)
                return Fail("--ab-groups needs a number of at least 1");
        } else if (arg == "--allow-origin") {
            if (!value(config.allowedOrigin) || config.allowedOrigin.empty() || config.allowedOrigin == "*" ||
                config.allowedOrigin.find("://") == std::string::npos)
                return Fail("--allow-origin needs one origin such as http://127.0.0.1:8080");
        } else if (arg == "--fail") {
            if (!value(text)) return Fail("--fail needs a rule");
            std::string error;
            auto rule = gmdev::ParseFailureRule(text, &error);
            if (!rule) return Fail(error);
            bool known = rule->path == "*";
            for (const std::string& path : gmdev::DevServer::ClientPaths()) known = known || path == rule->path;
            if (!known) return Fail("unknown client path in --fail: " + rule->path);
            config.failures.push_back(*rule);
        } else if (arg == "--secret" || arg.rfind("--secret=", 0) == 0) {
            return Fail("the secret key is not taken from the command line; use GM_SECRET_KEY or --secret-file");
        } else {
            return Fail("unknown option " + arg + " (see --help)");
        }
    }

    if (const char* env = std::getenv("GM_SECRET_KEY"); env && *env) {
        config.secretKey = env;
    } else if (!secretFile.empty()) {
        if (!ReadFile(secretFile, config.secretKey)) return Fail("cannot read the secret file " + secretFile);
        config.secretKey = TrimLineEnd(config.secretKey);
    }

    if (auto parent = std::filesystem::path(config.dbPath).parent_path(); !parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
    }

    // Signals are taken by this thread alone, so block them before the server starts its threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    gmdev::DevServer server(config);
    std::string error;
    if (!server.Start(&error)) return Fail(error);
    std::cout << "gm-devserver: listening on " << server.BaseUrl() << "\n" << std::flush;
    if (!readyFile.empty() && !WriteReadyFile(readyFile, server.Port())) {
        server.Stop();
        return Fail("cannot write " + readyFile);
    }

    int received = 0;
    sigwait(&signals, &received);
    std::cout << "gm-devserver: stopping\n" << std::flush;
    server.Stop();
    return 0;
}
