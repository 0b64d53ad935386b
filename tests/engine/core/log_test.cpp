// The log's sinks: a run's log file starts fresh and keeps the previous one once, stays under its
// cap however much is written, folds a line repeated in a short time, and a quiet terminal shows
// only what is meant for everyone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tests/support/test_app.h"

namespace {

namespace fs = std::filesystem;
using engine::Debug;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The texts of a log file's lines, without their time stamps.
std::vector<std::string> Texts(const fs::path& path) {
    std::vector<std::string> texts;
    std::istringstream in(ReadAll(path));
    for (std::string line; std::getline(in, line);) texts.push_back(line.substr(line.find(' ') + 1));
    return texts;
}

// The log on the test clock, with the terminal off, for the length of a test.
class LogSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::SetClock(&_clock);
        Debug::SetConsoleEnabled(false);
    }
    void TearDown() override {
        Debug::CloseLogFile();
        Debug::SetLogFileCap(Debug::kDefaultLogFileCap);
        Debug::SetConsoleEnabled(true);
        Debug::SetVerboseConsole();
        engine::Time::SetClock(nullptr);
    }
    void Advance(double seconds) { _clock.Advance(seconds); }
    fs::path File(const char* name) const { return _dir.Path() / name; }

    engine::TestClock _clock;
    testing_support::TempDir _dir;
};

TEST_F(LogSinkTest, EachRunStartsANewFileAndKeepsThePreviousOneOnce) {
    const fs::path log = File("crayon.log"), old = File("crayon.old.log");
    for (const char* run : {"first", "second", "third"}) {
        ASSERT_TRUE(Debug::OpenLogFile(log.string()));
        Debug::Log(std::string("[Test] the ") + run + " run");
        Debug::CloseLogFile();
    }
    EXPECT_EQ(Texts(log), std::vector<std::string>{"[Test] the third run"});
    EXPECT_EQ(Texts(old), std::vector<std::string>{"[Test] the second run"});
    EXPECT_EQ(std::distance(fs::directory_iterator(_dir.Path()), fs::directory_iterator()), 2);
}

TEST(LogFileNames, ThePreviousRunsNameKeepsTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"crayon.log", "crayon.old.log"},
        {"/d/log.txt", "/d/log.old.txt"},
        {"log", "log.old"},
        {"/d.x/log", "/d.x/log.old"},
        {".log", ".log.old"},
        {"a/.hidden", "a/.hidden.old"},
    };
    for (const auto& [path, old] : cases) EXPECT_EQ(Debug::OldLogPath(path), old) << path;
}

// A long run writes far more than the cap: the file never passes it, the newest lines are
// there, and the oldest are dropped from a line's start with a note that says so.
TEST_F(LogSinkTest, ALongRunsLogStaysUnderItsCap) {
    const size_t cap = 64 * 1024;
    Debug::SetLogFileCap(cap);
    const fs::path log = File("long.log");
    ASSERT_TRUE(Debug::OpenLogFile(log.string()));
    size_t largest = 0;
    for (int i = 0; i < 20000; ++i) {
        Debug::Log("[Test] line " + std::to_string(i) + " of a long run, long enough to fill the file quickly");
        Advance(0.02);
        if (i % 100 == 0) largest = std::max<size_t>(largest, fs::file_size(log));
    }
    Debug::CloseLogFile();
    EXPECT_LE(largest, cap);
    EXPECT_LE(fs::file_size(log), cap);
    const std::vector<std::string> texts = Texts(log);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts.front().find("oldest"), std::string::npos) << texts.front();
    EXPECT_EQ(texts[1].rfind("[Test] line ", 0), 0u) << "cut in the middle of a line: " << texts[1];
    EXPECT_EQ(texts.back().find("[Test] line 19999 "), 0u) << texts.back();
    EXPECT_FALSE(fs::exists(File("long.log.trim")));
}

TEST_F(LogSinkTest, ALineRepeatedInAShortTimeIsFolded) {
    const fs::path log = File("fold.log");
    ASSERT_TRUE(Debug::OpenLogFile(log.string()));
    engine::LogCapture capture;
    for (int i = 0; i < 5; ++i) {
        Debug::LogWarning("[Test] again");
        Advance(0.1);
    }
    Debug::Log("[Test] something else");
    Debug::Log("[Test] once more");
    Advance(2);  // past the gap: the same line is written again
    Debug::Log("[Test] once more");
    // Repeated every frame without end, the count is still written every ten seconds.
    for (int i = 0; i < 1000; ++i) {
        Debug::Log("[Test] every frame");
        Advance(0.03);
    }
    Debug::Log("[Test] last");
    Debug::Log("[Test] last");
    Debug::CloseLogFile();

    const std::vector<std::string> expected = {
        "Warning: [Test] again",     "\u2026 repeated 4 times", "[Test] something else",     "[Test] once more",
        "[Test] once more",          "[Test] every frame",      "\u2026 repeated 333 times", "[Test] every frame",
        "\u2026 repeated 333 times", "[Test] every frame",      "\u2026 repeated 331 times", "[Test] last",
        "\u2026 repeated 1 time",
    };
    EXPECT_EQ(Texts(log), expected);
    EXPECT_EQ(capture.Count("[Test] again"), 5u) << "listeners get every line";
    EXPECT_EQ(capture.Count("[Test] every frame"), 1000u);
}

// The terminal without --verbose: errors, warnings and status lines; the developers' lines only
// in the file. Verbose, it shows them all.
TEST_F(LogSinkTest, AQuietTerminalShowsOnlyWhatIsMeantForEveryone) {
    const fs::path log = File("quiet.log");
    ASSERT_TRUE(Debug::OpenLogFile(log.string()));
    auto writeAll = [] {
        Debug::Log("[app] status: ready");
        Debug::Log("Begin TRANSITION");
        Debug::LogDeveloperWarning("There is not an active tutorial!");
        Debug::LogDebug("[Window] vertical sync is not available");
        Debug::LogWarning("[Test] a warning");
        Debug::LogError("[Test] an error");
    };
    Debug::SetConsoleEnabled(true);
    Debug::SetQuietConsole([](std::string_view line) { return line.rfind("[app] ", 0) == 0; });
    testing::internal::CaptureStderr();
    writeAll();
    const std::string quiet = testing::internal::GetCapturedStderr();
    Debug::SetVerboseConsole();
    testing::internal::CaptureStderr();
    Advance(2);
    writeAll();
    const std::string verbose = testing::internal::GetCapturedStderr();
    Debug::CloseLogFile();

    EXPECT_EQ(quiet, "[app] status: ready\nWarning: [Test] a warning\nError: [Test] an error\n");
    const std::string all =
        "[app] status: ready\nBegin TRANSITION\nWarning: There is not an active tutorial!\n"
        "[DEBUG] [Window] vertical sync is not available\nWarning: [Test] a warning\nError: [Test] an error\n";
    EXPECT_EQ(verbose, all);
    std::string file;
    for (const std::string& text : Texts(log)) file += text + "\n";
    EXPECT_EQ(file, all + all);
}

// A log file that is not a regular one (a pipe, a terminal) is written as it is, never moved.
TEST_F(LogSinkTest, ANonRegularLogFileIsNotMoved) {
    ASSERT_TRUE(Debug::OpenLogFile("/dev/null"));
    Debug::Log("[Test] into the void");
    Debug::CloseLogFile();
    EXPECT_TRUE(fs::exists("/dev/null"));
    EXPECT_FALSE(fs::exists("/dev/null.old"));
}

}  // namespace
