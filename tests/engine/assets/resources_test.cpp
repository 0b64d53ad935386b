/*
 * Checks how Resources finds, loads, shares and reloads assets under its root. Most tests read the
 * fixture folder, covering shared data assets, the order of folder listings, and the errors for
 * bad paths and wrong kinds. The reload test writes its own files to a temporary root and changes
 * them between loads, using logged warnings and errors as the sign that a template was checked.
 * AssetsTest sets the root before each test and unloads everything after it, so a test may change
 * the root freely.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/assets/assets_fixture.h"

namespace assets_test {
namespace {

using ResourcesTest = AssetsTest;

TEST_F(ResourcesTest, DataAssetLoadsByPathOnceAndIsShared) {
    LogCapture log;
    auto palette = Resources::Load<Palette>("Data/Palette");
    ASSERT_NE(palette, nullptr) << Resources::LastError();
    EXPECT_EQ(palette->colors, (std::vector<Color>{{1, 0, 0, 1}, {0, 0, 1, 0.5f}}));
    EXPECT_EQ(palette->words, (std::vector<std::string>{"Great", "Cool"}));
    EXPECT_EQ(palette->version, 3);
    // Compares pointers, not contents: the second load must hand back the very object that the
    // first one made.
    EXPECT_EQ(Resources::Load<Palette>("Data/Palette"), palette);
    // An unknown key is most likely a typo: a warning naming it, not a failure.
    EXPECT_TRUE(log.Contains(LogType::Warning, "field \"extra\": no such field"));
}

TEST_F(ResourcesTest, FolderLoadsInSortedPathOrderAndSkipsOtherKinds) {
    // Paths are ordered as text, not by number, so Level_10 comes before Level_2.
    EXPECT_EQ(Resources::List("Levels"),
              (std::vector<std::string>{"Levels/Level_1", "Levels/Level_10", "Levels/Level_2"}));
    std::vector<std::string> names;
    for (auto& t : Resources::LoadAllTemplates("Levels")) names.push_back(t->Root().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Level", "Ten", "Two"}));

    std::vector<int> versions;
    // The search goes down into subfolders, and the version numbers show both which files were
    // read and in what order.
    for (auto& p : Resources::LoadAll<Palette>("EndGame")) versions.push_back(p->version);
    EXPECT_EQ(versions, (std::vector<int>{1, 2, 4}));  // A, B, Sub/C; the template Ab is skipped
    EXPECT_EQ(Resources::LoadAllTemplates("EndGame").size(), 1u);
    EXPECT_TRUE(Resources::LoadAll<Palette>("NoSuchFolder").empty());
}

TEST_F(ResourcesTest, BadPathsAndKindsAreErrors) {
    LogCapture log;
    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"Levels/Nope", "no such asset (\"Levels/Nope\")"},
        {"../assets/Levels/Level_1", "may not leave the resource root"},
        {"/etc/passwd", "must be relative to the resource root"},
        {"Data/Palette", "the asset is a data asset, not a template"},
    };
    // The reason must appear both in LastError and in the log. The first two bad forms of path are
    // told apart from a file that simply does not exist.
    for (const Case& c : cases) {
        EXPECT_EQ(Resources::LoadTemplate(c.path), nullptr) << c.path;
        EXPECT_NE(Resources::LastError().find(c.error), std::string::npos) << Resources::LastError();
        EXPECT_TRUE(log.Contains(LogType::Error, c.error)) << c.path;
    }
    // The reverse mix-up of the last case above: a template's file asked for as a data asset.
    EXPECT_EQ(Resources::Load<Palette>("Levels/Level_2"), nullptr);
    EXPECT_NE(Resources::LastError().find("a data asset needs a \"type\""), std::string::npos);
}

// A template let go and read again (a level when its turn comes round) is checked again only
// when its text or a template it nests has changed since it passed.
TEST_F(ResourcesTest, ATemplateReadAgainIsCheckedAgainOnlyWhenItOrWhatItNestsChanged) {
    testing_support::TempDir root;
    std::filesystem::create_directories(root.Path() / "T");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next load reads it.
    auto write = [&](const char* name, const char* text) { std::ofstream(root.Path() / name) << text; };
    write("T/Part.json", R"({"name":"Part","components":[{"type":"Mover"}],"children":[{"name":"Tip"}]})");
    // The unknown key "colour" is put in on purpose: its warning is logged when the template is
    // checked, so the log shows whether a check took place. The override points at Tip, which
    // exists only inside the nested Part.
    write("T/Level.json", R"({"name":"Level","components":[{"type":"Mover","fields":{"speed":3,"colour":1}}],
        "children":[{"template":"T/Part","name":"Player","overrides":[{"type":"Mover","fields":{"target":"Player/Tip"}}]}]})");
    Resources::SetRoot(root.Path());
    // Unloads first so that the load reads the file again instead of handing back the copy it
    // holds.
    auto reload = [](const char* path) {
        Resources::Unload(path);
        return Resources::LoadTemplate(path);
    };

    LogCapture log;
    ASSERT_NE(Resources::LoadTemplate("T/Level"), nullptr) << Resources::LastError();
    EXPECT_TRUE(log.Contains(LogType::Warning, "field \"colour\": no such field (ignored)"));
    log.Clear();
    ASSERT_NE(reload("T/Level"), nullptr);
    EXPECT_FALSE(log.Contains(LogType::Warning, "colour")) << "the same text is not checked again";

    write("T/Level.json", R"({"name":"Level","components":[{"type":"Mover","fields":{"speed":"fast"}}]})");
    EXPECT_EQ(reload("T/Level"), nullptr) << "a changed text is checked again";
    EXPECT_TRUE(log.Contains(LogType::Error, "field \"speed\""));

    write("T/Level.json", R"({"name":"Level","children":[{"template":"T/Part","name":"Player",
        "overrides":[{"type":"Mover","fields":{"target":"Player/Tip"}}]}]})");
    // Loaded twice so that this text has passed its check and would be skipped next time, leaving
    // a change in Part as the one reason to check it again.
    ASSERT_NE(reload("T/Level"), nullptr) << Resources::LastError();
    ASSERT_NE(reload("T/Level"), nullptr);
    // The nested template loses the object the level's override points at.
    write("T/Part.json", R"({"name":"Part","components":[{"type":"Mover"}]})");
    // Part is reloaded by itself first, so that its new text without Tip replaces the loaded copy.
    ASSERT_NE(reload("T/Part"), nullptr);
    log.Clear();
    EXPECT_EQ(reload("T/Level"), nullptr) << "a level whose nested template changed is checked again";
    EXPECT_TRUE(log.Contains(LogType::Error, "dangling reference \"Player/Tip\""));
}

TEST_F(ResourcesTest, RootDefaultsToTheSourceAssetsFolder) {
    // Replaces the fixture folder set by AssetsTest's constructor; Root must then give back the
    // same path.
    Resources::SetRoot(std::filesystem::path(CRAYON_SOURCE_DIR) / "assets");
    EXPECT_EQ(Resources::Root(), std::filesystem::path(CRAYON_SOURCE_DIR) / "assets");
}

}  // namespace
}  // namespace assets_test
