// The game binary as a process: asked to quit by a signal it quits cleanly in every mode (quit
// notices, saved data, the summary line, exit status 0) and a second signal ends it at once; a
// screenshot it could not write fails the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/process_state.h"
#include "engine/platform/player_prefs.h"
#include "tests/support/test_app.h"

#ifndef CRAYON_EXE
#error "CRAYON_EXE must name the game binary"
#endif

namespace {

// The game binary running with its output on a pipe.
class GameProcess {
public:
    // With withErrors, the error output comes through the same pipe.
    explicit GameProcess(const std::vector<std::string>& args, bool withErrors = false) {
        int fds[2];
        if (pipe(fds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            if (withErrors) dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            // Only what the arguments say: no service settings from the test's environment.
            for (const char* name :
                 {"CRAYON_GM_URL", "CRAYON_GM_CA_FILE", "CRAYON_GM_GAME_ID", "CRAYON_GM_SECRET_KEY", "CRAYON_DATA_DIR"})
                unsetenv(name);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(CRAYON_EXE));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(CRAYON_EXE, argv.data());
            _exit(127);
        }
        close(fds[1]);
        _out = fds[0];
    }
    ~GameProcess() {
        if (_pid > 0 && !_waited) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) close(_out);
    }
    pid_t Pid() const { return _pid; }

    // Reads output until it holds `text` or `seconds` have passed.
    bool WaitForOutput(const std::string& text, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (_output.find(text) == std::string::npos) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
        }
        return true;
    }
    // Waits for the process to end (reading the rest of its output); its wait status.
    int Wait() {
        while (ReadSome(30000)) {}
        int status = 0;
        waitpid(_pid, &status, 0);
        _waited = true;
        return status;
    }
    const std::string& Output() const { return _output; }

private:
    bool ReadSome(int timeoutMs) {
        pollfd p{_out, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(_out, buffer, sizeof buffer);
        if (n <= 0) return false;
        _output.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    bool _waited = false;
    std::string _output;
};

class GameBinaryTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ResetProcessState(); }

    // A run on its own data folder whose service refuses at once, so the client is ready
    // (offline) within a few frames.
    std::vector<std::string> Args(const char* mode = "--headless") const {
        return {mode, "--data-dir", _data.Str(), "--gm-url", "https://127.0.0.1:1", "--game-id", "1001"};
    }
    void SeedLastActive(const std::string& value) {
        ASSERT_TRUE(engine::PlayerPrefs::Open(_data.Str()));
        engine::PlayerPrefs::SetString("gmLastActiveAt", value);
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        engine::PlayerPrefs::Close();
    }
    std::string SavedLastActive() {
        EXPECT_TRUE(engine::PlayerPrefs::Open(_data.Str()));
        std::string value = engine::PlayerPrefs::GetString("gmLastActiveAt", "<none>");
        engine::PlayerPrefs::Close();
        return value;
    }

    testing_support::TempDir _data;
};

struct SignalCase {
    const char* name;
    const char* mode;
    int signal;
};
void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class QuitSignalTest : public GameBinaryTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(QuitSignalTest, QuitsCleanly) {
    SeedLastActive("01 January 2001");
    GameProcess game(Args(GetParam().mode));
    ASSERT_GT(game.Pid(), 0);
    if (!game.WaitForOutput("[crayon] client ready", 30)) {
        if (game.Wait() != 0 && std::string(GetParam().mode) == "--offscreen")
            GTEST_SKIP() << "no offscreen drawing here";
        FAIL() << game.Output();
    }
    ASSERT_EQ(kill(game.Pid(), GetParam().signal), 0);
    const int status = game.Wait();

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The summary line comes last.
    EXPECT_TRUE(std::regex_search(game.Output(), std::regex(R"(\d+ frames[^\n]*\n$)"))) << game.Output();
    // The quit notice stored the day of the quit over the seeded one.
    const std::string saved = SavedLastActive();
    EXPECT_NE(saved, "01 January 2001");
    EXPECT_TRUE(std::regex_match(saved, std::regex(R"(\d{2} [A-Z][a-z]+ \d{4})"))) << saved;
}

const SignalCase kSignalCases[] = {
    {"SigtermToAHeadlessRun", "--headless", SIGTERM},
    {"CtrlCToAHeadlessRun", "--headless", SIGINT},
    {"SigtermToAnOffscreenRun", "--offscreen", SIGTERM},
};
INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST_F(GameBinaryTest, ASecondSignalEndsTheRunAtOnce) {
    GameProcess game(Args());
    ASSERT_GT(game.Pid(), 0);
    ASSERT_TRUE(game.WaitForOutput("[crayon] client ready", 30)) << game.Output();
    // Held stopped, both signals are pending together, so the second reaches the process before
    // its next frame could finish the quit the first one asked for.
    ASSERT_EQ(kill(game.Pid(), SIGSTOP), 0);
    ASSERT_EQ(kill(game.Pid(), SIGINT), 0);
    ASSERT_EQ(kill(game.Pid(), SIGTERM), 0);
    ASSERT_EQ(kill(game.Pid(), SIGCONT), 0);
    const int status = game.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status) << ":\n" << game.Output();
    EXPECT_TRUE(WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM) << WTERMSIG(status);
}

// A picture the run cannot deliver ends it with a message and a non-zero status, before the
// game starts when that is already clear, and at the end otherwise.
TEST_F(GameBinaryTest, AScreenshotThatCannotBeTakenFailsTheRun) {
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        int status;
        const char* message;
    };
    const std::string missing = _data.Str() + "/no/such/folder/shot.png";
    const Case cases[] = {
        {"into a folder that does not exist", {"--screenshot", missing}, 2, "does not exist"},
        {"later than the end of the run",
         {"--screenshot", _data.Str() + "/late.png", "--screenshot-at", "5", "--seconds", "1"},
         2,
         "later than --seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = Args("--offscreen");
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        GameProcess game(args, true);
        const int status = game.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << game.Output();
        EXPECT_EQ(WEXITSTATUS(status), c.status) << game.Output();
        EXPECT_NE(game.Output().find(c.message), std::string::npos) << game.Output();
    }

    // Quit before the picture's time came.
    GameProcess game(
        [&] {
            std::vector<std::string> args = Args("--offscreen");
            for (const char* a : {"--screenshot-at", "60", "--screenshot"}) args.push_back(a);
            args.push_back(_data.Str() + "/never.png");
            return args;
        }(),
        true);
    if (!game.WaitForOutput("[crayon] client ready", 30)) {
        game.Wait();
        GTEST_SKIP() << "no offscreen drawing here: " << game.Output();
    }
    ASSERT_EQ(kill(game.Pid(), SIGTERM), 0);
    const int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << game.Output();
    EXPECT_EQ(WEXITSTATUS(status), 1) << game.Output();
    EXPECT_NE(game.Output().find("no screenshot"), std::string::npos) << game.Output();
    EXPECT_FALSE(std::filesystem::exists(_data.Path() / "never.png"));
}

// A wrong option costs nothing: one line that says why, status 2, and nothing made or started.
// --check-options says the same of a whole command line and runs nothing either.
TEST_F(GameBinaryTest, ABadOptionIsOneLineBeforeAnythingStarts) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* output;
    };
    const Case cases[] = {
        {{"--fullscreen"}, 2, "crayon: unknown option '--fullscreen' (see --help)\n"},
        {{"--offscreen", "--size", "big"},
         2,
         "crayon: --size: 'big' is not WIDTHxHEIGHT (1 to 16384 each) (see --help)\n"},
        {{"--check-options", "--headless", "--seconds", "-1"},
         2,
         "crayon: --seconds: '-1' is not a number of seconds >= 0 (see --help)\n"},
        {{"--check-options", "--offscreen", "--autoplay", "--seconds", "5"}, 0, ""},
    };
    const std::string data = _data.Str() + "/data";
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (const std::string& a : {std::string("--data-dir"), data}) args.push_back(a);
        GameProcess game(args, true);
        const int status = game.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << game.Output();
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args[0];
        EXPECT_EQ(game.Output(), c.output);
        EXPECT_FALSE(std::filesystem::exists(data)) << c.args[0] << ": the run went as far as its data directory";
    }
}

// The terminal of a drawn run shows the game's own lines; the engine's developer lines are in
// crayon.log in the data directory, and the run before keeps its log as crayon.old.log.
// --verbose prints them as well.
TEST_F(GameBinaryTest, ADrawnRunKeepsTheDevelopersLinesInItsLogFile) {
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = Args("--offscreen");
        for (const char* a : {"--autoplay", "--seed", "1", "--seconds", "2"}) args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        GameProcess game(args, true);
        const int status = game.Wait();
        return std::make_pair(status, game.Output());
    };
    auto read = [&](const char* name) {
        std::ifstream in(_data.Path() / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const auto [status, terminal] = run({});
    if (status != 0 && terminal.find("cannot draw") != std::string::npos) GTEST_SKIP() << "no offscreen drawing here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << terminal;
    EXPECT_NE(terminal.find("[crayon] client ready"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" frames, "), std::string::npos) << terminal;
    const std::string first = read("crayon.log");
    for (const char* line : {"Begin TRANSITION", "Level started: ", "[Application] first frame drawn"}) {
        EXPECT_EQ(terminal.find(line), std::string::npos) << line << " on the terminal:\n" << terminal;
        EXPECT_NE(first.find(line), std::string::npos) << line << " not in the log:\n" << first;
    }
    EXPECT_NE(first.find(" [crayon] client ready"), std::string::npos) << first;

    const auto [verboseStatus, verbose] = run({"--verbose"});
    ASSERT_TRUE(WIFEXITED(verboseStatus) && WEXITSTATUS(verboseStatus) == 0) << verbose;
    EXPECT_NE(verbose.find("Begin TRANSITION"), std::string::npos) << verbose;
    EXPECT_EQ(read("crayon.old.log"), first);
    EXPECT_NE(read("crayon.log"), first);
}

}  // namespace

namespace {

// The sounds of a headless run with SDL's disk audio driver, which writes what the device would
// play (32-bit float stereo) into a file; --mute opens no device at all.
TEST_F(GameBinaryTest, AHeadlessRunWritesItsSoundsThroughTheDiskDriver) {
    struct Case {
        const char* name;
        bool mute;
    };
    for (const Case c : {Case{"with sound", false}, Case{"muted", true}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = _data.Path() / (std::string(c.mute ? "muted" : "sound") + ".raw");
        std::vector<std::string> args = Args("--headless");
        for (const char* a : {"--autoplay", "--seconds", "6", "--seed", "6"}) args.push_back(a);
        if (c.mute) args.push_back("--mute");
        // The child inherits these; the test's own environment asks for the silent dummy driver.
        const std::string oldDriver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        GameProcess game(args, true);
        if (oldDriver.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        const int status = game.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << game.Output();
        EXPECT_EQ(WEXITSTATUS(status), 0) << game.Output();
        if (c.mute) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << game.Output();
        std::vector<float> samples;
        float s = 0;
        while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
        // Seconds of audio, loud enough to hear and never clipped.
        EXPECT_GT(samples.size(), 2u * 48000u * 3u);
        float peak = 0;
        size_t heard = 0;
        for (float v : samples) {
            peak = std::max(peak, std::abs(v));
            if (std::abs(v) > 0.01f) ++heard;
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 0.89f + 1e-6f);
        EXPECT_GT(heard, 48000u / 10) << "at least a tenth of a second of sound";
    }
}

}  // namespace
