// The shipped levels and the tools that keep them good: the level checker on the shipped list
// and on broken fixtures, a recorded run replayed frame for frame, and pictures of an early, a
// middle and the last level in play.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/level_checker.h"
#include "engine/assets/resources.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// Tests the levels mostly from outside: RunGame starts the built game through a shell, and the
// tests then judge its exit status and the output, report, log, recording and picture files it
// leaves, read back whole with ReadAll. The broken-level test instead calls CheckLevel in this
// process, moving the shared resource root to its fixtures and back. Runs that are compared with
// each other get the same level but separate data folders, so nothing stored by one can change the
// next.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game binary with `args`; its output goes to `log`. Returns the exit status.
int RunGame(const std::string& args, const std::filesystem::path& log) {
    // `args` is pasted in as it stands, so the shell splits it into options; the log path is
    // quoted and survives spaces. The order of the redirections matters: stderr joins the file
    // only because stdout already points there.
    const std::string command = std::string(CRAYON_EXE) + " " + args + " > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code: on Linux an exit code of 3 arrives as
    // 768. A status that is no normal exit becomes -1, which still fails a comparison with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LevelCheckTest, TheShippedLevelsAreSound) {
    testing_support::TempDir dir;
    EXPECT_EQ(RunGame("--check-levels", dir.Path() / "out.txt"), 0) << ReadAll(dir.Path() / "out.txt");
    const std::string out = ReadAll(dir.Path() / "out.txt");
    // The status alone would not show how many levels were looked at, so the summary must name all
    // 30. The number has to change with the shipped list.
    EXPECT_NE(out.find("check-levels: 30 level(s), 0 problem(s)"), std::string::npos) << out;
}

TEST(LevelCheckTest, EachBrokenLevelFailsWithItsOwnMessage) {
    // The root is process-wide and stays changed until the last line of this test. The checks in
    // between are EXPECTs, which do not return early, so that line is reached after a failed check
    // too.
    engine::Resources::SetRoot(std::filesystem::path(CRAYON_SOURCE_DIR) / "tests/app/fixtures/levels");
    // One expected problem: `path` and `field` must match exactly, while `message` need only be a
    // part of the reported text.
    struct Case {
        const char* level;
        const char* path;
        const char* field;
        const char* message;
    };
    // A level may have several rows, one for each problem expected of it. An empty field means the
    // problem is reported against the level as a whole, as when it does not load.
    const Case cases[] = {
        {"NoSky", "Level_NoSky", "LevelBehaviour._skybox", "no sky material"},
        {"NoSky", "Level_NoSky", "MovementController", "exactly one crayon"},
        {"TwoTracks", "Level_TwoTracks", "Spline", "exactly one track spline, found 2"},
        {"OffTrack", "Level_OffTrack/Obstacles/Far", "SplinePositioner._distance", "is off the track"},
        {"OffTrack", "Level_OffTrack/Obstacles/Wide", "SplinePositioner._motionOffset", "outside the crayon's reach"},
        {"Dangling", "Level_Dangling", "", "does not load"},
        {"NoEnd", "Level_NoEnd/EndPlatform", "EndGamePlaneBehaviour", "no final plane"},
        {"NoEnd", "Level_NoEnd/EndPlatform", "EndGamePlaneBehaviour", "no multiplier planes"},
        {"NoEnd", "Level_NoEnd/Player", "CrayonStackController", "exactly one CrayonStackController"},
        {"NoEnd", "Level_NoEnd", "CrayonColors.ColorMaterialList", "at least two colours"},
        {"Misspelt", "Level_Misspelt", "",
         "object \"Level_Misspelt/Obstacles/Wall\", component \"SplinePositioner\", field \"_distanse\": no such "
         "field"},
    };
    for (const Case& c : cases) {
        const std::vector<LevelProblem> problems = CheckLevel(c.level);
        bool found = false;
        std::string all;
        // Further problems in the same level do not fail the row; they are gathered so that a
        // failure can show everything the checker said.
        for (const LevelProblem& p : problems) {
            all += p.ToString() + "\n";
            if (p.path == c.path && p.field == c.field && p.message.find(c.message) != std::string::npos) found = true;
        }
        EXPECT_TRUE(found) << c.level << ": expected \"" << c.message << "\" at " << c.path << " " << c.field << " in\n"
                           << all;
    }
    // With two tracks there is no one track to measure the placements against: nothing is said
    // about them.
    for (const LevelProblem& p : CheckLevel("TwoTracks"))
        EXPECT_EQ(p.field.rfind("SplinePositioner", 0), std::string::npos) << p.ToString();
    engine::Resources::SetRoot(std::filesystem::path(CRAYON_SOURCE_DIR) / "assets");
}

// --play-levels ends the run cleanly once that many levels have been played to the end (their
// game over panel left), with the last level's advance stored.
TEST(PlayLevelsTest, TheRunQuitsCleanlyAfterThatManyLevels) {
    testing_support::TempDir dir;
    const std::string d = dir.Str();
    ASSERT_EQ(
        RunGame("--headless --fast --autoplay --seed 3 --play-levels 2 --seconds 600 --report " + d +
                    "/report.jsonl --data-dir " + d + "/data --log-file " + d + "/log.txt --gm-url https://127.0.0.1:9",
                dir.Path() / "out.txt"),
        0)
        << ReadAll(dir.Path() / "out.txt");
    const std::string out = ReadAll(dir.Path() / "out.txt");
    EXPECT_NE(out.find("[crayon] 2 levels played: quitting"), std::string::npos) << out;
    std::istringstream report(ReadAll(dir.Path() / "report.jsonl"));
    int lines = 0;
    // getline yields nothing after the final newline, so "a\nb\n" counts as 2 lines.
    for (std::string line; std::getline(report, line);) ++lines;
    EXPECT_EQ(lines, 2);
    const std::string log = ReadAll(dir.Path() / "log.txt");
    size_t ended = 0;
    // Each search resumes one character past the last hit, so every occurrence is counted once and
    // the loop ends at npos.
    for (size_t at = log.find("Level ended: "); at != std::string::npos; at = log.find("Level ended: ", at + 1))
        ++ended;
    EXPECT_EQ(ended, 2u) << "no third level was played to its end";
}

TEST(ReplayTest, ARecordedRunReplaysToTheSameReportLines) {
    testing_support::TempDir dir;
    const std::string d = dir.Str();
    // Shared by the recording and the replay so that both play under the same conditions. The seed
    // and the autoplay option go to the first run alone; the second is driven by the recording.
    // The outer spaces keep the options apart from the path before them.
    const std::string common = " --headless --fast --level 2 --seconds 40 --gm-url https://127.0.0.1:9 ";
    ASSERT_EQ(RunGame("--autoplay --seed 4 --record " + d + "/run.jsonl --report " + d + "/a.jsonl --data-dir " + d +
                          "/a" + common,
                      dir.Path() / "a.log"),
              0)
        << ReadAll(dir.Path() / "a.log");
    ASSERT_EQ(RunGame("--replay " + d + "/run.jsonl --report " + d + "/b.jsonl --data-dir " + d + "/b" + common,
                      dir.Path() / "b.log"),
              0)
        << ReadAll(dir.Path() / "b.log");
    const std::string first = ReadAll(dir.Path() / "a.jsonl"), second = ReadAll(dir.Path() / "b.jsonl");
    // ReadAll returns an empty string for a missing file, so two runs without a report would
    // otherwise compare as equal.
    ASSERT_FALSE(first.empty()) << "the recorded run finished no level";
    EXPECT_EQ(first, second);
}

// The novice bot reacts late and wanders, but from its own seed: the same seed plays the same
// run, event for event, and its finger moves differently from the good bot's.
TEST(NoviceBotTest, TheSameSeedPlaysTheSameRunAndNotTheGoodBotsOne) {
    testing_support::TempDir dir;
    const std::string d = dir.Str();
    // Plays one level with the given bot and returns its recording; `name` keeps the files of each
    // run apart. The check is an EXPECT because a fatal assertion cannot be used in a lambda that
    // returns a value.
    auto run = [&](const std::string& bot, const std::string& name) {
        EXPECT_EQ(
            RunGame("--headless --fast --bot " + bot + " --seed 5 --level 2 --play-levels 1 --seconds 600 --record " +
                        d + "/" + name + ".jsonl --data-dir " + d + "/" + name + " --gm-url https://127.0.0.1:9",
                    dir.Path() / (name + ".log")),
            0)
            << ReadAll(dir.Path() / (name + ".log"));
        return ReadAll(dir.Path() / (name + ".jsonl"));
    };
    const std::string first = run("novice", "a"), second = run("novice", "b"), good = run("good", "c");
    ASSERT_FALSE(first.empty()) << "the novice's run recorded nothing";
    EXPECT_EQ(first, second);
    // Seed and level are the same for both bots, so the difference comes from the bot.
    EXPECT_NE(first, good);
}

TEST(LevelPicturesTest, AnEarlyAMiddleAndTheLastLevelInPlay) {
    testing_support::TempDir dir;
    for (int level : {1, 15, 30}) {
        const std::filesystem::path picture =
            testing_support::TestOutputDir() / ("level_" + std::to_string(level) + "_in_play.png");
        // The output folder is not the temporary one, so a picture from an earlier run could still
        // be there and satisfy the existence check below.
        std::filesystem::remove(picture);
        // The picture is asked for at 6 seconds and the run lasts 6.5, which leaves half a second
        // after it.
        const std::string args = "--offscreen --autoplay --seed 1 --level " + std::to_string(level) +
                                 " --seconds 6.5 --screenshot '" + picture.string() +
                                 "' --screenshot-at 6 --data-dir " + dir.Str() + "/" + std::to_string(level) +
                                 " --gm-url https://127.0.0.1:9";
        const int status = RunGame(args, dir.Path() / "log.txt");
        // Skips only when the run failed and its log says it cannot draw; other failures go on to
        // the checks below. The skip leaves the whole test, so the remaining levels are not tried.
        if (status != 0 && ReadAll(dir.Path() / "log.txt").find("cannot draw") != std::string::npos)
            GTEST_SKIP() << "no offscreen GL here";
        EXPECT_EQ(status, 0) << ReadAll(dir.Path() / "log.txt");
        ASSERT_TRUE(std::filesystem::exists(picture)) << picture;
        // An almost blank frame compresses to a small PNG, so the least size tells a drawn level
        // from an empty one.
        EXPECT_GT(std::filesystem::file_size(picture), 20000u);
    }
}

}  // namespace
}  // namespace crayon
