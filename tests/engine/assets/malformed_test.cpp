/*
 * Feeds broken asset files to Resources and checks that loading gives null and logs an error
 * precise enough to find the mistake. The parameterized test runs once per broken fixture and
 * wants the file, object, component or field named together in one error line. Two further tests
 * cover an out-of-range number in a data asset and files nested far too deeply. The fixture points
 * the resource root at the test fixtures, and the nesting test moves it to a temporary folder that
 * it fills itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/instantiate.h"
#include "engine/core/log.h"
#include "tests/engine/assets/assets_fixture.h"

namespace assets_test {
namespace {

// The path is relative to the resource root and has no .json ending, as LoadTemplate takes it.
struct MalformedCase {
    const char* path;
    std::vector<const char*> parts;  // all in one logged error line
};
// GoogleTest finds this by name and uses it to show the parameter; otherwise it would print the
// struct's raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.path; }

// AssetsTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MalformedAssetTest : public AssetsTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedAssetTest, GivesNullAndAnErrorNamingFileObjectAndField) {
    const MalformedCase& c = GetParam();
    // Counted before loading, so that the check below shows a failed load leaves no objects behind
    // in the scene.
    size_t objects = scene.ObjectCount();
    LogCapture log;
    EXPECT_EQ(Resources::LoadTemplate(c.path), nullptr);
    EXPECT_EQ(scene.ObjectCount(), objects);

    bool found = false;
    for (const auto& line : log.Lines()) {
        if (line.type != LogType::Error) continue;
        bool all = true;
        // Parts spread over several lines do not count: one error line must hold them all, so that
        // a single message tells the whole story.
        for (const char* part : c.parts) all = all && line.text.find(part) != std::string::npos;
        found = found || all;
    }
    std::string lines;
    for (const auto& line : log.Lines()) lines += line.text + "\n";
    EXPECT_TRUE(found) << lines;
    EXPECT_FALSE(Resources::LastError().empty());
}

// Expected parts may include the closing quote after a file name, which pins the end of the name.
// Indexes in field paths count from 0, so tints[1] is the second tint.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedAssetTest,
    ::testing::Values(
        MalformedCase{"Broken/BadJson", {"Broken/BadJson.json\"", "malformed JSON", "line 2"}},
        MalformedCase{"Broken/UnknownType",
                      {"UnknownType.json", "object \"Root/Child\"", "component \"Rocket\"", "unknown component type"}},
        MalformedCase{"Broken/WrongFieldType",
                      {"WrongFieldType.json", "object \"Root/Child\"", "component \"Mover\"", "field \"speed\"",
                       "expected a number, found a string"}},
        MalformedCase{"Broken/WrongNestedType", {"object \"Root\"", "field \"tints[1].color\"", "found a boolean"}},
        MalformedCase{
            "Broken/DanglingRef",
            {"DanglingRef.json", "object \"Root/Child\"", "field \"target\"", "dangling reference \"Child/Nope\""}},
        MalformedCase{"Broken/WrongRefType", {"object \"Root/Child\"", "field \"stack\"", "has no Stack component"}},
        MalformedCase{"Broken/BadOverride",
                      {"BadOverride.json", "object \"Root/Crayon/Stack\"", "component \"Stack\"", "field \"owner\"",
                       "dangling reference \"Nowhere\""}},
        MalformedCase{"Broken/MissingTemplate",
                      {"MissingTemplate.json", "object \"Root\"", "field \"template\"", "Prefabs/DoesNotExist"}},
        MalformedCase{"Broken/Loop", {"circular template reference", "Broken/Loop -> Broken/Loop"}},
        MalformedCase{"Broken/MissingAsset", {"MissingAsset.json", "field \"palette\"", "\"Data/Nope\""}},
        MalformedCase{"Broken/NumberOutOfRange",
                      {"NumberOutOfRange.json\"", "object \"Root/Child\"", "component \"Mover\"", "field \"speed\"",
                       "number out of range: 1e400"}}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) {
        std::string name = info.param.path;
        // Test names may not contain a slash, so the folder is cut off: "Broken/BadJson" becomes
        // "BadJson". What remains must be unique among the cases.
        return name.substr(name.find('/') + 1);
    });

TEST_F(AssetsTest, ADataAssetWithANumberOutOfRangeIsAnErrorNamingTheField) {
    LogCapture log;
    EXPECT_EQ(Resources::Load<Palette>("Broken/DataNumberOutOfRange"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error,
                             "DataNumberOutOfRange.json\", component \"Palette\", field \"version\": "
                             "number out of range: -1e999"));
}

// Nesting is capped at the reading, so no later step that walks the tree recursively (the node
// tree, a field's value) can run out of stack; the game goes on with the next asset.
TEST_F(AssetsTest, DeeplyNestedAssetsAreRefusedWithoutExhaustingTheStack) {
    testing_support::TempDir root;
    std::filesystem::create_directories(root.Path() / "Deep");
    constexpr int kLevels = 100000;
    {
        std::ofstream out(root.Path() / "Deep/Children.json");
        // Opens 100000 objects, each in its parent's children list, and the next loop closes them
        // in turn. The text is valid JSON, so depth is the one reason to refuse it.
        for (int i = 0; i < kLevels; ++i) out << R"({"name":"N","children":[)";
        for (int i = 0; i < kLevels; ++i) out << "]}";
    }
    {
        std::ofstream out(root.Path() / "Deep/Field.json");
        // Here the depth is in a field's value, 100000 nested arrays where a number belongs. The
        // enclosing block closes the file, so it is fully written before it is loaded.
        out << R"({"name":"Root","components":[{"type":"Mover","fields":{"speed":)" << std::string(kLevels, '[')
            << std::string(kLevels, ']') << "}}]}";
    }
    std::ofstream(root.Path() / "Deep/Fine.json")
        << R"({"name":"Root","components":[{"type":"Mover","fields":{"speed":2}}]})";
    Resources::SetRoot(root.Path());

    LogCapture log;
    EXPECT_EQ(Resources::LoadTemplate("Deep/Children"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "Children.json\", object \"N/N/N/N/"));
    EXPECT_TRUE(log.Contains(LogType::Error, "nested deeper than 256 levels"));
    // Both files give the same depth message, so the log is emptied to keep the first from
    // satisfying the second check.
    log.Clear();
    EXPECT_EQ(Resources::LoadTemplate("Deep/Field"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "object \"Root\", component \"Mover\", field \"speed[0][0][0]"));
    EXPECT_TRUE(log.Contains(LogType::Error, "nested deeper than 256 levels"));
    EXPECT_NE(Resources::LoadTemplate("Deep/Fine"), nullptr);
}

}  // namespace
}  // namespace assets_test
