/*
 * Turns the program's arguments into a LaunchOptions value, or into one message that says what is
 * wrong. Parsing reads the arguments once from left to right and then tests the combinations, so
 * the order in which options are typed does not affect those tests. It does not look at the files
 * the options name; the two target checks do that without creating anything. CheckLaunchOptions
 * runs both stages, the parse first, and stops at the first problem.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "engine/platform/data_dir.h"

namespace crayon {

namespace {
// Accepts text that strtod reads to its very end: "1.5" gives 1.5, while "1.5s" stops early and is
// refused. The finite test is needed because strtod also reads "inf" and "nan". On failure `out`
// keeps its old value.
bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

std::string FormatSeconds(double seconds) {
    char text[32];
    // %g drops needless zeros, so messages show 10 and 2.5 where std::to_string would give
    // 10.000000 and 2.500000.
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// "WxH" with each side 1..16384.
bool ParseSize(const std::string& text, int& w, int& h) {
    // The text is split at the first x: "720x1280" has it at index 3 and gives 720 and 1280. In
    // "1x2x3" the second part is "2x3", which the digit test refuses.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto side = [](const std::string& part, int& out) {
        // At most five digits reach atoi, so the largest value is 99999 and cannot overflow an
        // int. Signs and spaces are refused as non-digits.
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        int v = std::atoi(part.c_str());
        if (v < 1 || v > 16384) return false;
        out = v;
        return true;
    };
    // The width is stored before the height is examined, so a refused height leaves `w` changed.
    // The caller then returns an error and drops the half-filled options.
    return side(text.substr(0, x), w) && side(text.substr(x + 1), h);
}
}  // namespace

// The defaults quoted here, such as 720x1280 and a run without a time limit, repeat the initial
// values in LaunchOptions, so a change to one needs the same change in the other.
std::string UsageText() {
    return "Usage: crayon [options]\n"
           "\n"
           "How to play: hold the mouse button (a finger on a phone) to run, drag sideways to steer,\n"
           "release to stop. F1 or the back-quote key (`) opens the testers' console.\n"
           "\n"
           "  --headless          run without drawing\n"
           "  --offscreen         draw without a display\n"
           "  --seconds S         stop cleanly after S seconds (0: run until quit): of real time, or with\n"
           "                      --fast of game time (frames x 0.02 s), however fast that runs\n"
           "  --size WxH          window or offscreen size in pixels (default 720x1280)\n"
           "  --screenshot FILE   write a PNG of the last frame drawn before exit\n"
           "  --screenshot-at S   with --screenshot: of the first frame at or after S seconds\n"
           "  --screenshot-every S\n"
           "                      with --screenshot: a numbered series (FILE-001.png, ...), one every S\n"
           "                      seconds (the first at --screenshot-at, else at S)\n"
           "                      A screenshot that cannot be written, or whose time never comes, ends\n"
           "                      the run with a non-zero exit status.\n"
           "  --fast              headless only: step frames at the fixed step as fast as possible\n"
           "  --data-dir DIR      where saved data lives (default: $CRAYON_DATA_DIR, else the user's data\n"
           "                      directory)\n"
           "  --gm-url URL        the game-management service (else $CRAYON_GM_URL, else config.json)\n"
           "  --ca-file FILE      trust this CA file for the service (else $CRAYON_GM_CA_FILE, else\n"
           "                      config.json, else the system's trust store)\n"
           "  --game-id N         the game's id on the service (else $CRAYON_GM_GAME_ID, else config.json)\n"
           "                      The secret key comes only from $CRAYON_GM_SECRET_KEY or config.json.\n"
           "  --autoplay          a bot plays: it holds the finger, steers, buys upgrades and claims, as a\n"
           "                      player would\n"
           "  --bot KIND          --autoplay with this kind of player: good (the default) or novice (reacts\n"
           "                      about 250 ms late and steers unsteadily, as a first-time player)\n"
           "  --level N           start at player level N (sets the saved player level first)\n"
           "  --seed N            the game's random seed (default: a new one each run; a replay's own)\n"
           "  --record FILE       write the run's input events with their frames, and the seed\n"
           "  --replay FILE       play a recorded run's input back (with --headless --fast: frame for frame)\n"
           "  --report FILE       write one JSON line per level played (result, parts, dots, coins...)\n"
           "  --play-levels N     quit cleanly once N levels have ended and their game over panel was left\n"
           "  --check-levels      load every level of the list without drawing, report problems, exit\n"
           "  --check-options     check the other options and the files they name, then exit (0: good,\n"
           "                      2: one line says what is wrong)\n"
           "  --log-file FILE     write every log line to FILE, prefixed by the time since start (default\n"
           "                      for a drawn or offscreen run: crayon.log in the data directory, the\n"
           "                      previous run's kept as crayon.old.log; each kept under its size cap)\n"
           "  --verbose           also print the engine's developer lines on the terminal and turn the\n"
           "                      kit's debug lines on (the terminal otherwise shows the game's status\n"
           "                      lines, warnings and errors)\n"
           "  --mute              play no sound (vibration follows its setting)\n"
           "  --help              show this text\n";
}

// Returns at the first bad argument. When an option is repeated the later value replaces the
// earlier one, and the same goes for --headless and --offscreen, which share the mode field.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    LaunchOptions o;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it again as an option. An argument that starts with "--" is not taken:
        // "--record --fast" is an error, not a recording to a file named "--fast". A single dash
        // is let through, so "-5" reaches the number checks and gets their message.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
            out = args[++i];
            return true;
        };
        if (a == "--headless") o.mode = engine::AppMode::Headless;
        else if (a == "--offscreen") o.mode = engine::AppMode::Offscreen;
        else if (a == "--fast") o.fast = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--mute") o.mute = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--check-levels") o.checkLevels = true;
        else if (a == "--bot") {
            std::string v;
            if (!value(v) || (v != "good" && v != "novice"))
                return fail("--bot needs a kind of player: good or novice");
            // Naming a kind of bot also turns autoplay on, so --bot clashes with --replay in the
            // checks below just as --autoplay does.
            o.autoplay = true;
            o.noviceBot = v == "novice";
        } else if (a == "--check-options") o.checkOptions = true;
        else if (a == "--record") {
            if (!value(o.recordFile) || o.recordFile.empty()) return fail("--record needs a file name");
        } else if (a == "--replay") {
            if (!value(o.replayFile) || o.replayFile.empty()) return fail("--replay needs a file name");
        } else if (a == "--report") {
            if (!value(o.reportFile) || o.reportFile.empty()) return fail("--report needs a file name");
        } else if (a == "--seed") {
            std::string v;
            if (!value(v)) return fail("--seed needs a number");
            char* end = nullptr;
            errno = 0;
            unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // The minus sign needs its own test because strtoull accepts it and wraps the result:
            // with 64 bits, "-18446744073709551615" would come back as 1 and pass the range test.
            if (v.empty() || v[0] == '-' || errno != 0 || *end != '\0' || n > 4294967295ull)
                return fail("--seed: '" + v + "' is not a number from 0 to 4294967295");
            // 0 is a valid seed, so a separate flag records that one was given.
            o.hasSeed = true;
            o.seed = static_cast<uint32_t>(n);
        } else if (a == "--level") {
            std::string v;
            if (!value(v)) return fail("--level needs a number");
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(v.c_str(), &end, 10);
            // The range is tested on the long, before the cast to int could lose anything. 0 is
            // refused because a level of 0 in LaunchOptions stands for no level given.
            if (v.empty() || errno != 0 || *end != '\0' || n < 1 || n > 1000000)
                return fail("--level: '" + v + "' is not a level number from 1 to 1000000");
            o.level = static_cast<int>(n);
        } else if (a == "--play-levels") {
            std::string v;
            if (!value(v)) return fail("--play-levels needs a number");
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(v.c_str(), &end, 10);
            // As with --level, 0 is refused, since it is the field's value for no limit.
            if (v.empty() || errno != 0 || *end != '\0' || n < 1 || n > 1000000)
                return fail("--play-levels: '" + v + "' is not a number of levels from 1 to 1000000");
            o.playLevels = static_cast<int>(n);
        } else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--seconds") {
            std::string v;
            if (!value(v)) return fail("--seconds needs a value");
            if (!ParseSeconds(v, o.seconds)) return fail("--seconds: '" + v + "' is not a number of seconds >= 0");
        } else if (a == "--size") {
            std::string v;
            if (!value(v)) return fail("--size needs a value such as 720x1280");
            if (!ParseSize(v, o.width, o.height))
                return fail("--size: '" + v + "' is not WIDTHxHEIGHT (1 to 16384 each)");
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile) || o.screenshotFile.empty()) return fail("--screenshot needs a file name");
        } else if (a == "--screenshot-at") {
            std::string v;
            if (!value(v)) return fail("--screenshot-at needs a value");
            if (!ParseSeconds(v, o.screenshotAt))
                return fail("--screenshot-at: '" + v + "' is not a number of seconds >= 0");
        } else if (a == "--screenshot-every") {
            std::string v;
            if (!value(v)) return fail("--screenshot-every needs a value");
            // 0 is refused here, unlike for --seconds, because it is the field's value for no
            // series.
            if (!ParseSeconds(v, o.screenshotEvery) || o.screenshotEvery <= 0)
                return fail("--screenshot-every: '" + v + "' is not a number of seconds > 0");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a directory");
        } else if (a == "--log-file") {
            if (!value(o.logFile) || o.logFile.empty()) return fail("--log-file needs a file name");
        } else if (a == "--gm-url") {
            std::string v, url, error;
            if (!value(v)) return fail("--gm-url needs a URL");
            if (!engine::NormalizeGmUrl(v, url, error)) return fail("--gm-url: '" + v + "' " + error);
            // The address is stored in the form NormalizeGmUrl hands back, while the error message
            // quotes it as typed.
            o.gm.gmUrl = url;
        } else if (a == "--ca-file") {
            std::string v;
            if (!value(v) || v.empty()) return fail("--ca-file needs a file name");
            o.gm.caFile = v;
        } else if (a == "--game-id") {
            std::string v;
            int id = 0;
            if (!value(v)) return fail("--game-id needs a number");
            if (!engine::ParseGameId(v, id)) return fail("--game-id: '" + v + "' is not a number from 0 to 2147483647");
            o.gm.gameId = id;
        } else if (a.rfind("--secret-key", 0) == 0 || a.rfind("--gm-secret-key", 0) == 0) {
            // Never echo the value: it may follow the option or be glued to it with '='.
            return fail(
                "the secret key is not accepted on the command line, where other users can read it; "
                "set CRAYON_GM_SECRET_KEY or \"secretKey\" in config.json in the data directory");
        } else {
            // This message repeats the argument, so the branch for the secret key must stay ahead
            // of it: "--secret-key=..." would otherwise be printed here in full.
            return fail("unknown option '" + a + "'");
        }
    }
    // The checks from here on compare options with one another and must wait until the loop has
    // read them all.
    if (o.fast && o.mode != engine::AppMode::Headless) return fail("--fast needs --headless");
    if (!o.replayFile.empty() && o.autoplay)
        return fail("--replay plays recorded input; it cannot be combined with --autoplay");
    if (!o.replayFile.empty() && o.hasSeed) return fail("--replay uses the recorded seed; drop --seed");
    // The default time is -1, so --screenshot-at 0 counts as given and needs a file too.
    if (o.screenshotAt >= 0 && o.screenshotFile.empty()) return fail("--screenshot-at needs --screenshot");
    if (o.screenshotEvery > 0 && o.screenshotFile.empty()) return fail("--screenshot-every needs --screenshot");
    // A run that ends before the picture's time would end without it.
    if (o.seconds > 0 && o.screenshotAt > o.seconds)
        return fail("--screenshot-at " + FormatSeconds(o.screenshotAt) + " is later than --seconds " +
                    FormatSeconds(o.seconds) + ": that frame is never drawn");
    // A series starts at --screenshot-at when that is given, and the test above has already
    // covered that time. Otherwise its first picture comes after one interval: --seconds 5 with
    // --screenshot-every 10 is refused, but adding --screenshot-at 2 makes it valid, with a
    // picture at 2 s.
    if (o.seconds > 0 && o.screenshotEvery > 0 && o.screenshotAt < 0 && o.screenshotEvery > o.seconds)
        return fail("--screenshot-every " + FormatSeconds(o.screenshotEvery) + " is longer than --seconds " +
                    FormatSeconds(o.seconds) + ": no frame of the series is ever drawn");
    if (!o.screenshotFile.empty() && o.mode == engine::AppMode::Headless)
        return fail("--screenshot needs drawing (not --headless)");
    return ParseResult{o, ""};
}

bool CheckScreenshotTarget(const std::string& file, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path path(file);
    // A bare name such as "shot.png" has no parent path, so the current directory is the folder to
    // test.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // With an error code the filesystem calls return false where they would otherwise throw, so a
    // path that cannot be examined ends in a message like the other failures.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "the screenshot '" + file + "' cannot be written: the folder '" + folder.string() + "' does not exist";
        return false;
    }
    if (fs::is_directory(path, ec)) {
        error = "the screenshot '" + file + "' cannot be written: it is a folder";
        return false;
    }
    // Creating an entry in a folder takes both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "the screenshot '" + file + "' cannot be written: the folder '" + folder.string() + "' is not writable";
        return false;
    }
    // A file that is not there yet passes, as the folder test above has shown that it can be
    // created.
    if (fs::exists(path, ec) && access(path.c_str(), W_OK) != 0) {
        error = "the screenshot '" + file + "' cannot be written: the file is not writable";
        return false;
    }
    return true;
}

// Differs from the screenshot check in what it asks of the folder: a log file that already exists
// needs its own write permission but not a writable folder.
bool CheckLogFileTarget(const std::string& file, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path path(file);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = "the log file '" + file + "' cannot be written: it is a folder";
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        error = "the log file '" + file + "' cannot be written: the folder '" + folder.string() + "' does not exist";
        return false;
    }
    const bool exists = fs::exists(path, ec);
    // One permission test is made, chosen by whether the file exists: the file itself if so, else
    // the folder it would be created in. The message below makes the same choice.
    if (exists ? access(path.c_str(), W_OK) != 0 : access(folder.c_str(), W_OK | X_OK) != 0) {
        error =
            "the log file '" + file + "' cannot be written: " +
            (exists ? std::string("the file is not writable") : "the folder '" + folder.string() + "' is not writable");
        return false;
    }
    return true;
}

std::string OptionErrorLine(const std::string& error) { return "crayon: " + error + " (see --help)"; }

// Parse errors point to --help; file errors do not, as the usage text would not help with them.
// For "--screenshot shots/a.png" without that folder the line reads "crayon: the screenshot
// 'shots/a.png' cannot be written: the folder 'shots' does not exist". `errorLine` is left alone
// on success.
bool CheckLaunchOptions(const std::vector<std::string>& args, std::string& errorLine) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.options) {
        errorLine = OptionErrorLine(parsed.error);
        return false;
    }
    const LaunchOptions& o = *parsed.options;
    std::string error;
    if (!o.screenshotFile.empty() && !CheckScreenshotTarget(o.screenshotFile, error)) {
        errorLine = "crayon: " + error;
        return false;
    }
    if (!o.logFile.empty() && !CheckLogFileTarget(o.logFile, error)) {
        errorLine = "crayon: " + error;
        return false;
    }
    return true;
}

// Searching backwards from position 0 can match at the start and nowhere else, so the line is not
// scanned. The trailing space belongs to the prefix; the text from ClientOnlineLine carries it and
// so counts as a status line.
bool IsStatusLine(std::string_view line) { return line.rfind("[crayon] ", 0) == 0; }

std::string DefaultDataDir() { return engine::DefaultDataDir(); }

}  // namespace crayon
