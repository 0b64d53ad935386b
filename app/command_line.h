#pragma once

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/application.h"
#include "engine/platform/settings.h"

namespace crayon {

// What the game binary was asked to do.
struct LaunchOptions {
    engine::AppMode mode = engine::AppMode::Window;
    bool fast = false;
    double seconds = 0;
    std::string dataDir;  // empty: the user's data directory
    std::string logFile;
    bool verbose = false;
    bool help = false;
    engine::GmCommandLine gm;  // --gm-url, --ca-file, --game-id
    int width = 720;           // window or offscreen size
    int height = 1280;
    std::string screenshotFile;  // empty: none
    double screenshotAt = -1;    // negative: the last frame before exit
    double screenshotEvery = 0;  // > 0: a numbered series, one every this many seconds
    bool autoplay = false;       // a bot plays the game through the input layer
    bool noviceBot = false;      // with autoplay: the bot reacts late and steers unsteadily
    int level = 0;               // > 0: start at this player level
    std::string recordFile;      // write the run's input (and seed) here
    std::string replayFile;      // play this recorded input back
    std::string reportFile;      // one JSON line per level played
    int playLevels = 0;          // > 0: quit after this many levels were played to the end
    bool hasSeed = false;
    uint32_t seed = 0;          // the game's random seed (with hasSeed)
    bool checkLevels = false;   // check every level of the list and exit
    bool checkOptions = false;  // check the other options (and the files they name) and exit
    bool mute = false;          // no sound device: the game plays silently
};

struct ParseResult {
    std::optional<LaunchOptions> options;
    std::string error;  // set when options is empty
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
// The one line a refused option prints: the reason and where to look, not the whole usage.
std::string OptionErrorLine(const std::string& error);
// What a launch can check of its options before anything starts: the parse, then the files the
// options name (a screenshot, a log file). False with the one line to print.
bool CheckLaunchOptions(const std::vector<std::string>& args, std::string& errorLine);
// Whether a picture can be written to `file`: its folder exists and is writable, and the file, if
// it is there, can be replaced. The message says why not.
bool CheckScreenshotTarget(const std::string& file, std::string& error);
// Whether a log file can be written at `file` (its folder exists and is writable, and it is not a
// folder), without creating it.
bool CheckLogFileTarget(const std::string& file, std::string& error);
// The game's own status lines among the information lines of the log: those the terminal shows
// without --verbose.
bool IsStatusLine(std::string_view line);
// $CRAYON_DATA_DIR, else $XDG_DATA_HOME/crayon, else ~/.local/share/crayon.
std::string DefaultDataDir();

}  // namespace crayon
