/*
 * Checks how the GM settings are put together from the command line, the environment, config.json
 * and the build defaults, and which results are then refused. The fixture stands in for the
 * outside world: tests fill its variable map and its temporary folder, call Load and look at the
 * values, their recorded sources and the captured log. A value that cannot be parsed is logged
 * during loading and the next source is asked, while one that parses but cannot be worked with is
 * reported afterwards by Refusals(). The last test calls the URL and id parsers directly, without
 * the fixture.
 */
#include "engine/platform/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "tests/support/test_app.h"

namespace {

using engine::GmCommandLine;
using engine::GmSettings;
using engine::SettingSource;

// gtest builds a new fixture object for each test, so _env and _dir start out fresh there; a test
// that loops over cases has to clear them itself between rows.
class GmSettingsTest : public ::testing::Test {
protected:
    // Earlier tests of the same process may have replaced the current settings.
    void SetUp() override { engine::ResetProcessState(); }

    // The lookup returns a pointer into a string owned by _env, which holds only while that entry
    // is unchanged. Null means the variable is not set; a variable set to "" gives a non-null
    // pointer to an empty text.
    GmSettings Load(const GmCommandLine& cli = {}) {
        return GmSettings::Load(cli, _dir.Str(), [this](const char* name) -> const char* {
            auto it = _env.find(name);
            return it == _env.end() ? nullptr : it->second.c_str();
        });
    }
    // The stream is a temporary, closed at the end of the statement, so a Load right after it
    // reads the complete text. A file already there is overwritten.
    void WriteConfig(const std::string& text) { std::ofstream(_dir.Path() / "config.json") << text; }

    testing_support::TempDir _dir;
    std::map<std::string, std::string> _env;
};

TEST_F(GmSettingsTest, EachSettingTakesTheFirstSourceThatGivesIt) {
    struct Case {
        const char* name;
        bool cli, env, file;
        SettingSource expected;
    };
    // The last row leaves a gap in the middle: with no environment, the three settings come from
    // the command line while the secret key, which has no place there, falls to the file.
    const Case cases[] = {
        {"all", true, true, true, SettingSource::CommandLine},
        {"env and file", false, true, true, SettingSource::Environment},
        {"file only", false, false, true, SettingSource::ConfigFile},
        {"none", false, false, false, SettingSource::BuildDefault},
        {"cli and file", true, false, true, SettingSource::CommandLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _env.clear();
        // Removing a file that is not there is no error, so this also works for the first row and
        // after rows without a file.
        std::filesystem::remove(_dir.Path() / "config.json");
        GmCommandLine cli;
        if (c.cli) {
            cli.gmUrl = "https://cli.example";
            cli.caFile = "/cli/ca.pem";
            cli.gameId = 1;
        }
        if (c.env) {
            // The slash at the end of this URL and the two at the end of the file's URL are taken
            // off by loading, so the expected values below have none.
            _env = {{"CRAYON_GM_URL", "https://env.example/"},
                    {"CRAYON_GM_CA_FILE", "/env/ca.pem"},
                    {"CRAYON_GM_GAME_ID", "2"},
                    {"CRAYON_GM_SECRET_KEY", "env-secret"}};
        }
        if (c.file) {
            WriteConfig(R"({"gmUrl": "https://file.example//", "caFile": "/file/ca.pem", "gameId": 3,
                            "secretKey": "file-secret"})");
        }
        GmSettings s = Load(cli);
        EXPECT_EQ(s.gmUrlSource, c.expected);
        EXPECT_EQ(s.caFileSource, c.expected);
        EXPECT_EQ(s.gameIdSource, c.expected);
        switch (c.expected) {
            case SettingSource::CommandLine:
                EXPECT_EQ(s.gmUrl, "https://cli.example");
                EXPECT_EQ(s.caFile, "/cli/ca.pem");
                EXPECT_EQ(s.gameId, 1);
                break;
            case SettingSource::Environment:
                EXPECT_EQ(s.gmUrl, "https://env.example");
                EXPECT_EQ(s.caFile, "/env/ca.pem");
                EXPECT_EQ(s.gameId, 2);
                break;
            case SettingSource::ConfigFile:
                EXPECT_EQ(s.gmUrl, "https://file.example");
                EXPECT_EQ(s.caFile, "/file/ca.pem");
                EXPECT_EQ(s.gameId, 3);
                break;
            case SettingSource::BuildDefault:
                EXPECT_EQ(s.caFile, "");
                // The default is compared with Current() rather than spelled out. That depends on
                // the reset in SetUp: settings left over from an earlier test could differ from
                // the defaults.
                EXPECT_EQ(s.gmUrl, GmSettings::Current().gmUrl);
                break;
        }
        // The secret key skips the command line.
        EXPECT_EQ(s.secretKey, c.env ? "env-secret" : c.file ? "file-secret" : "");
    }
}

TEST_F(GmSettingsTest, BadValuesAreLoggedAndTheNextSourceIsUsed) {
    WriteConfig(R"({"gmUrl": "https://file.example", "gameId": 3, "secretKey": "file-secret"})");
    // Three ways to be passed over: a scheme that is not accepted, digits followed by a letter,
    // and an empty text. The first two are also logged under the variable's name.
    _env = {{"CRAYON_GM_URL", "ftp://nope"}, {"CRAYON_GM_GAME_ID", "12x"}, {"CRAYON_GM_SECRET_KEY", ""}};
    engine::LogCapture log;
    GmSettings s = Load();
    EXPECT_EQ(s.gmUrl, "https://file.example");
    EXPECT_EQ(s.gameId, 3);
    EXPECT_EQ(s.secretKey, "file-secret");  // an empty variable counts as not given
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "CRAYON_GM_URL"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "CRAYON_GM_GAME_ID"));

    // A broken file is named in the log; the build defaults stay.
    log.Clear();
    _env.clear();
    // The JSON stops after the colon, so the file as a whole cannot be parsed. The environment was
    // emptied first, or it could still supply a URL and hide the fallback to the build default.
    WriteConfig("{\"gmUrl\": ");
    s = Load();
    EXPECT_EQ(s.gmUrlSource, SettingSource::BuildDefault);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, (_dir.Path() / "config.json").string()));

    // Wrong types in the file; a relative CA file is found next to it.
    log.Clear();
    WriteConfig(R"({"gmUrl": 5, "gameId": -1, "secretKey": "s", "caFile": "certs/ca.pem"})");
    s = Load();
    // Entries are judged one by one: the number given as gmUrl and the negative gameId fall back
    // to the build defaults, while caFile from the same object is still used.
    EXPECT_EQ(s.gmUrlSource, SettingSource::BuildDefault);
    EXPECT_EQ(s.gameIdSource, SettingSource::BuildDefault);
    EXPECT_EQ(s.caFile, (_dir.Path() / "certs/ca.pem").string());
    EXPECT_TRUE(log.Contains("\"gmUrl\""));
    EXPECT_TRUE(log.Contains("\"gameId\""));
    // The secret in this file is the single letter s, so it is searched for with its quotes; a
    // bare s would match ordinary words of the messages.
    for (auto& line : log.Lines()) EXPECT_EQ(line.text.find("\"s\""), std::string::npos);
}

// Settings the client cannot work with are refused with the setting, its value and where it came
// from; the game does not start with them.
TEST_F(GmSettingsTest, UnusableSettingsAreRefusedNamingTheirSource) {
    // The file holds a certificate's first line and nothing more, yet the "usable" row passes with
    // it: Refusals() does not ask for a complete certificate.
    const std::string readableCa = (_dir.Path() / "ca.pem").string();
    std::ofstream(readableCa) << "-----BEGIN CERTIFICATE-----\n";
    const std::string config = (_dir.Path() / "config.json").string();
    struct Case {
        const char* name;
        // Filled by position as URL, CA file and game id; an empty {} leaves that one not given.
        GmCommandLine cli;
        std::map<std::string, std::string> env;
        // Null: the row has no config file.
        const char* file;
        std::vector<std::string> parts;  // all in the one refusal; none: nothing refused
    };
    // Each refused row spoils one setting and leaves the others usable, build defaults included,
    // because exactly one refusal is demanded. Game id 0 and http URLs get through the parsers, as
    // the last test shows, and are turned down only at this later stage.
    const Case cases[] = {
        {"usable", {"https://gm.example", readableCa, 7}, {}, nullptr, {}},
        {"game id 0, command line",
         {"https://gm.example", {}, 0},
         {},
         nullptr,
         {"gameId 0", "the command line (--game-id)"}},
        {"game id 0, environment",
         {},
         {{"CRAYON_GM_GAME_ID", "0"}},
         nullptr,
         {"gameId 0", "the environment (CRAYON_GM_GAME_ID)"}},
        {"game id 0, file", {}, {}, R"({"gameId": 0})", {"gameId 0", "the config file '" + config + "' (\"gameId\")"}},
        {"http, command line",
         {"http://gm.example", {}, 7},
         {},
         nullptr,
         {"gmUrl 'http://gm.example'", "the command line (--gm-url)", "https://"}},
        {"http, environment",
         {},
         {{"CRAYON_GM_URL", "HTTP://10.0.0.1:80"}},
         nullptr,
         {"gmUrl 'HTTP://10.0.0.1:80'", "the environment (CRAYON_GM_URL)"}},
        {"http, file", {}, {}, R"({"gmUrl": "http://file.example"})", {"gmUrl 'http://file.example'", "(\"gmUrl\")"}},
        {"no CA file, environment",
         {},
         {{"CRAYON_GM_CA_FILE", "/nonexistent/ca.pem"}},
         nullptr,
         {"caFile '/nonexistent/ca.pem'", "the environment (CRAYON_GM_CA_FILE)", "cannot be read"}},
        {"CA file a folder, command line",
         {{}, _dir.Str(), {}},
         {},
         nullptr,
         {"caFile '" + _dir.Str() + "'", "the command line (--ca-file)", "not a regular file"}},
        {"CA file missing, file",
         {},
         {},
         R"({"caFile": "certs/none.pem"})",
         {"caFile '" + (_dir.Path() / "certs/none.pem").string() + "'", "(\"caFile\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _env = c.env;
        std::filesystem::remove(config);
        if (c.file) WriteConfig(c.file);
        std::vector<std::string> refused = Load(c.cli).Refusals();
        if (c.parts.empty()) {
            // The streamed part is evaluated only when the check fails, so front() is never called
            // on an empty vector.
            EXPECT_TRUE(refused.empty()) << refused.front();
            continue;
        }
        // ASSERT rather than EXPECT, since the next line reads refused[0] and needs it to exist.
        ASSERT_EQ(refused.size(), 1u);
        for (const std::string& part : c.parts) EXPECT_NE(refused[0].find(part), std::string::npos) << refused[0];
    }
}

// Only a regular file of at most 1 MB is read as config.json: a FIFO would block the start for
// ever and a link to a device would never end.
TEST_F(GmSettingsTest, AConfigFileThatIsNoRegularFileIsRefused) {
    const std::filesystem::path config = _dir.Path() / "config.json";
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing. An ASSERT inside one
        // leaves only the lambda, not the test.
        void (*make)(const std::filesystem::path&);
        const char* why;
    };
    const Case cases[] = {
        {"fifo", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"device link", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "not a regular file"},
        {"too large",
         [](const std::filesystem::path& p) {
             // The padding alone is 1024 * 1024 = 1048576 bytes, and the JSON around it pushes the
             // file over the limit. The text is valid and gives gameId 3, so its size is the only
             // reason for not using it.
             std::ofstream out(p);
             out << R"({"gameId": 3, "pad": ")" << std::string(1024 * 1024, 'x') << "\"}";
         },
         "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all also clears away the folder case, and it removes the device link itself
        // without following it.
        std::filesystem::remove_all(config);
        c.make(config);
        engine::LogCapture log;
        GmSettings s = Load();
        EXPECT_EQ(s.gameIdSource, SettingSource::BuildDefault);
        EXPECT_TRUE(log.Contains(engine::LogType::Error, config.string() + "' is refused (")) << c.name;
        EXPECT_TRUE(log.Contains(engine::LogType::Error, c.why)) << c.name;
    }
    std::filesystem::remove_all(config);
    // The same path now holds an ordinary file and is read, so a refusal does not stick to later
    // loads.
    WriteConfig(R"({"gameId": 3})");
    EXPECT_EQ(Load().gameId, 3);
}

TEST_F(GmSettingsTest, DescribeNeverShowsTheSecretKey) {
    _env = {{"CRAYON_GM_SECRET_KEY", "hunter2-very-secret"}};
    GmSettings s = Load();
    std::string text = s.Describe();
    // Only the first part of the key is searched for, so a shortened form that still shows its
    // beginning would fail as well.
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_NE(text.find("secretKey set (environment)"), std::string::npos) << text;
}

TEST(GmSettingsParsing, UrlsAndGameIds) {
    struct UrlCase {
        const char* text;
        const char* normal;  // null: refused
    };
    // Trailing slashes all go and the scheme keeps its case. A missing scheme, a missing host, a
    // space or a line break is refused.
    const UrlCase urls[] = {
        {"https://gm.example.com/tracker/", "https://gm.example.com/tracker"},
        {"HTTP://127.0.0.1:8443", "HTTP://127.0.0.1:8443"},
        {"https://h///", "https://h"},
        {"https://", nullptr},
        {"https:///path", nullptr},
        {"gm.example.com", nullptr},
        {"https://a b", nullptr},
        {"https://a\nb", nullptr},
    };
    for (const UrlCase& c : urls) {
        std::string url, error;
        bool ok = engine::NormalizeGmUrl(c.text, url, error);
        EXPECT_EQ(ok, c.normal != nullptr) << c.text;
        // c.normal is tested too, so a URL accepted by mistake fails the check above without being
        // compared with a null pointer.
        if (ok && c.normal) {
            EXPECT_EQ(url, c.normal);
        }
        if (!ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    struct IdCase {
        const char* text;
        int id;  // -1: refused
    };
    // 2147483647 is the largest 32-bit int; one more is refused instead of wrapping round. A sign,
    // a leading space and an exponent are refused too.
    const IdCase ids[] = {{"0", 0},    {"42", 42}, {"2147483647", 2147483647}, {"2147483648", -1}, {"-1", -1}, {"", -1},
                          {"1e3", -1}, {" 7", -1}, {"99999999999", -1}};
    for (const IdCase& c : ids) {
        // No row expects -5, so a parser that reports success without writing the id is noticed.
        int id = -5;
        bool ok = engine::ParseGameId(c.text, id);
        EXPECT_EQ(ok, c.id >= 0) << c.text;
        if (ok) {
            EXPECT_EQ(id, c.id);
        }
    }
}

}  // namespace
