// The game binary refuses, before any game starts, a data directory it cannot use and settings
// the client cannot work with: exit status 2 and a message that says why.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_app.h"

#ifndef CRAYON_EXE
#error "CRAYON_EXE must name the game binary"
#endif

namespace {

namespace fs = std::filesystem;

// Runs the real binary as a child process and judges it by its exit status and error text alone.
// Each RefusalCase prepares a scratch folder and fills in the arguments, environment and expected
// messages; the test then passes these to RunGame, which forks, redirects the output, executes the
// binary, waits and returns an Outcome. The preparation has to come first, because the binary
// looks at the folder as soon as it starts. Status 2 is the refusal, while 120 and 121 come from
// the child itself when the binary could not be launched.
struct Outcome {
    int status = -1;  // the exit status; -1 when it did not exit normally (killed, aborted)
    std::string errors;
};

// Runs the binary with only the given environment, stdout dropped and stderr kept.
Outcome RunGame(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& errFile) {
    // The short time limit ends the run soon if the binary does not refuse, so the test fails on
    // the status rather than waiting on a game.
    std::vector<std::string> argvText = {CRAYON_EXE, "--headless", "--seconds", "0.2"};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // These hold pointers into the strings of argvText and envText, so neither vector may change
    // once its pointers are taken. execve needs a null pointer at the end of both arrays.
    std::vector<char*> argv, envp;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = env;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The argument and environment arrays are complete before the fork, leaving the child only
    // system calls to make.
    pid_t pid = fork();
    if (pid == 0) {
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = ::open("/dev/null", O_WRONLY);
        // Differs from the expected 2, so a failed redirection cannot pass for a refusal.
        if (err < 0 || null < 0) _exit(120);
        dup2(err, 2);
        dup2(null, 1);
        // Replaces the whole environment with envp and returns only on failure. No PATH search is
        // done, so argv[0] has to be a usable path.
        execve(argv[0], argv.data(), envp.data());
        // Ends the child without running the test program's exit handlers or flushing its copied
        // output buffers.
        _exit(121);
    }
    Outcome outcome;
    int status = 0;
    // The file is read only after the child has ended, when its error output is complete.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    outcome.errors = text.str();
    return outcome;
}

// setUp is a plain function pointer, so the lambdas below cannot capture anything and get all they
// need as parameters.
struct RefusalCase {
    const char* name;
    // Given the scratch folder: the arguments, the environment and the messages expected.
    void (*setUp)(const fs::path& scratch, std::vector<std::string>& args, std::vector<std::string>& env,
                  std::vector<std::string>& expected);
};

// Lets GoogleTest print a case by its name instead of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class LaunchRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LaunchRefusalTest, ExitsWithStatusTwoAndAMessage) {
    testing_support::TempDir scratch;
    std::vector<std::string> args, expected;
    // This is the whole base environment, so service settings in the shell that runs the tests do
    // not reach the game; a case adds its own.
    std::vector<std::string> env = {"HOME=" + scratch.Str(), "PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=offscreen"};
    GetParam().setUp(scratch.Path(), args, env, expected);
    Outcome outcome = RunGame(args, env, scratch.Path() / "stderr.txt");
    EXPECT_EQ(outcome.status, 2) << outcome.errors;
    // Each part is looked for separately, so the text between the parts and their order are left
    // open.
    for (const std::string& part : expected) EXPECT_NE(outcome.errors.find(part), std::string::npos) << outcome.errors;
}

// Gives the settings cases a directory that exists, so that the refusal comes from the setting
// under test. It appends to args, so assigning args afterwards would drop the option.
void UsableDataDir(const fs::path& scratch, std::vector<std::string>& args) {
    fs::create_directories(scratch / "data");
    args.push_back("--data-dir");
    args.push_back((scratch / "data").string());
}

INSTANTIATE_TEST_SUITE_P(Launches, LaunchRefusalTest,
                         ::testing::Values(
                             RefusalCase{"dataDirNameTooLong",
                                         [](const fs::path& s, std::vector<std::string>& args,
                                            std::vector<std::string>&, std::vector<std::string>& expected) {
                                             // A single name of 300 characters is over the usual
                                             // limit of 255 bytes, so creating the directory fails
                                             // with the system's own error text.
                                             args = {"--data-dir", (s / std::string(300, 'd')).string()};
                                             expected = {"crayon: cannot create data directory", "File name too long"};
                                         }},
                             RefusalCase{"dataDirSymbolicLinkLoop",
                                         [](const fs::path& s, std::vector<std::string>& args,
                                            std::vector<std::string>&, std::vector<std::string>& expected) {
                                             // The link's relative target is its own name, so
                                             // resolving any path through it never ends and the
                                             // system gives up with an error.
                                             fs::create_symlink("loop", s / "loop");
                                             args = {"--data-dir", (s / "loop" / "data").string()};
                                             expected = {"crayon: cannot create data directory", "symbolic links"};
                                         }},
                             RefusalCase{"dataDirFileInTheWay",
                                         [](const fs::path& s, std::vector<std::string>& args,
                                            std::vector<std::string>&, std::vector<std::string>& expected) {
                                             // The temporary stream closes at the end of the
                                             // statement, leaving a regular file where the path
                                             // needs a directory.
                                             std::ofstream(s / "file") << "x";
                                             args = {"--data-dir", (s / "file" / "data").string()};
                                             expected = {"crayon: cannot create data directory", "Not a directory"};
                                         }},
                             RefusalCase{"gameIdZero",
                                         [](const fs::path& s, std::vector<std::string>& args,
                                            std::vector<std::string>& env, std::vector<std::string>& expected) {
                                             UsableDataDir(s, args);
                                             env.push_back("CRAYON_GM_GAME_ID=0");
                                             expected = {"crayon: gameId 0 from the environment (CRAYON_GM_GAME_ID)"};
                                         }},
                             RefusalCase{"plainHttpService",
                                         [](const fs::path& s, std::vector<std::string>& args,
                                            std::vector<std::string>&, std::vector<std::string>& expected) {
                                             UsableDataDir(s, args);
                                             args.insert(args.end(), {"--gm-url", "http://127.0.0.1:9"});
                                             expected = {
                                                 "crayon: gmUrl 'http://127.0.0.1:9' from the command line (--gm-url)",
                                                 "https://"};
                                         }},
                             RefusalCase{"unreadableCaFile",
                                         [](const fs::path& s, std::vector<std::string>& args,
                                            std::vector<std::string>&, std::vector<std::string>& expected) {
                                             UsableDataDir(s, args);
                                             // The config file goes into the data directory, which
                                             // UsableDataDir must have created first. It names a
                                             // file that is never made.
                                             std::ofstream(s / "data" / "config.json")
                                                 << R"({"caFile": "missing-ca.pem"})";
                                             // The config gives only a bare file name; the message
                                             // is expected to show it resolved against the data
                                             // directory.
                                             expected = {"crayon: caFile '" + (s / "data" / "missing-ca.pem").string() +
                                                             "' from the config file",
                                                         "cannot be read"};
                                         }}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
