#include "engine/platform/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "tests/support/test_app.h"

namespace {

using engine::GmCommandLine;
using engine::GmSettings;
using engine::SettingSource;

class GmSettingsTest : public ::testing::Test {
protected:
    GmSettings Load(const GmCommandLine& cli = {}) {
        return GmSettings::Load(cli, _dir.Str(), [this](const char* name) -> const char* {
            auto it = _env.find(name);
            return it == _env.end() ? nullptr : it->second.c_str();
        });
    }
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
        std::filesystem::remove(_dir.Path() / "config.json");
        GmCommandLine cli;
        if (c.cli) {
            cli.gmUrl = "https://cli.example";
            cli.caFile = "/cli/ca.pem";
            cli.gameId = 1;
        }
        if (c.env) {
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
                EXPECT_EQ(s.gmUrl, GmSettings::Current().gmUrl);
                break;
        }
        // The secret key skips the command line.
        EXPECT_EQ(s.secretKey, c.env ? "env-secret" : c.file ? "file-secret" : "");
    }
}

TEST_F(GmSettingsTest, BadValuesAreLoggedAndTheNextSourceIsUsed) {
    WriteConfig(R"({"gmUrl": "https://file.example", "gameId": 3, "secretKey": "file-secret"})");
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
    WriteConfig("{\"gmUrl\": ");
    s = Load();
    EXPECT_EQ(s.gmUrlSource, SettingSource::BuildDefault);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, (_dir.Path() / "config.json").string()));

    // Wrong types in the file; a relative CA file is found next to it.
    log.Clear();
    WriteConfig(R"({"gmUrl": 5, "gameId": -1, "secretKey": "s", "caFile": "certs/ca.pem"})");
    s = Load();
    EXPECT_EQ(s.gmUrlSource, SettingSource::BuildDefault);
    EXPECT_EQ(s.gameIdSource, SettingSource::BuildDefault);
    EXPECT_EQ(s.caFile, (_dir.Path() / "certs/ca.pem").string());
    EXPECT_TRUE(log.Contains("\"gmUrl\""));
    EXPECT_TRUE(log.Contains("\"gameId\""));
    for (auto& line : log.Lines()) EXPECT_EQ(line.text.find("\"s\""), std::string::npos);
}

TEST_F(GmSettingsTest, DescribeNeverShowsTheSecretKey) {
    _env = {{"CRAYON_GM_SECRET_KEY", "hunter2-very-secret"}};
    GmSettings s = Load();
    std::string text = s.Describe();
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_NE(text.find("secretKey set (environment)"), std::string::npos) << text;
}

TEST(GmSettingsParsing, UrlsAndGameIds) {
    struct UrlCase {
        const char* text;
        const char* normal;  // null: refused
    };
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
    const IdCase ids[] = {{"0", 0}, {"42", 42}, {"2147483647", 2147483647}, {"2147483648", -1},
                          {"-1", -1}, {"", -1}, {"1e3", -1}, {" 7", -1}, {"99999999999", -1}};
    for (const IdCase& c : ids) {
        int id = -5;
        bool ok = engine::ParseGameId(c.text, id);
        EXPECT_EQ(ok, c.id >= 0) << c.text;
        if (ok) {
            EXPECT_EQ(id, c.id);
        }
    }
}

}  // namespace
