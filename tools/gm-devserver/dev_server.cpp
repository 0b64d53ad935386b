#include "tools/gm-devserver/dev_server.h"

#include <algorithm>

#include <httplib.h>
#include <openssl/crypto.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>

namespace gmdev {

namespace {
using json = nlohmann::json;

// The answer codes of this service in "ServerReturnCode".
enum ReturnCode {
    // These numbers travel in the answer body, apart from the HTTP status. An unknown player and
    // an unknown path both answer 404, and only the code, 4 or 5, tells them apart.
    kOk = 0,
    kBadEnvelope = 1,
    kNotAllowed = 2,
    // Also sent with status 500 when initialize gets no player from the log.
    kBadFields = 3,
    kUnknownPlayer = 4,
    kUnknownPath = 5,
};

constexpr const char* kSecretField = "secretKey";
// Compared as a prefix, so a content type with a charset parameter after it is accepted too.
constexpr const char* kFormType = "application/x-www-form-urlencoded";

// Wall clock time, which can jump when the system clock is set. It is used for timestamps, not for
// measuring waits.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The whole text must be one number: from_chars takes no leading space or plus sign, and the check
// on end refuses "12a". On overflow or when there are no digits, out keeps its old value, but for
// "12a" it already holds 12 although the result is false.
bool ParseInt64(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool IsInt(const std::string& text) {
    int64_t ignored = 0;
    return ParseInt64(text, ignored);
}

// Takes an optional minus, digits and at most one point, without any range limit. "-3", ".5" and
// "1." pass; "+1", "1e5" and "1.2.3" do not.
bool IsDecimal(const std::string& text) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    // Without this, "", "-" and "." style texts that hold no digit would pass the loop.
    return digits;
}

// The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
// sides. Its running time does not depend on where the bytes differ.
bool SecretMatches(const std::string& sent, const std::string& expected) {
    return sent.size() == expected.size() && CRYPTO_memcmp(sent.data(), expected.data(), sent.size()) == 0;
}

// Error messages echo form values, which may hold bytes that are not UTF-8. The default handler
// would throw on them; this one writes the replacement character instead.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// What each path must carry after the envelope, in order. A name ending in '?' may be left out.
enum class FieldKind { Text, Int, Decimal, Json };
struct ExpectedField {
    const char* name;
    FieldKind kind;
    // An optional field may be absent, but when sent it must still stand at its place in the
    // order.
    bool optional = false;
};

// Returns null for a path that is not in the table. Respond(), HandleClient() and HandleControl()
// all use that as the test for a client path.
const std::vector<ExpectedField>* FieldsOf(const std::string& path) {
    // Built once, on the first call, and then only read, so handler threads can share it and the
    // returned pointer stays valid. The names must match ClientPaths(): a path listed only here
    // would be answered, but without the CORS header.
    static const std::vector<std::pair<std::string, std::vector<ExpectedField>>> table = {
        {"initialize",
         {{"platform", FieldKind::Int},
          {"environment", FieldKind::Int},
          {"deviceId", FieldKind::Text},
          {"userAge", FieldKind::Int},
          {"lang", FieldKind::Text},
          {"deviceModel", FieldKind::Text},
          {"deviceOs", FieldKind::Text},
          {"clientVersion", FieldKind::Decimal},
          {"advertiserId", FieldKind::Text, true},
          {"refSource", FieldKind::Text},
          {"adjustId", FieldKind::Text}}},
        {"updateSession",
         {{"playerId", FieldKind::Int},
          {"duration", FieldKind::Int},
          {"rewardedWatched", FieldKind::Int},
          {"interstitialWatched", FieldKind::Int},
          {"bannerWatched", FieldKind::Int}}},
        {"updateSessionData", {{"playerId", FieldKind::Int}, {"sessionData", FieldKind::Json}}},
        {"updateSessionDataSuccess", {{"keys", FieldKind::Text}}},
        {"updatePlayerPushAttributes", {{"playerId", FieldKind::Int}, {"pushToken", FieldKind::Text}}},
        {"updatePlayerAbTestAttributes",
         {{"playerId", FieldKind::Int}, {"abTestId", FieldKind::Int}, {"abTestGroup", FieldKind::Int}}},
        {"updatePlayerAdvertiserId", {{"playerId", FieldKind::Int}, {"advertiserId", FieldKind::Text}}},
        {"updatePlayerProgress", {{"playerId", FieldKind::Int}, {"progress", FieldKind::Json}}},
        {"performance",
         {{"deviceModel", FieldKind::Text},
          {"deviceOs", FieldKind::Text},
          {"qualitySetting", FieldKind::Int},
          {"initialFps", FieldKind::Int},
          {"finalFps", FieldKind::Int}}},
    };
    for (const auto& [name, fields] : table)
        if (name == path) return &fields;
    return nullptr;
}

// Checks names, order and forms of the fields after the envelope; empty when they are right.
std::string CheckFields(const std::vector<ExpectedField>& expected, const FormFields& fields, size_t first) {
    // Walks the expected list and the sent fields side by side. at moves only on a match: if
    // advertiserId is left out of initialize, its entry is passed over while at still points to
    // refSource, which then matches the next entry.
    size_t at = first;
    for (const ExpectedField& field : expected) {
        if (at < fields.size() && fields[at].first == field.name) {
            const std::string& value = fields[at].second;
            bool ok = true;
            switch (field.kind) {
                case FieldKind::Text: break;
                case FieldKind::Int: ok = IsInt(value); break;
                case FieldKind::Decimal: ok = IsDecimal(value); break;
                // With exceptions turned off, a parse error comes back as a discarded value. Any
                // valid JSON passes, even a bare number; Respond() checks the shape where it
                // matters.
                case FieldKind::Json: ok = !json::parse(value, nullptr, false).is_discarded(); break;
            }
            if (!ok) return std::string("field \"") + field.name + "\" has the wrong form: " + value;
            ++at;
        } else if (!field.optional) {
            std::string found = at < fields.size() ? "\"" + fields[at].first + "\"" : "the end of the form";
            return std::string("expected field \"") + field.name + "\", found " + found;
        }
    }
    // Whatever is left after the last expected field is an error, which includes a repeat of an
    // earlier field.
    if (at < fields.size()) return "unexpected field \"" + fields[at].first + "\"";
    return {};
}

// Formats UTC with milliseconds: 1500 becomes "1970-01-01 00:00:01.500".
std::string FormatTime(int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    // gmtime_r writes to the local struct. Plain gmtime shares one buffer, which handlers on
    // different threads would overwrite.
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &utc);
    char withMs[40];
    std::snprintf(withMs, sizeof(withMs), "%s.%03d", buffer, static_cast<int>(ms % 1000));
    return withMs;
}
}  // namespace

// What Respond() hands to HandleClient(). The body goes to the client, while the outcome goes only
// into the log. Answers are built from brace lists by position, so reordering these fields changes
// the meaning of every such list.
struct DevServer::Answer {
    int status = 200;
    json body;
    std::string outcome = "ok";
    std::vector<SessionEntryRecord> sessionEntries;  // kept when the answer is a 200
};

// Empty settings are replaced by the defaults, so Start() and initialize always have some text to
// work with. Failure rules are added in the order of the config.
DevServer::DevServer(DevServerConfig config) : _config(std::move(config)) {
    if (_config.gameSettingsJson.empty()) _config.gameSettingsJson = DefaultGameSettingsJson();
    if (_config.remoteSettingsJson.empty()) _config.remoteSettingsJson = DefaultRemoteSettingsJson();
    for (const FailureRule& rule : _config.failures) _failures.Add(rule);
}

// Destroying a std::thread that is still joinable ends the process, so the server thread has to be
// joined first.
DevServer::~DevServer() { Stop(); }

std::string DevServer::DefaultGameSettingsJson() {
    // "appStoreId" is left out so that the client keeps its own store id.
    json settings = {
        {"adjustFirstOpenEvent", ""},
        {"adjustFirstLevelCompletedEvent", ""},
        {"adjustInterstitialAttemptEvent", ""},
        {"adjustInterstitialShowEvent", ""},
        {"adjustRewardedShowEvent", ""},
        {"adjustPaymentInitEvent", ""},
        {"adjustGiftEvent", ""},
        {"minClientVersion", 0},
        {"trackProgress", true},
        {"pushEnabled", false},
        {"liveTuneEnabled", true},
        {"subscriptionEnabled", false},
        {"leaderboardEnabled", true},
        {"legacyMarketingEnabled", false},
    };
    return Dump(settings);
}

std::string DevServer::DefaultRemoteSettingsJson() {
    json settings = {
        {"idfaAuthenticationOnInitialize", true},
        {"idfaAuthorizationInterval", 3},
        {"idfaAuthorizationInitialThreshold", 1},
        {"idfaAuthorizationEnabled", true},
        {"idfaAuthorizationWithCustomUi", false},
        {"idfaAuthorizationHeader",
         "<b><color=#02CE55>Allow now</color></b>, so you will not be distracted by random ads later!"},
        {"idfaAuthorizationDesc", "97% of users want to see tailored ads."},
    };
    return Dump(settings);
}

const std::vector<std::string>& DevServer::ClientPaths() {
    static const std::vector<std::string> paths = {"initialize",
                                                   "updateSession",
                                                   "updateSessionData",
                                                   "updateSessionDataSuccess",
                                                   "updatePlayerPushAttributes",
                                                   "updatePlayerAbTestAttributes",
                                                   "updatePlayerAdvertiserId",
                                                   "updatePlayerProgress",
                                                   "performance"};
    return paths;
}

// Uses the port that Start() has bound. With a configured port of 0 the number is known only after
// Start() has succeeded.
std::string DevServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(_port); }

// Returns true once the server loop is running, and also, without changing anything, when the
// service is running already. On failure it returns false and writes the reason to error if that
// is not null.
bool DevServer::Start(std::string* error) {
    // Undoes a half-finished start, so the log is closed and the server with its handlers is gone
    // before the caller sees false.
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        _log.Close();
        _server.reset();
        return false;
    };
    if (_running) return true;
    if (_config.gameId == 0) return fail("no game id given (--game-id or GM_GAME_ID)");
    if (_config.secretKey.empty()) return fail("no secret key given (GM_SECRET_KEY or --secret-file)");
    for (const std::string* text : {&_config.gameSettingsJson, &_config.remoteSettingsJson}) {
        // Unreadable text parses to a discarded value, which is not an object either, so this one
        // test refuses both broken JSON and valid JSON such as a list.
        if (!json::parse(*text, nullptr, false).is_object()) return fail("settings are not a JSON object: " + *text);
    }
    if (_config.dbPath.empty()) return fail("no database file given (--db)");
    std::string dbError;
    if (!_log.Open(_config.dbPath, &dbError)) return fail("database: " + dbError);

    _server = std::make_unique<httplib::SSLServer>(_config.certFile.c_str(), _config.keyFile.c_str());
    if (!_server->is_valid())
        return fail("cannot load the certificate " + _config.certFile + " and key " + _config.keyFile);
    // One request per connection: a connection kept open would hold up Stop() until it times out.
    _server->set_keep_alive_max_count(1);
    // 4 MiB, or 4194304 bytes. readBody below collects a whole body in memory, so this also bounds
    // what one request can take.
    _server->set_payload_max_length(4 * 1024 * 1024);

    // Cross-origin calls from the one allowed web origin, to the client paths only: the answer
    // says so, and a preflight of such a call is answered. Anything else gets no CORS header,
    // so a browser refuses it.
    auto corsAllowed = [this](const httplib::Request& req) {
        // An empty allowedOrigin turns cross-origin access off. Without the first test, a request
        // that has no Origin header would give an empty string and match the empty setting.
        if (_config.allowedOrigin.empty() || req.get_header_value("Origin") != _config.allowedOrigin) return false;
        // Drops the leading slash to compare with the bare names: "/initialize" becomes
        // "initialize", while "/control/fail" becomes "control/fail", which is in no list and so
        // gets no CORS header.
        const std::string path = req.path.size() > 1 ? req.path.substr(1) : std::string();
        const auto& paths = ClientPaths();
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    };
    // Runs after a handler and before the answer is written, so rejections carry the headers as
    // well and a page can read the error. Vary is set even without a match, because a cache must
    // not reuse an answer made for another origin.
    _server->set_post_routing_handler([this, corsAllowed](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Vary", "Origin");
        if (corsAllowed(req)) res.set_header("Access-Control-Allow-Origin", _config.allowedOrigin);
    });
    _server->Options(R"(/(\w+))", [corsAllowed](const httplib::Request& req, httplib::Response& res) {
        // Client paths are served by POST only, so a preflight that asks for any other method is
        // refused. The allowed origin itself is added by the post-routing handler above.
        if (!corsAllowed(req) || req.get_header_value("Access-Control-Request-Method") != "POST") {
            res.status = 403;
            return;
        }
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "POST");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        // In seconds: a browser may reuse this preflight answer for ten minutes.
        res.set_header("Access-Control-Max-Age", "600");
    });
    _server->Get("/", [this](const httplib::Request&, httplib::Response& res) { HandleStatusPage(res); });
    _server->Get("/requests.json",
                 [this](const httplib::Request& req, httplib::Response& res) { HandleRequestsJson(req, res); });
    _server->Get("/sessions.json", [this](const httplib::Request&, httplib::Response& res) {
        // Created as an array, so an empty log gives [] and not null.
        json out = json::array();
        for (const SessionEntryRecord& e : _log.SessionEntries())
            out.push_back({{"playerId", e.playerId},
                           {"key", e.key},
                           {"duration", e.duration},
                           {"impressions", e.impressions},
                           {"receivedAtMs", e.receivedAtMs},
                           {"copies", e.copies},
                           {"conflicts", e.conflicts}});
        res.set_content(Dump(out), "application/json");
    });
    // Bodies are read through a content reader: the plain handler refuses forms above 8 KB,
    // and session data and progress reports can be larger.
    auto readBody = [](const httplib::ContentReader& reader) {
        std::string body;
        // The reader calls back once per piece of the body, and true asks for the next one. The
        // body is complete only when the reader has returned.
        reader([&](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        return body;
    };
    _server->Post(R"(/control/(\w+))", [this, readBody](const httplib::Request& req, httplib::Response& res,
                                                        const httplib::ContentReader& reader) {
        HandleControl(req.matches[1].str(), readBody(reader), res);
    });
    // \w does not match a slash, so "/control/fail" cannot land here. A post to "/control" alone
    // does, and is handled as a client path that FieldsOf() does not know.
    _server->Post(R"(/(\w+))", [this, readBody](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& reader) {
        HandleClient(req.matches[1].str(), req, readBody(reader), res);
    });

    if (_config.port == 0) {
        // With port 0 the system picks a free port, and the call returns its number or a negative
        // value on failure.
        _port = _server->bind_to_any_port("127.0.0.1");
        if (_port <= 0) return fail("cannot listen on 127.0.0.1");
    } else {
        if (!_server->bind_to_port("127.0.0.1", _config.port))
            return fail("cannot listen on 127.0.0.1:" + std::to_string(_config.port));
        _port = _config.port;
    }
    // A previous Stop() leaves this set. Unless it is cleared before requests arrive, each delay
    // and hold after a restart would end at once.
    _stopping = false;
    _running = true;
    // Binding was done above on the caller's thread, so a port already in use is reported through
    // error. Only the accept loop runs on the new thread.
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // stop() only takes effect once the server loop runs, so wait for it before returning.
    while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The order matters: wake the waiting handlers, stop the loop, join its thread, and only then free
// the server and close the log that handlers use. Does nothing when the service is not running.
void DevServer::Stop() {
    if (!_running) return;
    {
        std::lock_guard lock(_sleepMutex);
        // Set under the mutex so that a handler which has just tested the flag, but is not yet
        // asleep, cannot miss the wake-up that follows.
        _stopping = true;
    }
    // Has to come before the join. A handler in SleepUntilStopped() would otherwise never finish,
    // and the server loop waits for its handlers.
    _sleepWake.notify_all();
    _server->stop();
    if (_thread.joinable()) _thread.join();
    _server.reset();
    _log.Close();
    _running = false;
}

// Counts up instead of setting a flag, so a release frees the answers held at this moment and
// leaves later ones to wait for the next.
void DevServer::ReleaseHeld() {
    {
        std::lock_guard lock(_sleepMutex);
        ++_releases;
    }
    _sleepWake.notify_all();
}

uint64_t DevServer::Releases() {
    std::lock_guard lock(_sleepMutex);
    return _releases;
}

// Takes the count read earlier through Releases(). If that was 3 and a release has made it 4
// before the wait begins, the condition is already true and the call returns at once.
void DevServer::WaitForRelease(uint64_t releases) {
    std::unique_lock lock(_sleepMutex);
    _sleepWake.wait(lock, [&] { return _stopping.load() || _releases != releases; });
}

// Stop() cuts the delay short. A release wakes this wait too, but the condition looks only at
// _stopping, so the rest of the delay still runs.
void DevServer::Sleep(int milliseconds) {
    std::unique_lock lock(_sleepMutex);
    _sleepWake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return _stopping.load(); });
}

void DevServer::SleepUntilStopped() {
    std::unique_lock lock(_sleepMutex);
    _sleepWake.wait(lock, [this] { return _stopping.load(); });
}

// Works out the true answer first, then lets a planned failure change it, stores session entries,
// logs the request and last of all waits and sends. Log entries therefore exist before the client
// has its answer.
void DevServer::HandleClient(const std::string& path, const httplib::Request& req, const std::string& body,
                             httplib::Response& res) {
    RecordedRequest record;
    record.receivedAtMs = NowMs();
    record.path = path;
    for (const auto& [name, value] : req.headers) {
        // The HTTP library adds these four entries to the headers itself; the client did not send
        // them.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        std::string lower = name;
        // Header names ignore case, so they are logged in lower case. The cast is needed because
        // tolower is undefined for negative char values.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        record.headers.emplace_back(std::move(lower), value);
    }

    Answer answer;
    // Parsed even if the content type is refused below, because the logged copy needs the fields
    // to mask the secret.
    auto parsed = ParseForm(body);
    std::string contentType = req.get_header_value("Content-Type");
    if (contentType.rfind(kFormType, 0) != 0) {
        answer = {400,
                  {{"ServerReturnCode", kBadEnvelope}, {"message", "a form is expected"}},
                  "rejected: content type " + contentType};
    } else if (!parsed) {
        answer = {400, {{"ServerReturnCode", kBadEnvelope}, {"message", "malformed form"}}, "rejected: malformed form"};
    } else {
        answer = Respond(path, *parsed);
    }

    // The secret is checked above and never kept.
    if (parsed) {
        record.fields = *parsed;
        for (auto& [name, value] : record.fields) {
            // Runs over the whole copy, so a repeated secret field is masked as well. The original
            // in parsed keeps the sent value, which is needed just below.
            if (name == kSecretField) value = SecretMatches(value, _config.secretKey) ? "(valid)" : "(invalid)";
        }
        const std::string* secret = FindField(*parsed, kSecretField);
        bool valid = secret && SecretMatches(*secret, _config.secretKey);
        record.rawBody = RedactFormField(body, kSecretField, valid ? "(valid)" : "(invalid)");
    } else {
        // Without parsed fields there is no value to compare, so the mask does not say whether the
        // secret was right.
        record.rawBody = RedactFormField(body, kSecretField, "(hidden)");
    }

    bool isClientPath = FieldsOf(path) != nullptr;
    // Posts to other paths take no planned failure, so they cannot use up a rule for "*". A
    // rejected post to a client path does take one.
    PlannedFailure failure = isClientPath ? _failures.Take(path) : PlannedFailure{};
    std::string bodyText = Dump(answer.body);
    bool drop = false;
    bool silent = false;
    if (failure.answer) {
        const FailureRule& rule = *failure.answer;
        switch (rule.mode) {
            // Only the status changes and the normal body still goes out. With a status other than
            // 200 the session entries below are not stored.
            case FailureMode::Status: answer.status = rule.value; break;
            case FailureMode::Malformed:
                answer.status = 200;
                // Cut off right after a key. The success status and code 0 at the front make the
                // client get as far as parsing the rest.
                bodyText = "{\"ServerReturnCode\":0,\"playerId\":";
                break;
            case FailureMode::Empty:
                answer.status = 200;
                bodyText.clear();
                break;
            case FailureMode::ReturnCode:
                // The HTTP status stays as it was, so session entries sent with an accepted
                // request are still stored although the client reads an error code.
                answer.body["ServerReturnCode"] = rule.value;
                bodyText = Dump(answer.body);
                break;
            case FailureMode::Drop: drop = true; break;
            case FailureMode::Delay:
            case FailureMode::Hold: break;  // timing only, taken apart by the plan
            case FailureMode::Silent: silent = true; break;
        }
    }
    // A session entry counts once per key, however often it is sent: an answer that got lost
    // (dropped, or the client gone) brings the same entry again. An answer with a failure status
    // took nothing.
    if (!answer.sessionEntries.empty() && answer.status == 200) {
        // The counts go into the outcome, for example "ok: 3 entries, 2 already received".
        const RequestLog::SessionCounts counts = _log.AddSessionEntries(answer.sessionEntries);
        if (counts.repeated > 0) answer.outcome += ", " + std::to_string(counts.repeated) + " already received";
        if (counts.conflicting > 0)
            answer.outcome += ", " + std::to_string(counts.conflicting) + " under a key already used by another entry";
    }
    std::string injected = failure.Describe();
    // Status 0 in the log means that the client got no complete answer.
    record.status = drop || silent ? 0 : answer.status;
    record.outcome = injected.empty() ? answer.outcome : answer.outcome + " [injected: " + injected + "]";
    // Counted before the request shows as received, so a release that follows its arrival
    // always lets it go.
    const uint64_t releases = failure.hold ? Releases() : 0;
    // Logged before any waiting, so a delayed, held or silent request is already listed while its
    // client still waits.
    _log.Add(record);

    if (failure.delayMs > 0) Sleep(failure.delayMs);
    // The delay runs first. A release that comes during it has changed the count since it was read
    // above, so the hold then ends immediately.
    if (failure.hold) WaitForRelease(releases);
    if (silent) {
        // A peer that took the connection and went quiet: not a byte until the service stops.
        SleepUntilStopped();
        // Reached only once Stop() has begun.
        res.status = 503;
        return;
    }
    if (drop) {
        // The status line and headers go out, then the connection closes before the body.
        res.status = 200;
        size_t length = bodyText.size() + 1;
        // The announced length is one byte more than the body, and the provider gives up at its
        // first call, so the client sees the connection end too early.
        res.set_content_provider(length, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    res.status = answer.status;
    res.set_content(bodyText, "application/json");
}

// The checks run in order and the first that fails decides the answer; the path comes first, so an
// unknown one gives 404 whatever the form holds. Changes to players are made here, before a
// planned failure is applied: an injected error status on updatePlayerAbTestAttributes does not
// undo SetAbTest(), whereas session entries are stored later and only with a 200.
DevServer::Answer DevServer::Respond(const std::string& path, const FormFields& fields) {
    const std::vector<ExpectedField>* expected = FieldsOf(path);
    if (!expected)
        return {404, {{"ServerReturnCode", kUnknownPath}, {"message", "unknown path"}}, "rejected: unknown path"};

    // The envelope: clientApiVersion, secretKey, gameId, first and in this order.
    static const char* const kEnvelope[] = {"clientApiVersion", kSecretField, "gameId"};
    for (size_t i = 0; i < 3; ++i) {
        // The size test comes first so that a short form is reported and not read past its end.
        // After the loop, fields 0 to 2 are known to exist.
        if (fields.size() <= i || fields[i].first != kEnvelope[i]) {
            std::string message = std::string("envelope field \"") + kEnvelope[i] + "\" missing or out of order";
            return {400, {{"ServerReturnCode", kBadEnvelope}, {"message", message}}, "rejected: " + message};
        }
    }
    // Compared as text, so "1" and "1.0" are different versions.
    if (fields[0].second != _config.apiVersion) {
        std::string message = "unsupported clientApiVersion " + fields[0].second;
        return {400, {{"ServerReturnCode", kBadEnvelope}, {"message", message}}, "rejected: " + message};
    }
    if (!SecretMatches(fields[1].second, _config.secretKey)) {
        return {403, {{"ServerReturnCode", kNotAllowed}, {"message", "wrong secret key"}}, "rejected: wrong secretKey"};
    }
    int64_t gameId = 0;
    // Compared as a number, so leading zeros in the sent id make no difference.
    if (!ParseInt64(fields[2].second, gameId) || gameId != _config.gameId) {
        std::string message = "unknown gameId " + fields[2].second;
        return {403, {{"ServerReturnCode", kNotAllowed}, {"message", message}}, "rejected: " + message};
    }
    // Starts at 3 to skip the envelope fields checked above.
    std::string problem = CheckFields(*expected, fields, 3);
    if (!problem.empty())
        return {400, {{"ServerReturnCode", kBadFields}, {"message", problem}}, "rejected: " + problem};

    auto field = [&](const char* name) -> const std::string& {
        // The lambda returns a reference, so its fallback must outlive the call.
        static const std::string none;
        const std::string* value = FindField(fields, name);
        return value ? *value : none;
    };
    // Set here for each path that carries a playerId. The branches below that use player without a
    // test rely on FieldsOf() making that field mandatory for them.
    std::optional<PlayerRecord> player;
    if (const std::string* id = FindField(fields, "playerId")) {
        int64_t playerId = 0;
        // The result can be ignored because CheckFields() has already accepted the field as an
        // integer.
        ParseInt64(*id, playerId);
        player = _log.FindPlayer(playerId);
        if (!player) {
            return {404,
                    {{"ServerReturnCode", kUnknownPlayer}, {"message", "unknown playerId " + *id}},
                    "rejected: unknown playerId " + *id};
        }
    }

    json ok = {{"ServerReturnCode", kOk}};
    if (path == "initialize") {
        // initialize carries no playerId, so this is where its player comes from. An empty result
        // is answered as a database error.
        player = _log.PlayerForDevice(field("deviceId"), _config.abTestId, _config.abTestGroups);
        if (!player) return {500, {{"ServerReturnCode", kBadFields}, {"message", "database error"}}, "database error"};
        ok["playerId"] = player->playerId;
        ok["abTestId"] = player->abTestId;
        ok["abTestGroup"] = player->abTestGroup;
        // Both settings go out as strings that contain JSON, so the client has to parse them a
        // second time.
        ok["gameSettings"] = _config.gameSettingsJson;
        ok["settings"] = _config.remoteSettingsJson;
        ok["serverTime"] = NowMs();
        // When no value is configured, the key is left out altogether and not sent as null.
        if (_config.qualitySetting) ok["qualitySetting"] = *_config.qualitySetting;
        return {200, ok, "ok: player " + std::to_string(player->playerId)};
    }
    if (path == "updateSessionData") {
        json data = json::parse(field("sessionData"), nullptr, false);
        json keys = json::array();
        // The order of the tests matters: looking up a key with [] throws on a value such as a
        // list, and on an object it would insert the missing key.
        if (!data.is_object() || !data.contains("impressionDataList") || !data["impressionDataList"].is_array()) {
            return {400,
                    {{"ServerReturnCode", kBadFields}, {"message", "sessionData has no impressionDataList"}},
                    "rejected: sessionData has no impressionDataList"};
        }
        std::vector<SessionEntryRecord> entries;
        for (const json& entry : data["impressionDataList"]) {
            // An entry without a string "k" is skipped: it is neither stored nor listed in the
            // answer, and the other entries still count.
            if (!entry.is_object() || !entry.contains("k") || !entry["k"].is_string()) continue;
            // A key is listed each time it appears, including one that was already received in an
            // earlier request.
            keys.push_back(entry["k"]);
            SessionEntryRecord kept;
            kept.playerId = player->playerId;
            kept.key = entry["k"].get<std::string>();
            // Missing or ill-typed details do not reject the entry. A duration of 2.5 is not an
            // integer and becomes 0.
            kept.duration = entry.contains("d") && entry["d"].is_number_integer() ? entry["d"].get<int64_t>() : 0;
            kept.impressions = entry.contains("i") && entry["i"].is_string() ? entry["i"].get<std::string>() : "";
            kept.receivedAtMs = NowMs();
            entries.push_back(std::move(kept));
        }
        ok["Keys"] = keys;
        // The entries are handed back and not stored here, because only HandleClient() knows
        // whether the answer still goes out with a 200.
        return {200, ok, "ok: " + std::to_string(keys.size()) + " entries", std::move(entries)};
    }
    if (path == "updatePlayerProgress") {
        // CheckFields() only made sure that this is JSON; an object or a number gets that far and
        // is refused here.
        if (!json::parse(field("progress"), nullptr, false).is_array()) {
            return {400,
                    {{"ServerReturnCode", kBadFields}, {"message", "progress is not a JSON array"}},
                    "rejected: progress is not a JSON array"};
        }
    }
    if (path == "updatePlayerAbTestAttributes") {
        int64_t id = 0, group = 0;
        ParseInt64(field("abTestId"), id);
        ParseInt64(field("abTestGroup"), group);
        _log.SetAbTest(player->playerId, static_cast<int>(id), static_cast<int>(group));
    }
    // The remaining paths have no effect beyond their entry in the request log.
    return {200, ok, "ok"};
}

// Builds the whole page in memory from the log and the current rules. Text that came from a client
// goes through HtmlEscape(), since a "<" in a field would otherwise be read as markup.
void DevServer::HandleStatusPage(httplib::Response& res) {
    std::vector<RecordedRequest> requests = _log.Recent(200);
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>gm-devserver</title>"
         << "<style>body{font-family:sans-serif;margin:1em}table{border-collapse:collapse}"
         << "td,th{border:1px solid #ccc;padding:2px 6px;vertical-align:top;text-align:left}"
         << "code{white-space:pre-wrap;word-break:break-all}</style></head><body>\n"
         << "<h1>gm-devserver</h1>\n<p>Game id " << _config.gameId << ", API version " << HtmlEscape(_config.apiVersion)
         << ", " << _log.Count() << " requests received.</p>\n";
    html << "<h2>Failure rules</h2>\n<ul>";
    auto rules = _failures.Rules();
    if (rules.empty()) html << "<li>none</li>";
    for (const FailureRule& rule : rules) html << "<li>" << HtmlEscape(DescribeFailureRule(rule)) << "</li>";
    html << "</ul>\n<h2>Requests (newest first)</h2>\n<table><tr><th>#</th><th>time (UTC)</th><th>path</th>"
         << "<th>fields</th><th>status</th><th>outcome</th></tr>\n";
    for (const RecordedRequest& r : requests) {
        html << "<tr><td>" << r.id << "</td><td>" << FormatTime(r.receivedAtMs) << "</td><td>" << HtmlEscape(r.path)
             << "</td><td><code>";
        for (size_t i = 0; i < r.fields.size(); ++i) {
            // A plain line break is enough between fields because the page's style keeps white
            // space inside code elements.
            if (i) html << "\n";
            html << HtmlEscape(r.fields[i].first) << " = " << HtmlEscape(r.fields[i].second);
        }
        html << "</code></td><td>" << r.status << "</td><td>" << HtmlEscape(r.outcome) << "</td></tr>\n";
    }
    html << "</table>\n";
    // Lists at most 100 entries, while the number in the heading below comes from
    // SessionEntryCount().
    std::vector<SessionEntryRecord> entries = _log.SessionEntries(100);
    html << "<h2>Session entries (" << _log.SessionEntryCount() << ", newest last)</h2>\n"
         << "<table><tr><th>player</th><th>key</th><th>duration</th><th>impressions</th><th>received (UTC)</th>"
         << "<th>copies</th><th>conflicts</th></tr>\n";
    for (const SessionEntryRecord& e : entries)
        html << "<tr><td>" << e.playerId << "</td><td>" << HtmlEscape(e.key) << "</td><td>" << e.duration
             << "</td><td><code>" << HtmlEscape(e.impressions) << "</code></td><td>" << FormatTime(e.receivedAtMs)
             << "</td><td>" << e.copies << "</td><td>" << e.conflicts << "</td></tr>\n";
    html << "</table>\n</body></html>\n";
    res.set_content(html.str(), "text/html; charset=utf-8");
}

void DevServer::HandleRequestsJson(const httplib::Request& req, httplib::Response& res) {
    int64_t limit = 0;
    // Without this parameter, or when its text does not start with a number, Recent() is called
    // with 0.
    if (req.has_param("limit")) ParseInt64(req.get_param_value("limit"), limit);
    json out = json::array();
    for (const RecordedRequest& r : _log.Recent(static_cast<int>(limit))) {
        json fields = json::array();
        // Pairs in a list keep the order of the fields and any repeated names, which a JSON object
        // would lose. Both matter, as the form checks depend on order.
        for (const auto& [name, value] : r.fields) fields.push_back(json::array({name, value}));
        json headers = json::array();
        for (const auto& [name, value] : r.headers) headers.push_back(json::array({name, value}));
        out.push_back({{"id", r.id},
                       {"receivedAtMs", r.receivedAtMs},
                       {"path", r.path},
                       {"fields", fields},
                       {"rawBody", r.rawBody},
                       {"headers", headers},
                       {"status", r.status},
                       {"outcome", r.outcome}});
    }
    res.set_content(Dump(out), "application/json");
}

// The actions are clear, release and fail. Only fail reads the body, from which it builds one
// failure rule.
void DevServer::HandleControl(const std::string& action, const std::string& body, httplib::Response& res) {
    auto reply = [&](int status, const std::string& message) {
        res.status = status;
        // "ok" follows the status, so a caller can look at either of them.
        res.set_content(Dump({{"ok", status == 200}, {"message", message}}), "application/json");
    };
    if (action == "clear") {
        _failures.Clear();
        // Removing the rules does not touch answers already on hold, so without this they would
        // wait until a later release or Stop().
        ReleaseHeld();
        return reply(200, "failure rules cleared");
    }
    if (action == "release") {
        ReleaseHeld();
        return reply(200, "held answers released");
    }
    if (action != "fail") return reply(404, "unknown control action " + action);
    auto fields = ParseForm(body);
    if (!fields) return reply(400, "malformed form");
    // The fallback applies only to a field that is absent. One that is sent empty stays empty and
    // is left for ParseFailureRule() to judge.
    auto get = [&](const char* name, const char* fallback) {
        const std::string* value = FindField(*fields, name);
        return value ? *value : std::string(fallback);
    };
    // Puts the fields into the text form of a rule, path:mode=value:count. Path initialize with
    // mode M, value 503 and no count gives "initialize:M=503:1"; without a value the "=" part is
    // left out.
    std::string ruleText = get("path", "*") + ":" + get("mode", "");
    std::string value = get("value", "");
    if (!value.empty()) ruleText += "=" + value;
    ruleText += ":" + get("count", "1");
    std::string error;
    auto rule = ParseFailureRule(ruleText, &error);
    if (!rule) return reply(400, error);
    // HandleClient() takes failures for client paths only, so a rule for any other name would
    // never apply.
    if (rule->path != "*" && !FieldsOf(rule->path)) return reply(400, "unknown client path " + rule->path);
    _failures.Add(*rule);
    reply(200, "added " + DescribeFailureRule(*rule));
}

}  // namespace gmdev
