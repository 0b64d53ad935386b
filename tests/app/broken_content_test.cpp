// Broken copies of the shipped content: each kind of damage is refused by the level checker
// with a message that names the level, the object and the field, and a running game shows the
// reason, goes on with the next level of its list, and gives up with a non-zero status once too
// many levels in a row do not load.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/level_checker.h"
#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/models/stat_keys.h"
#include "src/game/screens/panels/level_load_error_overlay.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/app/main_scene_fixture.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// ---- editing a level file -----------------------------------------------------------------

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}
// Binary mode keeps line ends untranslated, so the size on disk is exactly that of the text.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// The first node (depth first) for which `match` holds.
Json* FindNode(Json& node, const std::function<bool(const Json&)>& match) {
    // The node itself is tried before its children, and the result points into the caller's tree,
    // so edits through it change the level. Null means that no node matched.
    if (match(node)) return &node;
    if (auto c = node.find("children"); c != node.end())
        for (Json& child : *c)
            if (Json* found = FindNode(child, match)) return found;
    return nullptr;
}
// The fields of the first component of that type on a node of the level itself.
Json& ComponentFields(Json& level, const std::string& type) {
    // Sees only components written in the level file; those that a prefab brings in are reached
    // with Override instead. The contains test is needed because indexing a const Json by a
    // missing key is undefined.
    Json* node = FindNode(level, [&](const Json& n) {
        if (!n.contains("components")) return false;
        for (const Json& c : n["components"])
            if (c.value("type", "") == type) return true;
        return false;
    });
    // Throwing makes the test fail outright if the shipped level no longer has such a component,
    // where a skipped edit would leave the level undamaged.
    if (!node) throw std::runtime_error("no " + type + " in the level");
    // Searches again because the matcher saw the node as const, while the caller needs fields it
    // can change.
    for (Json& c : (*node)["components"])
        if (c.value("type", "") == type) return c["fields"];
    throw std::logic_error("unreachable");
}
// Adds a field override to the node made from `templatePath`.
void Override(Json& level, const std::string& templatePath, const std::string& type, Json fields) {
    // Matches the exact template path and takes the first node made from it; the override is
    // appended after those already there.
    Json* node = FindNode(level, [&](const Json& n) { return n.value("template", "") == templatePath; });
    if (!node) throw std::runtime_error("no " + templatePath + " in the level");
    (*node)["overrides"].push_back(Json{{"type", type}, {"fields", std::move(fields)}});
}
// On a level without "children", indexing creates a null value and push_back turns it into an
// array.
void AddChild(Json& level, Json child) { level["children"].push_back(std::move(child)); }

// ---- the damage ---------------------------------------------------------------------------

struct Damage {
    // Also the suffix of the generated test names, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Changes the level's JSON, or writes the file itself (then the JSON is not written).
    std::function<void(Json& level, const fs::path& file, bool& written)> apply;
    const char* message;  // part of the reason, in the checker and in the game
    // An empty string is found in every line, so "" leaves only the message to be matched.
    const char* where;    // part of the checker's line naming the object or field ("" for none)
};

// GoogleTest finds this by its name and argument type, and prints the short name for a parameter
// in place of the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// The order matters: the tests of several failures in a row pick entries by index (0, 1, 7 and
// 13), so new kinds belong at the end.
std::vector<Damage> Damages() {
    // Wraps a change that touches only the JSON. It leaves `written` false, which makes Break
    // write the edited level out.
    auto edit = [](std::function<void(Json&)> f) { return [f](Json& level, const fs::path&, bool&) { f(level); }; };
    // The first three entries separate the number checks: 3e38 still fits a float, whose largest
    // value is about 3.4e38, and must be refused by range, whereas 1e39 does not fit and, like
    // null, is reported as not finite.
    return {
        {"hugeTrackPoint", edit([](Json& l) { ComponentFields(l, "Spline")["_points"][3][0] = 3e38; }),
         "is out of range", "field \"_points[3]\""},
        {"infiniteTrackPoint", edit([](Json& l) { ComponentFields(l, "Spline")["_points"][3][0] = 1e39; }),
         "is not finite", "field \"_points[3]\""},
        {"nullTrackPoint", edit([](Json& l) { ComponentFields(l, "Spline")["_points"][2][2] = nullptr; }),
         "is not finite", "field \"_points[2]\""},
        {"trackWithoutLength", edit([](Json& l) {
             // Three points satisfy the minimum count, but they coincide, so only the check on
             // length can refuse them.
             ComponentFields(l, "Spline")["_points"] = Json::array({{0, 0, 5}, {0, 0, 5}, {0, 0, 5}});
         }),
         "the spline has no length", "component \"Spline\""},
        {"oneTrackPoint", edit([](Json& l) {
             // A single point also has no length, yet the message expected is the one about the
             // count.
             ComponentFields(l, "Spline")["_points"] = Json::array({{0, 0, 5}});
         }),
         "at least two points", "component \"Spline\""},
        {"hugeSampleCount", edit([](Json& l) { ComponentFields(l, "Spline")["_samplesPerSegment"] = 1000000000; }),
         "must lie between 1 and 256", "_samplesPerSegment"},
        {"negativeColourIndices", edit([](Json& l) {
             // All three entries lie outside 0 to 6. The expected text is for the first, -1 at
             // index 0; further lines about the others do not fail the test.
             AddChild(l, Json{{"template", "Prefabs/Collectable_3"},
                              {"overrides", Json::array({Json{{"type", "CollectablePartBehaviour"},
                                                              {"fields", {{"_colorsList", {-1, -100000, 99}}}}}})}});
         }),
         "-1 is no colour (0 to 6)", "field \"_colorsList[0]\""},
        {"negativeBoostDuration", edit([](Json& l) {
             // The crayon comes from a prefab, so its field is damaged through an override on the
             // instance.
             Override(l, "Prefabs/Crayon", "CrayonStackController", {{"_boostDuration", -5}});
         }),
         "must be greater than 0, found -5", "field \"_boostDuration\""},
        {"negativeMultiplier", edit([](Json& l) {
             Override(l, "Prefabs/EndPlatform", "EndGamePlatformBehaviour", {{"Multiplier", -3}});
         }),
         "must lie between 1 and 1000, found -3", "field \"Multiplier\""},
        {"negativeObstacleHeight", edit([](Json& l) {
             // Adds a blocker of its own, so the case does not depend on the level already having
             // one.
             AddChild(l, Json{{"template", "Prefabs/Blocker"},
                              {"overrides",
                               Json::array({Json{{"type", "ObstacleBehaviour"}, {"fields", {{"_height", -1}}}}})}});
         }),
         "must be greater than 0, found -1", "field \"_height\""},
        {"hugeParticleCount", edit([](Json& l) {
             AddChild(l, Json{{"name", "Sparks"},
                              {"components", Json::array({Json{{"type", "ParticleSystem"},
                                                               {"fields", {{"maxParticles", 2000000000}}}}})}});
         }),
         "must lie between 0 and 10000", "field \"maxParticles\""},
        {"hugeMeshSegments", edit([](Json& l) {
             AddChild(
                 l,
                 Json{{"name", "Pillar"},
                      {"components",
                       Json::array({Json{{"type", "MeshRenderer"},
                                         {"fields", {{"mesh", {{"kind", "Cylinder"}, {"segments", 100000000}}}}}}})}});
         }),
         "must lie between 0 and 256", "field \"mesh.segments\""},
        {"tooManyObjects", edit([](Json& l) {
             Json many = Json::array();
             // 10001 children pass the limit of 10000 by themselves, however many objects the
             // level already holds. The expected object path has no closing quote, so it matches
             // Crowd as well as any child below it.
             for (int i = 0; i < 10001; ++i) many.push_back(Json::object());
             AddChild(l, Json{{"name", "Crowd"}, {"children", std::move(many)}});
         }),
         "more than 10000 objects", "object \"Level_1/Crowd"},
        {"oversizedFile",
         [](Json& level, const fs::path& file, bool& written) {
             // Sound JSON, padded past the cap with blanks.
             WriteText(file, level.dump(1) + std::string(9 * 1024 * 1024, ' '));
             // Tells Break not to write the level again, which would replace the padded file with
             // one of normal size. The blanks alone come to 9 MB against a cap of 8 MB.
             written = true;
         },
         "more than the 8 MB an asset file may have", ""},
        {"malformedJson",
         [](Json& level, const fs::path& file, bool& written) {
             // Cutting the text after 400 characters leaves the outermost brace open, so the
             // parser runs into the end of the input.
             WriteText(file, level.dump(1).substr(0, 400));
             written = true;
         },
         "malformed JSON", ""},
        {"missingFile",
         [](Json&, const fs::path& file, bool& written) {
             // The level stays in the list and only its file goes, so the failure comes when the
             // level is loaded.
             fs::remove(file);
             written = true;
         },
         "no such asset", ""},
        {"danglingReference", edit([](Json& l) { ComponentFields(l, "LevelBehaviour")["_vCam"] = "No Such Camera"; }),
         "dangling reference \"No Such Camera\"", "field \"_vCam\""},
        {"unknownComponent", edit([](Json& l) {
             // Goes into the component list of the first child that the level already has.
             l["children"][0]["components"].push_back(Json{{"type", "NoSuchBehaviour"}});
         }),
         "unknown component type \"NoSuchBehaviour\"", "component \"NoSuchBehaviour\""},
        {"wrongFieldKind", edit([](Json& l) { ComponentFields(l, "Spline")["_closed"] = "yes"; }),
         "expected true or false", "field \"_closed\""},
        {"nestedTemplateMissing", edit([](Json& l) {
             // The level file itself is sound here; the asset that is missing is the prefab it
             // names.
             AddChild(l, Json{{"template", "Prefabs/NoSuchPrefab"}});
         }),
         "no such asset", "template"},
    };
}

// A copy of the shipped content in a folder of its own, with `levels` of its list damaged.
class BrokenContent {
public:
    // Works on a full copy, so the damage never reaches the source folder, and the undamaged
    // levels and prefabs still load from beside the broken one.
    BrokenContent() { fs::copy(fs::path(CRAYON_SOURCE_DIR) / "assets", _dir.Path(), fs::copy_options::recursive); }
    fs::path LevelFile(int n) const { return _dir.Path() / "Levels" / ("Level_" + std::to_string(n) + ".json"); }
    void Break(int n, const Damage& damage) {
        // Reads from the copy, so breaking the same level twice would add the second damage to the
        // first, provided the file can still be parsed.
        Json level = ReadJson(LevelFile(n));
        bool written = false;
        damage.apply(level, LevelFile(n), written);
        if (!written) WriteText(LevelFile(n), level.dump(1));
    }
    const fs::path& Root() const { return _dir.Path(); }

private:
    testing_support::TempDir _dir;
};

class BrokenContentTest : public ::testing::TestWithParam<Damage> {
protected:
    // The resource root outlives a single test, so it is pointed back at the shipped assets for
    // whatever runs next.
    void TearDown() override { engine::Resources::SetRoot(fs::path(CRAYON_SOURCE_DIR) / "assets"); }
};

TEST_P(BrokenContentTest, TheCheckerRefusesItWithItsMessage) {
    BrokenContent content;
    content.Break(1, GetParam());
    engine::Resources::SetRoot(content.Root());
    engine::LogCapture log;
    // The checker takes the bare number "1", while the lines it returns begin with "Level_1: ".
    std::vector<LevelProblem> problems = CheckLevel("1");
    std::string all;
    bool found = false;
    for (const LevelProblem& p : problems) {
        const std::string line = p.ToString();
        all += line + "\n";
        // Message and place must occur in the same line; a message at one object and the right
        // field in another line do not count. Other problems may be reported beside the expected
        // one.
        found = found || (line.find(GetParam().message) != std::string::npos &&
                          line.find(GetParam().where) != std::string::npos);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(line.rfind("Level_1: ", 0), 0u) << line;
        // A track that is not sound leaves the placements unjudged.
        EXPECT_EQ(line.find("off the track"), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << "expected \"" << GetParam().message << "\" at \"" << GetParam().where << "\" in:\n" << all;
    // The shipped levels beside it are untouched.
    EXPECT_TRUE(CheckLevel("2").empty());
}

// The real main scene, headless on the test clock, over a damaged copy of the content.
class BrokenGameTest : public testing_main_scene::MainSceneFixture<> {
protected:
    // The order counts: the content root, the saved level and the random seed are in place before
    // Launch, and the failure listener is added before LoadScene, so that a failure of the very
    // first level is recorded.
    void Start(const BrokenContent& content, int playerLevel = 1) {
        Prepare();
        engine::Resources::SetRoot(content.Root());
        engine::PlayerPrefs::SetInt(StatKeys::PlayerLevel, playerLevel);
        engine::Random::InitState(5);
        engine::AppConfig config = testing_support::HeadlessTestConfig();
        config.seconds = 120;  // a safety net for Run: the game must end long before
        Launch(config);
        failedToken = InGameController::LevelLoadFailed.Add(
            [this](const std::string& path, const std::string& reason) { failures.push_back(path + ": " + reason); });
        LoadScene();
        TalGmControllerBase::SetIsInitialized(true);
    }
    // The resource root goes back to the shipped content with the rest of the process state.
    void TearDown() override {
        // The listener captures this fixture, so it is removed before the fixture goes away.
        InGameController::LevelLoadFailed.Remove(failedToken);
        MainSceneFixture::TearDown();
    }
    // Counts frames of 0.02 s, so 5 seconds are 250 steps. The condition is tested before each
    // step and once more at the end, which lets the last step satisfy it. A quit request ends the
    // wait early, and the result then still depends on the condition.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02) && !app->QuitRequested(); ++i) {
            if (done()) return true;
            app->Step();
        }
        return done();
    }
    // The text after the path closes it off; without it, "Levels/Level_1" would also match a line
    // about "Levels/Level_12".
    bool LevelStarted(const std::string& path) { return log.Contains("Level started: " + path + " (player level"); }
    // Null when there is no overlay manager, when nothing is shown, or when the overlay on top is
    // of another content type.
    LevelLoadErrorOverlay* Notice() const {
        OverlayManager* overlays = Nav::Overlay();
        OverlayView* shown = overlays ? overlays->ActiveOverlayView() : nullptr;
        return shown && shown->ContentType == GameContentTypes::LevelLoadErrorOverlay
                   ? dynamic_cast<LevelLoadErrorOverlay*>(shown)
                   : nullptr;
    }

    // Constructed with the fixture, before Start runs, so it also holds what is logged while the
    // scene loads.
    engine::LogCapture log;
    // One entry per failed level in the form "path: reason", in the order in which the failures
    // were raised.
    std::vector<std::string> failures;
    engine::EventToken failedToken;
};

// BrokenGameTest is not itself parameterised, so the interface adds GetParam and leaves the base
// usable for the plain TEST_F cases.
class BrokenLevelInGameTest : public BrokenGameTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(BrokenLevelInGameTest, TheReasonIsShownAndTheGameGoesOnWithTheNextLevel) {
    BrokenContent content;
    content.Break(1, GetParam());
    Start(content);
    // Stops at the first failure, before the game has moved on, so exactly one entry is expected
    // next.
    ASSERT_TRUE(StepUntil([&] { return !failures.empty(); }, 5));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Levels/Level_1: "), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find(GetParam().message), std::string::npos) << failures[0];
    EXPECT_TRUE(log.Contains("InGameController: the level Levels/Level_1 did not load: "));
    // The notice names the level and says the game goes on.
    app->Step();
    LevelLoadErrorOverlay* notice = Notice();
    ASSERT_NE(notice, nullptr);
    // Stops the test here if a reference is unset, since the checks below dereference all three.
    ASSERT_TRUE(notice->_title && notice->_message && notice->_status);
    EXPECT_EQ(notice->_title->GetText(), "Level 1 could not be loaded");
    EXPECT_FALSE(notice->_message->GetText().empty());
    EXPECT_EQ(notice->_status->GetText(), "Going on with the next level...");

    // The notice stays up for kFailureNoticeSeconds before the next level is tried; the 3 seconds
    // on top leave time for loading.
    ASSERT_TRUE(StepUntil([&] { return LevelStarted("Levels/Level_2"); }, InGameController::kFailureNoticeSeconds + 3))
        << "the next level of the list never started";
    EXPECT_TRUE(StepUntil([&] { return Notice() == nullptr; }, 1)) << "the notice stayed up";
    // Still one failure: level 2 loaded at its first try.
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_FALSE(app->QuitRequested());
    // The player's own level is left as it was.
    EXPECT_EQ(PlayerData::Instance().PlayerLevel(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrokenContentTest, ::testing::ValuesIn(Damages()),
                         [](const auto& info) { return std::string(info.param.name); });
// Runs the same damages as the checker test, so each kind has to give its message in both places.
INSTANTIATE_TEST_SUITE_P(Kinds, BrokenLevelInGameTest, ::testing::ValuesIn(Damages()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrokenGameTest, ThreeLevelsInARowThatDoNotLoadEndTheRunWithANonZeroStatus) {
    BrokenContent content;
    const std::vector<Damage> damages = Damages();
    // Three different kinds of damage in neighbouring levels: a track point out of range, a
    // negative boost duration and an oversized file. The count must rise whatever the reason.
    content.Break(4, damages[0]);
    content.Break(5, damages[7]);
    content.Break(6, damages[13]);
    Start(content, 4);
    // Run, as the game binary does: it must return on its own, well within its safety net.
    const int status = app->Run();
    // Run returns the exit status, which must be the one reserved for this case and not that of a
    // normal end.
    EXPECT_EQ(status, InGameController::kCannotGoOnExitStatus);
    // Well below the 120 seconds set in Start, so it was the game that ended the run and not the
    // time limit.
    EXPECT_LT(engine::Time::RealtimeSinceStartup(), 30.0);
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_NE(failures[0].find("Levels/Level_4"), std::string::npos);
    EXPECT_NE(failures[1].find("Levels/Level_5"), std::string::npos);
    EXPECT_NE(failures[2].find("Levels/Level_6"), std::string::npos);
    EXPECT_TRUE(log.Contains("3 levels in a row did not load; the game cannot go on and quits"));
    // The prefix without a path matches a start of any level, so this shows that none was reached.
    EXPECT_FALSE(log.Contains("Level started: "));
}

TEST_F(BrokenGameTest, ALevelThatLoadsBetweenFailuresStartsTheCountAgain) {
    BrokenContent content;
    const std::vector<Damage> damages = Damages();
    // Two failures are one short of the three that end the run, and level 3 is left sound to break
    // the series.
    content.Break(1, damages[0]);
    content.Break(2, damages[1]);
    Start(content);
    // Allows for two notices in a row, plus 4 seconds for loading.
    ASSERT_TRUE(
        StepUntil([&] { return LevelStarted("Levels/Level_3"); }, 2 * InGameController::kFailureNoticeSeconds + 4));
    EXPECT_EQ(failures.size(), 2u);
    // The two failures stay in the list, but the running count is back at 0 once level 3 has
    // started.
    EXPECT_EQ(InGameController::Instance()->FailuresInARow(), 0);
    EXPECT_FALSE(app->QuitRequested());
}

// Each case pairs a full reason with what the player sees: the asset, object, component and field
// are cut off and the first letter becomes a capital. In the nested case, both the outer
// template's message and the inner asset path go, leaving the innermost cause. A reason without
// such a prefix only gains its capital.
TEST(LevelLoadErrorOverlayTest, ThePlayerReadsTheMessageWithoutTheFileAndField) {
    const struct {
        const char* reason;
        const char* shown;
    } cases[] = {
        {"Asset \"/a/b/Levels/Level_3.json\", object \"Level_3/Track\", component \"Spline\", field \"_points\": the "
         "spline has no length (its points coincide)",
         "The spline has no length (its points coincide)"},
        {"Asset \"/a/Level_3.json\": malformed JSON: parse error", "Malformed JSON: parse error"},
        {"Asset \"/a/Level_3.json\", object \"Level_3\", field \"template\": template \"Prefabs/X\" could not be "
         "loaded: "
         "Asset \"/a/Prefabs/X.json\": no such asset (\"Prefabs/X\")",
         "No such asset (\"Prefabs/X\")"},
        {"the level list is empty", "The level list is empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelLoadErrorOverlay::PlayerReason(c.reason), c.shown) << c.reason;
    // The parser's own bracketed tag is dropped too, while the position it reports stays.
    EXPECT_EQ(LevelLoadErrorOverlay::PlayerReason("Asset \"/a/L.json\", field \"_points[2][0]\": malformed JSON: "
                                                  "[json.exception.parse_error.101] parse error at line 1"),
              "Malformed JSON: parse error at line 1");
    // A long reason is shortened: 300 characters come back as 110.
    EXPECT_EQ(LevelLoadErrorOverlay::PlayerReason(std::string(300, 'x')).size(), 110u);
    EXPECT_EQ(LevelLoadErrorOverlay::LevelName("Levels/Level_12"), "Level 12");
}

}  // namespace
}  // namespace crayon
