// The game binary's options for pictures and the bot, and the check that a picture can be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/test_app.h"

namespace {

using crayon::ParseCommandLine;
using Args = std::vector<std::string>;

TEST(CommandLine, PictureAndBotOptionsAreParsed) {
    auto r = ParseCommandLine(
        {"--offscreen", "--autoplay", "--seconds", "12", "--screenshot", "shots/play.png", "--screenshot-every", "3"});
    // Fatal, because the lines below dereference the options, which are empty after a refusal.
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->autoplay);
    EXPECT_DOUBLE_EQ(r.options->screenshotEvery, 3);
    EXPECT_EQ(r.options->screenshotFile, "shots/play.png");
    // The bot is off unless asked for.
    EXPECT_FALSE(ParseCommandLine({"--headless"}).options->autoplay);
    // A picture at the very end of the run is taken.
    EXPECT_TRUE(
        ParseCommandLine({"--offscreen", "--seconds", "2", "--screenshot", "a.png", "--screenshot-at", "2"}).options);
}

TEST(CommandLine, PlayLevelsTakesANumberOfLevelsFromOne) {
    auto r = ParseCommandLine({"--headless", "--fast", "--autoplay", "--play-levels", "10"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->playLevels, 10);
    // 0 is the default and stands for playing until quit. That is why an explicit "--play-levels
    // 0" is refused below and the smallest accepted number is 1.
    EXPECT_EQ(ParseCommandLine({"--headless"}).options->playLevels, 0) << "until quit";
    // "3x" shows that the whole word must be a number, not just its beginning, and "--fast" that
    // the next option is not accepted as the value.
    for (const Args& bad : {Args{"--play-levels"}, Args{"--play-levels", "0"}, Args{"--play-levels", "-2"},
                            Args{"--play-levels", "3x"}, Args{"--play-levels", "--fast"}}) {
        auto refused = ParseCommandLine(bad);
        EXPECT_FALSE(refused.options) << bad.back();
        EXPECT_NE(refused.error.find("--play-levels"), std::string::npos) << refused.error;
    }
}

TEST(CommandLine, BotKindIsGoodOrNoviceAndImpliesAutoplay) {
    auto novice = ParseCommandLine({"--headless", "--bot", "novice"});
    ASSERT_TRUE(novice.options) << novice.error;
    EXPECT_TRUE(novice.options->autoplay);
    EXPECT_TRUE(novice.options->noviceBot);
    // No --autoplay is given in either call, so the flag checked below can only come from --bot.
    auto good = ParseCommandLine({"--bot", "good"});
    ASSERT_TRUE(good.options) << good.error;
    EXPECT_TRUE(good.options->autoplay);
    EXPECT_FALSE(good.options->noviceBot);
    for (const Args& bad : {Args{"--bot"}, Args{"--bot", "expert"}, Args{"--bot", "--fast"}}) {
        auto refused = ParseCommandLine(bad);
        EXPECT_FALSE(refused.options) << bad.back();
        // A missing value, an unknown kind and a following option all get a message that lists the
        // two valid kinds.
        EXPECT_NE(refused.error.find("good or novice"), std::string::npos) << refused.error;
    }
    // The bot and a replay would both supply the input, so they exclude each other.
    EXPECT_FALSE(ParseCommandLine({"--bot", "novice", "--replay", "run.jsonl"}).options)
        << "a replay plays recorded input";
}

TEST(CommandLine, PicturesThatCouldNeverBeTakenAreRefused) {
    struct Case {
        const char* name;
        Args args;
        const char* message;
    };
    // The times are compared with the length of the run: a picture at 1.5 s or a series every 2 s
    // does not fit into 1 s. A picture exactly at the end is still allowed, as the first test
    // shows with 2 and 2. The remaining rows fail whatever the length: no file to write, an
    // interval of 0, and a run that draws nothing.
    const Case cases[] = {
        {"at after the end",
         {"--seconds", "1", "--screenshot", "a.png", "--screenshot-at", "1.5"},
         "later than --seconds"},
        {"series longer than the run",
         {"--seconds", "1", "--screenshot", "a.png", "--screenshot-every", "2"},
         "longer than --seconds"},
        {"series without a file", {"--screenshot-every", "2"}, "needs --screenshot"},
        {"series every 0 s", {"--screenshot", "a.png", "--screenshot-every", "0"}, "> 0"},
        {"headless", {"--headless", "--screenshot", "a.png"}, "needs drawing"},
    };
    for (const Case& c : cases) {
        auto r = ParseCommandLine(c.args);
        EXPECT_FALSE(r.options) << c.name;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST(CommandLine, AScreenshotTargetMustBeWritable) {
    testing_support::TempDir dir;
    // Only "folder" is created. The path through "missing" stays without its parent folder, so the
    // two refusals below have different causes.
    std::filesystem::create_directory(dir.Path() / "folder");
    struct Case {
        std::string file;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {(dir.Path() / "shot.png").string(), true, ""},
        {(dir.Path() / "missing" / "shot.png").string(), false, "does not exist"},
        {(dir.Path() / "folder").string(), false, "it is a folder"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The target is judged by the return value and explained through the error string, which
        // is new for every row so that no text carries over.
        EXPECT_EQ(crayon::CheckScreenshotTarget(c.file, error), c.ok) << c.file;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
    }
}

// The last entry is a phrase, not an option: the help must also say that a run can end with a
// failing status.
TEST(CommandLine, HelpNamesThePictureAndBotOptions) {
    const std::string usage = crayon::UsageText();
    for (const char* option :
         {"--autoplay", "--bot", "--play-levels", "--screenshot-every", "--screenshot-at", "non-zero exit status"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLine, HelpTellsHowToPlayAndWhatSecondsCountUnderFast) {
    const std::string usage = crayon::UsageText();
    // These are matched word for word, so rewording the help text means changing this list as
    // well.
    for (const char* text : {"hold the mouse button", "drag sideways to steer", "release to stop", "F1", "back-quote",
                             "--fast of game time", "--check-options", "crayon.log", "crayon.old.log"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

// What a launch checks before anything starts: every refusal is one line with its reason (and,
// for a bad option, where to look), never the whole usage.
TEST(CommandLine, LaunchOptionsAreCheckedIntoOneLine) {
    testing_support::TempDir dir;
    const std::string missing = (dir.Path() / "missing").string();
    struct Case {
        const char* name;
        Args args;
        const char* message;  // empty: the options are good
    };
    // Two kinds of refusal are covered. Errors in the options themselves are expected to end with
    // the hint to see --help, while the path errors are matched by their reason only. The log file
    // row stops at the opening quote because the folder's path differs on each run.
    const Case cases[] = {
        {"good",
         {"--offscreen", "--seconds", "3", "--screenshot", dir.Str() + "/a.png", "--log-file", dir.Str() + "/l"},
         ""},
        {"unknown option", {"--offscreen", "--fullscreen"}, "unknown option '--fullscreen' (see --help)"},
        {"bad value", {"--seconds", "soon"}, "--seconds: 'soon' is not a number of seconds >= 0 (see --help)"},
        {"missing value", {"--level"}, "--level needs a number (see --help)"},
        {"fast drawn", {"--offscreen", "--fast"}, "--fast needs --headless (see --help)"},
        {"screenshot folder", {"--offscreen", "--screenshot", missing + "/a.png"}, "does not exist"},
        {"log file folder", {"--log-file", missing + "/crayon.log"}, "the log file '"},
        {"log file is a folder", {"--log-file", dir.Str()}, "it is a folder"},
    };
    for (const Case& c : cases) {
        std::string line;
        const bool ok = crayon::CheckLaunchOptions(c.args, line);
        // An empty message marks the row whose options are good, so the check must succeed for
        // that row and fail for the others.
        EXPECT_EQ(ok, *c.message == '\0') << c.name << ": " << line;
        // The remaining checks describe the refusal line, which a successful check has no need of.
        if (ok) continue;
        // Position 0 makes this a prefix test: a refusal starts with the program's name, so its
        // source is clear in a terminal or a script's output.
        EXPECT_EQ(line.rfind("crayon: ", 0), 0u) << c.name << ": " << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << c.name << ": " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << c.name << ": " << line;
    }
    // The good row named this path as its log file and passed, so its absence shows that the check
    // does not leave the file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "l")) << "checking makes no file";
}

}  // namespace
