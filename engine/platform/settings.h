#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The game-management client's settings as given on the command line; unset when not given.
// The secret key has no place here: the command line is readable by every user of the machine.
struct GmCommandLine {
    std::optional<std::string> gmUrl;   // --gm-url URL
    std::optional<std::string> caFile;  // --ca-file FILE
    std::optional<int> gameId;          // --game-id N
};

enum class SettingSource { CommandLine, Environment, ConfigFile, BuildDefault };
const char* SettingSourceName(SettingSource source);

// Where the game-management client finds its service and who it is there. Each setting comes
// from the command line, else the environment, else "config.json" in the data directory, else
// the build's default:
//
//   setting     command line     environment            config.json   build default
//   gmUrl       --gm-url URL     CRAYON_GM_URL          "gmUrl"       CRAYON_GM_DEFAULT_URL
//   caFile      --ca-file FILE   CRAYON_GM_CA_FILE      "caFile"      none (system trust store)
//   gameId      --game-id N      CRAYON_GM_GAME_ID      "gameId"      CRAYON_GM_DEFAULT_GAME_ID
//   secretKey   (refused)        CRAYON_GM_SECRET_KEY   "secretKey"   none (empty)
//
// An empty environment value counts as not given. A bad value in the environment or the file
// is logged (never showing the secret key) and the next source is used. A relative CA file in
// config.json is taken relative to the data directory.
struct GmSettings {
    std::string gmUrl;   // without a trailing slash
    std::string caFile;  // empty: the system's trust store
    int gameId = 0;
    std::string secretKey;  // never logged or shown

    SettingSource gmUrlSource = SettingSource::BuildDefault;
    SettingSource caFileSource = SettingSource::BuildDefault;
    SettingSource gameIdSource = SettingSource::BuildDefault;
    SettingSource secretKeySource = SettingSource::BuildDefault;
    std::string configFile;  // the config.json looked for (empty: no data directory)

    using EnvLookup = std::function<const char*(const char*)>;
    static GmSettings Load(const GmCommandLine& commandLine, const std::string& dataDir);
    // With the environment read through `env` (tests).
    static GmSettings Load(const GmCommandLine& commandLine, const std::string& dataDir, const EnvLookup& env);

    // For the log: every value and its source, the secret key only as "set" or "not set".
    std::string Describe() const;

    // One line for each setting the client cannot work with, naming the setting, its value and
    // where it came from; empty when every setting is usable.
    std::vector<std::string> Refusals() const;

    // The process-wide settings the game loaded at start (build defaults until then).
    static const GmSettings& Current();
    static void SetCurrent(GmSettings settings);

private:
    // "the command line (--game-id)", "the environment (CRAYON_GM_URL)", ...
    std::string SourceOf(const char* name, SettingSource source) const;
};

// Shared by every source. A service address is http:// or https:// with a host and no blanks
// or control characters; trailing slashes are dropped (an http:// one is refused later, by
// Refusals, with its source named).
bool NormalizeGmUrl(const std::string& text, std::string& url, std::string& error);
// A game id is a decimal number from 0 to 2147483647.
bool ParseGameId(const std::string& text, int& id);
// Whether the address's host is this machine: "localhost", 127.0.0.0/8 or ::1.
bool IsLoopbackUrl(std::string_view url);

}  // namespace engine
