/*
 * Resolves the settings for reaching the game service from the command line, the environment,
 * config.json in the data directory and the build defaults, in that order of precedence. Load
 * settles each setting on its own and records the winning source beside the value, which Describe
 * and SourceOf later turn into text. An environment or config value that fails its check is logged
 * and the next source is tried, so Load always returns a complete result. Load does not publish
 * that result: Current shows the build defaults until SetCurrent stores something else. Refusals
 * then judges finished settings and returns its complaints instead of logging them.
 */
#include "engine/platform/settings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

// Build defaults; a build for another service passes its own with -D.
#ifndef CRAYON_GM_DEFAULT_URL
#define CRAYON_GM_DEFAULT_URL "https://127.0.0.1:8443"
#endif
#ifndef CRAYON_GM_DEFAULT_GAME_ID
// 0 is the value Refusals reports as no game id, so a build that keeps this default needs an id
// from another source.
#define CRAYON_GM_DEFAULT_GAME_ID 0
#endif

namespace engine {

namespace {

constexpr const char* kConfigFile = "config.json";
// Refusals multiplies this limit by 16 for the CA file, so changing it moves both limits.
constexpr size_t kMaxConfigBytes = 1024 * 1024;

GmSettings BuildDefaults() {
    GmSettings s;
    std::string error;
    // A default that fails the check is kept exactly as the build gave it.
    if (!NormalizeGmUrl(CRAYON_GM_DEFAULT_URL, s.gmUrl, error)) s.gmUrl = CRAYON_GM_DEFAULT_URL;
    s.gameId = CRAYON_GM_DEFAULT_GAME_ID;
    return s;
}

// Built on first use, so it does not depend on the order in which static objects of other files
// are initialized.
GmSettings& CurrentSettings() {
    static GmSettings settings = BuildDefaults();
    return settings;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The values found in config.json; a key that is missing or bad stays unset.
struct ConfigValues {
    // Filled in even when the file does not exist; empty only without a data directory.
    std::string path;  // the file looked for
    std::optional<std::string> gmUrl, caFile, secretKey;
    std::optional<int> gameId;
};

// Opens a file to read only when it is a regular file of at most maxBytes: a FIFO would block
// the start for ever and a link to a device would never end. The checks are made on the open
// file, so nothing can be swapped in between. False with the reason otherwise.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why) {
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) why = std::strerror(errno);
    else if (!S_ISREG(info.st_mode)) why = "it is not a regular file", ok = false;
    else if (static_cast<uint64_t>(info.st_size) > maxBytes)
        why = "it is larger than " + std::to_string(maxBytes) + " bytes", ok = false;
    // From here on text may hold part of the file when the result is false, so callers must look
    // at the result first.
    text.clear();
    char buffer[8192];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            text.append(buffer, static_cast<size_t>(n));
            // The size from fstat is not enough: a file can grow while it is read, so the bytes
            // actually received are counted too.
            if (text.size() > maxBytes) why = "it is larger than " + std::to_string(maxBytes) + " bytes", ok = false;
        }
    }
    ::close(fd);
    return ok;
}

ConfigValues ReadConfigFile(const std::string& dataDir) {
    namespace fs = std::filesystem;
    ConfigValues values;
    if (dataDir.empty()) return values;
    fs::path path = fs::path(dataDir) / kConfigFile;
    values.path = path.string();
    std::error_code ec;
    // symlink_status does not follow links. A missing file returns quietly, while a dangling link
    // counts as present and is logged when opening it fails.
    if (!fs::exists(fs::symlink_status(path, ec))) return values;
    std::string content, why;
    if (!ReadRegularFile(path.string(), kMaxConfigBytes, content, why)) {
        Debug::LogError("Settings: '" + path.string() + "' is refused (" + why + "); its settings are ignored");
        return values;
    }
    std::stringstream text(content);
    // With exceptions off, a syntax error gives a discarded value, which the next test catches
    // together with arrays and plain values.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        Debug::LogError("Settings: '" + path.string() + "' is not a JSON object; its settings are ignored");
        return values;
    }
    auto bad = [&](const char* key, const char* why) {
        Debug::LogError("Settings: '" + path.string() + "': \"" + key + "\" " + why + "; it is ignored");
    };
    // A null counts as a missing key and is not logged; any other value that is not a string is.
    auto text_of = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || it->is_null()) return std::nullopt;
        if (!it->is_string()) {
            bad(key, "is not a text");
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    if (auto url = text_of("gmUrl")) {
        std::string normal, error;
        if (NormalizeGmUrl(*url, normal, error)) values.gmUrl = normal;
        else bad("gmUrl", error.c_str());
    }
    if (auto ca = text_of("caFile"); ca && !ca->empty()) {
        fs::path p(*ca);
        // A relative path is taken from the data directory, not the working directory:
        // "certs/ca.pem" under "/data" becomes "/data/certs/ca.pem". Paths from the command line
        // and the environment are not rewritten like this.
        values.caFile = p.is_relative() ? (fs::path(dataDir) / p).string() : *ca;
    }
    // An empty text still counts as found here: Load then names config.json as the source while
    // Describe prints "not set".
    values.secretKey = text_of("secretKey");
    if (auto it = json.find("gameId"); it != json.end() && !it->is_null()) {
        int id = 0;
        // An unsigned number above the int64 range turns negative in the conversion and fails the
        // first comparison. A fraction such as 7.0 is not an integer and is refused, while the
        // text "7" is accepted by the next branch.
        if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= INT32_MAX) {
            values.gameId = static_cast<int>(it->get<int64_t>());
        } else if (it->is_string() && ParseGameId(it->get<std::string>(), id)) {
            values.gameId = id;
        } else {
            bad("gameId", "is not a number from 0 to 2147483647");
        }
    }
    return values;
}

// A variable set to nothing counts as unset, so it cannot blank out a value from config.json.
std::optional<std::string> EnvText(const GmSettings::EnvLookup& env, const char* name) {
    const char* v = env(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

}  // namespace

const char* SettingSourceName(SettingSource source) {
    switch (source) {
        case SettingSource::CommandLine: return "command line";
        case SettingSource::Environment: return "environment";
        case SettingSource::ConfigFile: return "config.json";
        case SettingSource::BuildDefault: return "build default";
    }
    return "?";
}

bool NormalizeGmUrl(const std::string& text, std::string& url, std::string& error) {
    size_t schemeEnd = 0;
    if (StartsWithNoCase(text, "https://")) schemeEnd = 8;
    else if (StartsWithNoCase(text, "http://")) schemeEnd = 7;
    else {
        error = "must start with https:// or http://";
        return false;
    }
    // Unsigned, so that bytes from 0x80 up are not taken for negative values and refused as
    // control characters.
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f) {
            error = "must not contain blanks or control characters";
            return false;
        }
    }
    std::string trimmed = text;
    while (trimmed.size() > schemeEnd && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed.size() == schemeEnd || trimmed[schemeEnd] == '/') {
        error = "has no host";
        return false;
    }
    url = trimmed;
    return true;
}

bool ParseGameId(const std::string& text, int& id) {
    // 2147483647 has ten digits, so this length keeps strtoll far from overflow; "2147483648"
    // passes here and fails the range test below. Leading zeros count towards the ten. id is left
    // alone on failure.
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return false;
    id = static_cast<int>(v);
    return true;
}

// No allocation: the connectivity watch asks once a second while the machine is offline.
bool IsLoopbackUrl(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        // The brackets keep the colons of an IPv6 address apart from the port: "[::1]:8443" gives
        // "::1".
        host = host.substr(1, close - 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    // inet_pton needs a terminated string, which a string_view does not promise. Hosts of 64
    // characters or more do not fit and count as not loopback.
    char name[64];
    if (host.empty() || host.size() >= sizeof name) return false;
    for (size_t i = 0; i < host.size(); ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(host[i])));
    name[host.size()] = '\0';
    if (std::string_view(name) == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, name, &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, name, &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

GmSettings GmSettings::Load(const GmCommandLine& commandLine, const std::string& dataDir) {
    return Load(commandLine, dataDir, [](const char* name) -> const char* { return std::getenv(name); });
}

GmSettings GmSettings::Load(const GmCommandLine& commandLine, const std::string& dataDir, const EnvLookup& env) {
    GmSettings s = BuildDefaults();

    ConfigValues file = ReadConfigFile(dataDir);
    s.configFile = file.path;

    // gmUrl
    if (commandLine.gmUrl) {
        // The command line checked it already; a caller that did not gets it as given.
        std::string error;
        if (!NormalizeGmUrl(*commandLine.gmUrl, s.gmUrl, error)) s.gmUrl = *commandLine.gmUrl;
        s.gmUrlSource = SettingSource::CommandLine;
    } else if (auto url = EnvText(env, "CRAYON_GM_URL"); url && [&] {
                   // Runs as part of the condition: returning false after logging lets the chain
                   // go on to config.json.
                   std::string error;
                   if (NormalizeGmUrl(*url, s.gmUrl, error)) return true;
                   Debug::LogError("Settings: CRAYON_GM_URL '" + *url + "' " + error + "; it is ignored");
                   return false;
               }()) {
        s.gmUrlSource = SettingSource::Environment;
    } else if (file.gmUrl) {
        s.gmUrl = *file.gmUrl;
        s.gmUrlSource = SettingSource::ConfigFile;
    }

    // caFile
    if (commandLine.caFile) {
        // Being given is what counts, not being non-empty: an empty value here still overrides the
        // environment and config.json, and selects the system trust store.
        s.caFile = *commandLine.caFile;
        s.caFileSource = SettingSource::CommandLine;
    } else if (auto ca = EnvText(env, "CRAYON_GM_CA_FILE")) {
        s.caFile = *ca;
        s.caFileSource = SettingSource::Environment;
    } else if (file.caFile) {
        s.caFile = *file.caFile;
        s.caFileSource = SettingSource::ConfigFile;
    }

    // gameId
    int id = 0;
    if (commandLine.gameId) {
        s.gameId = *commandLine.gameId;
        s.gameIdSource = SettingSource::CommandLine;
    } else if (auto text = EnvText(env, "CRAYON_GM_GAME_ID"); text && [&] {
                   // "0" parses, so it wins over config.json and is left for Refusals to report.
                   if (ParseGameId(*text, id)) return true;
                   Debug::LogError("Settings: CRAYON_GM_GAME_ID '" + *text +
                                   "' is not a number from 0 to 2147483647; it is ignored");
                   return false;
               }()) {
        s.gameId = id;
        s.gameIdSource = SettingSource::Environment;
    } else if (file.gameId) {
        s.gameId = *file.gameId;
        s.gameIdSource = SettingSource::ConfigFile;
    }

    // secretKey: never from the command line
    if (auto key = EnvText(env, "CRAYON_GM_SECRET_KEY")) {
        s.secretKey = *key;
        s.secretKeySource = SettingSource::Environment;
    } else if (file.secretKey) {
        s.secretKey = *file.secretKey;
        s.secretKeySource = SettingSource::ConfigFile;
    }
    return s;
}

// The secret key must stay out of this text; only whether it is set is shown.
std::string GmSettings::Describe() const {
    std::string text = "gmUrl " + gmUrl + " (" + SettingSourceName(gmUrlSource) + "), caFile " +
                       (caFile.empty() ? std::string("system trust store") : caFile) + " (" +
                       SettingSourceName(caFileSource) + "), gameId " + std::to_string(gameId) + " (" +
                       SettingSourceName(gameIdSource) + "), secretKey " + (secretKey.empty() ? "not set" : "set") +
                       " (" + SettingSourceName(secretKeySource) + ")";
    return text;
}

// Any name other than gmUrl and caFile is answered with the option and variable of gameId, so a
// further setting needs its own branch in both cases.
std::string GmSettings::SourceOf(const char* name, SettingSource source) const {
    switch (source) {
        case SettingSource::CommandLine: {
            std::string option = std::string(name) == "gmUrl"    ? "--gm-url"
                                 : std::string(name) == "caFile" ? "--ca-file"
                                                                 : "--game-id";
            return "the command line (" + option + ")";
        }
        case SettingSource::Environment: {
            std::string variable = std::string(name) == "gmUrl"    ? "CRAYON_GM_URL"
                                   : std::string(name) == "caFile" ? "CRAYON_GM_CA_FILE"
                                                                   : "CRAYON_GM_GAME_ID";
            return "the environment (" + variable + ")";
        }
        case SettingSource::ConfigFile: return "the config file '" + configFile + "' (\"" + name + "\")";
        case SettingSource::BuildDefault: return "the build default";
    }
    return "?";
}

// The checks are independent, so one call can return several complaints; an empty list means none
// applied.
std::vector<std::string> GmSettings::Refusals() const {
    std::vector<std::string> refused;
    if (gameId == 0)
        refused.push_back("gameId 0 from " + SourceOf("gameId", gameIdSource) +
                          " is no game id; give the game's id on the service");
    if (!StartsWithNoCase(gmUrl, "https://"))
        refused.push_back("gmUrl '" + gmUrl + "' from " + SourceOf("gmUrl", gmUrlSource) +
                          " is not an https:// address; the service is reached over HTTPS only");
    if (!caFile.empty()) {
        std::string content, why;
        // Reads up to 16 MiB only to prove that the file can be read; the content is dropped and
        // not checked for certificates.
        if (!ReadRegularFile(caFile, 16 * kMaxConfigBytes, content, why))
            refused.push_back("caFile '" + caFile + "' from " + SourceOf("caFile", caFileSource) +
                              " cannot be read: " + why);
    }
    return refused;
}

// The reference is to the one shared object, so a later SetCurrent changes what its holder sees;
// copy it to keep the values.
const GmSettings& GmSettings::Current() { return CurrentSettings(); }

// Replaces every field at once, sources included, with no merging and no check.
void GmSettings::SetCurrent(GmSettings settings) { CurrentSettings() = std::move(settings); }

// Back to the state at start: the build defaults, as a fresh process has them.
ENGINE_PROCESS_STATE_RESET(GmSettings, ProcessState::kDefault) { GmSettings::SetCurrent(BuildDefaults()); }

}  // namespace engine
