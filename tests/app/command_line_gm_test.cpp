/*
 * Passes argument lists to ParseCommandLine() and checks that the service options land in
 * options->gm, that bad values leave the options empty, and that a secret key is refused.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

using crayon::ParseCommandLine;

TEST(CommandLineGm, ServiceOptionsAreParsedAndChecked) {
    auto ok = ParseCommandLine({"--gm-url", "https://gm.example/", "--ca-file", "ca.pem", "--game-id", "77"});
    ASSERT_TRUE(ok.options) << ok.error;
    EXPECT_EQ(ok.options->gm.gmUrl, "https://gm.example");
    EXPECT_EQ(ok.options->gm.caFile, "ca.pem");
    EXPECT_EQ(ok.options->gm.gameId, 77);

    auto none = ParseCommandLine({"--headless"});
    ASSERT_TRUE(none.options);
    // Options that were not given stay unset instead of getting a default.
    EXPECT_FALSE(none.options->gm.gmUrl);
    EXPECT_FALSE(none.options->gm.gameId);

    // In order: no value, an address without a scheme, no value, not a number, and a negative id.
    const std::vector<std::vector<std::string>> bad = {
        {"--gm-url"}, {"--gm-url", "gm.example"}, {"--ca-file"}, {"--game-id", "x"}, {"--game-id", "-3"}};
    for (const auto& args : bad) EXPECT_FALSE(ParseCommandLine(args).options) << args[0];
}

TEST(CommandLineGm, SecretKeyOnTheCommandLineIsRefusedWithoutEchoingIt) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--secret-key", "s3cr3t-value"},
                                                 {"--secret-key=s3cr3t-value"},
                                                 {"--gm-secret-key", "s3cr3t-value"}}) {
        auto r = ParseCommandLine(args);
        EXPECT_FALSE(r.options);
        EXPECT_NE(r.error.find("CRAYON_GM_SECRET_KEY"), std::string::npos) << r.error;
        // Looks for the start of the value only, so an error that quotes part of it fails too.
        EXPECT_EQ(r.error.find("s3cr3t"), std::string::npos) << r.error;
    }
}

TEST(CommandLineGm, HelpNamesEveryOption) {
    std::string usage = crayon::UsageText();
    for (const char* option : {"--gm-url", "--ca-file", "--game-id", "--data-dir", "CRAYON_GM_SECRET_KEY"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
