#include "engine/platform/settings.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

// Build defaults; a build for another service passes its own with -D.
#ifndef CRAYON_GM_DEFAULT_URL
#define CRAYON_GM_DEFAULT_URL "https://127.0.0.1:8443"
#endif
#ifndef CRAYON_GM_DEFAULT_GAME_ID
#define CRAYON_GM_DEFAULT_GAME_ID 0
#endif

namespace engine {

namespace {

constexpr const char* kConfigFile = "config.json";

GmSettings BuildDefaults() {
    GmSettings s;
    std::string error;
    if (!NormalizeGmUrl(CRAYON_GM_DEFAULT_URL, s.gmUrl, error)) s.gmUrl = CRAYON_GM_DEFAULT_URL;
    s.gameId = CRAYON_GM_DEFAULT_GAME_ID;
    return s;
}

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
    std::optional<std::string> gmUrl, caFile, secretKey;
    std::optional<int> gameId;
};

ConfigValues ReadConfigFile(const std::string& dataDir) {
    namespace fs = std::filesystem;
    ConfigValues values;
    if (dataDir.empty()) return values;
    fs::path path = fs::path(dataDir) / kConfigFile;
    std::error_code ec;
    if (!fs::exists(path, ec)) return values;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Settings: cannot read '" + path.string() + "'; its settings are ignored");
        return values;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        Debug::LogError("Settings: '" + path.string() + "' is not a JSON object; its settings are ignored");
        return values;
    }
    auto bad = [&](const char* key, const char* why) {
        Debug::LogError("Settings: '" + path.string() + "': \"" + key + "\" " + why + "; it is ignored");
    };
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
        values.caFile = p.is_relative() ? (fs::path(dataDir) / p).string() : *ca;
    }
    values.secretKey = text_of("secretKey");
    if (auto it = json.find("gameId"); it != json.end() && !it->is_null()) {
        int id = 0;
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
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return false;
    id = static_cast<int>(v);
    return true;
}

GmSettings GmSettings::Load(const GmCommandLine& commandLine, const std::string& dataDir) {
    return Load(commandLine, dataDir, [](const char* name) -> const char* { return std::getenv(name); });
}

GmSettings GmSettings::Load(const GmCommandLine& commandLine, const std::string& dataDir, const EnvLookup& env) {
    GmSettings s = BuildDefaults();

    ConfigValues file = ReadConfigFile(dataDir);

    // gmUrl
    if (commandLine.gmUrl) {
        // The command line checked it already; a caller that did not gets it as given.
        std::string error;
        if (!NormalizeGmUrl(*commandLine.gmUrl, s.gmUrl, error)) s.gmUrl = *commandLine.gmUrl;
        s.gmUrlSource = SettingSource::CommandLine;
    } else if (auto url = EnvText(env, "CRAYON_GM_URL"); url && [&] {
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

std::string GmSettings::Describe() const {
    std::string text = "gmUrl " + gmUrl + " (" + SettingSourceName(gmUrlSource) + "), caFile " +
                       (caFile.empty() ? std::string("system trust store") : caFile) + " (" +
                       SettingSourceName(caFileSource) + "), gameId " + std::to_string(gameId) + " (" +
                       SettingSourceName(gameIdSource) + "), secretKey " +
                       (secretKey.empty() ? "not set" : "set") + " (" + SettingSourceName(secretKeySource) + ")";
    return text;
}

const GmSettings& GmSettings::Current() { return CurrentSettings(); }

void GmSettings::SetCurrent(GmSettings settings) { CurrentSettings() = std::move(settings); }

}  // namespace engine
