// Where the shipped content is read from: the setting, beside the binary (a flat copy or the
// installed layout), else the source tree's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/asset_root.h"
#include "tests/support/test_app.h"

namespace {

namespace fs = std::filesystem;

TEST(AssetRootTest, TheSettingThenBesideTheBinaryThenTheSourceTree) {
    testing_support::TempDir tmp;
    const fs::path root = tmp.Path();
    const fs::path source = root / "source/assets";
    fs::create_directories(source);
    // bin/: nothing beside it; flat/: an assets folder beside the binary; prefix/bin: the
    // installed layout, prefix/share/crayon/assets; both/: both, the one beside wins.
    for (const char* dir : {"bin", "flat/assets", "prefix/bin", "prefix/share/crayon/assets", "both/bin/assets",
                            "both/share/crayon/assets"})
        fs::create_directories(root / dir);
    fs::create_directories(root / "file");
    std::ofstream(root / "file/assets") << "not a folder";

    struct Case {
        const char* setting;
        fs::path binaryDir;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"/elsewhere/assets", root / "flat", "/elsewhere/assets"},
        {"", root / "flat", root / "flat/assets"},
        {nullptr, root / "prefix/bin", root / "prefix/share/crayon/assets"},
        {nullptr, root / "both/bin", root / "both/bin/assets"},
        {nullptr, root / "bin", source},
        {nullptr, root / "file", source},  // an "assets" file is no folder
        {nullptr, fs::path(), source},     // the binary's place unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::FindAssetRoot(c.setting, c.binaryDir, source), c.expected)
            << (c.setting ? c.setting : "(unset)") << " " << c.binaryDir;
}

}  // namespace
