#include <gtest/gtest.h>

#include "engine/assets/instantiate.h"
#include "engine/core/log.h"
#include "tests/engine/assets/assets_fixture.h"

namespace assets_test {
namespace {

struct MalformedCase {
    const char* path;
    std::vector<const char*> parts;  // all in one logged error line
};
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.path; }

class MalformedAssetTest : public AssetsTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedAssetTest, GivesNullAndAnErrorNamingFileObjectAndField) {
    const MalformedCase& c = GetParam();
    size_t objects = scene.ObjectCount();
    LogCapture log;
    EXPECT_EQ(Resources::LoadTemplate(c.path), nullptr);
    EXPECT_EQ(scene.ObjectCount(), objects);

    bool found = false;
    for (const auto& line : log.Lines()) {
        if (line.type != LogType::Error) continue;
        bool all = true;
        for (const char* part : c.parts) all = all && line.text.find(part) != std::string::npos;
        found = found || all;
    }
    std::string lines;
    for (const auto& line : log.Lines()) lines += line.text + "\n";
    EXPECT_TRUE(found) << lines;
    EXPECT_FALSE(Resources::LastError().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedAssetTest,
    ::testing::Values(
        MalformedCase{"Broken/BadJson", {"Broken/BadJson.json\"", "malformed JSON", "line 2"}},
        MalformedCase{"Broken/UnknownType",
                      {"UnknownType.json", "object \"Root/Child\"", "component \"Rocket\"", "unknown component type"}},
        MalformedCase{"Broken/WrongFieldType",
                      {"WrongFieldType.json", "object \"Root/Child\"", "component \"Mover\"", "field \"speed\"",
                       "expected a number, found a string"}},
        MalformedCase{"Broken/WrongNestedType",
                      {"object \"Root\"", "field \"tints[1].color\"", "found a boolean"}},
        MalformedCase{"Broken/DanglingRef",
                      {"DanglingRef.json", "object \"Root/Child\"", "field \"target\"",
                       "dangling reference \"Child/Nope\""}},
        MalformedCase{"Broken/WrongRefType", {"object \"Root/Child\"", "field \"stack\"", "has no Stack component"}},
        MalformedCase{"Broken/BadOverride",
                      {"BadOverride.json", "object \"Root/Crayon/Stack\"", "component \"Stack\"", "field \"owner\"",
                       "dangling reference \"Nowhere\""}},
        MalformedCase{"Broken/MissingTemplate",
                      {"MissingTemplate.json", "object \"Root\"", "field \"template\"", "Prefabs/DoesNotExist"}},
        MalformedCase{"Broken/Loop", {"circular template reference", "Broken/Loop -> Broken/Loop"}},
        MalformedCase{"Broken/MissingAsset", {"MissingAsset.json", "field \"palette\"", "\"Data/Nope\""}}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) {
        std::string name = info.param.path;
        return name.substr(name.find('/') + 1);
    });

}  // namespace
}  // namespace assets_test
