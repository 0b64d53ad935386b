/*
 * Checks how JsonUtility turns records into JSON text and back. A record lists its fields in a
 * Fields method, and the same method serves both writing and reading. The tests cover the exact
 * text written, fresh reads with FromJson, reads into an existing record with FromJsonOverwrite,
 * and the errors logged for bad input. Problems show up as log lines and return values rather than
 * exceptions, so the tests hold a LogCapture while they read.
 */
#include "engine/assets/json_utility.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "tests/engine/assets/test_types.h"

namespace {

using namespace engine;
using assets_test::Mode;
using assets_test::Tint;

struct Impression {
    std::string n;
    std::string f;
    int c = 0;
    float r = 0;
    // The order of the Visit calls fixes the order of the keys in the written text, and the string
    // given to Visit is the key.
    void Fields(FieldVisitor& v) {
        v.Visit("n", n);
        v.Visit("f", f);
        v.Visit("c", c);
        v.Visit("r", r);
    }
};

struct Container {
    std::vector<Impression> impressionDataList;
    void Fields(FieldVisitor& v) { v.Visit("impressionDataList", impressionDataList); }
};

// Holds a field of many different kinds, with defaults that are not zero or empty. That lets the
// tests tell a zeroed field from one that kept its value.
struct Mixed {
    bool flag = true;
    int64_t big = 5;
    double d = 1;
    float f = 1;
    Vector3 v{1, 2, 3};
    Color color{1, 1, 1, 1};
    Mode mode = Mode::Run;
    Tint nested{{1, 0, 0, 1}, 2};
    std::vector<float> list{1};
    std::vector<bool> flags{true};
    void Fields(FieldVisitor& visitor) {
        visitor.Visit("flag", flag);
        visitor.Visit("big", big);
        visitor.Visit("d", d);
        visitor.Visit("f", f);
        visitor.Visit("v", v);
        visitor.Visit("color", color);
        visitor.Visit("mode", mode);
        visitor.Visit("nested", nested);
        visitor.Visit("list", list);
        visitor.Visit("flags", flags);
    }
};

struct OneFloat {
    float x = 0;
    void Fields(FieldVisitor& v) { v.Visit("x", x); }
};

// A float is widened to double and written with the fewest digits that give that double back. That
// is why 0.1f appears as 0.10000000149011612, while 47.5 and 100 are exact and stay short.
TEST(JsonUtilityTest, FloatsAreTheShortestTextOfTheirDouble) {
    struct Case {
        float value;
        const char* json;
    } cases[] = {
        {0.1f, R"({"x":0.10000000149011612})"},     {47.5f, R"({"x":47.5})"},   {100.f, R"({"x":100})"},
        {1.f / 3.f, R"({"x":0.3333333432674408})"}, {-2.25f, R"({"x":-2.25})"}, {0.f, R"({"x":0})"},
    };
    for (const Case& c : cases) {
        OneFloat record{c.value};
        std::string json = JsonUtility::ToJson(record);
        EXPECT_EQ(json, c.json);
        EXPECT_EQ(JsonUtility::FromJson<OneFloat>(json).x, c.value) << json;  // bit-exact round trip
    }
}

TEST(JsonUtilityTest, WritesCompactInDeclarationOrderWithNestedRecordsAndLists) {
    Container container{{{"ads", "banner", 2, 0.5f}, {"net", "video", 1, 47.5f}}};
    EXPECT_EQ(
        JsonUtility::ToJson(container),
        R"({"impressionDataList":[{"n":"ads","f":"banner","c":2,"r":0.5},{"n":"net","f":"video","c":1,"r":47.5}]})");

    // Written with its defaults: whole floats and doubles have no decimal point, and the enum is
    // written as its number, 1 for Mode::Run.
    Mixed mixed;
    EXPECT_EQ(JsonUtility::ToJson(mixed),
              R"({"flag":true,"big":5,"d":1,"f":1,"v":{"x":1,"y":2,"z":3},"color":{"r":1,"g":1,"b":1,"a":1},)"
              R"("mode":1,"nested":{"color":{"r":1,"g":0,"b":0,"a":1},"weight":2},"list":[1],"flags":[true]})");
}

TEST(JsonUtilityTest, TextsAndWholeNumbersAreWrittenAsTheLibraryWritesThem) {
    // Keys and texts that need escaping (quotes, backslashes, control characters, non-ASCII,
    // broken UTF-8), and whole numbers at their limits.
    Json value = Json::object();
    value["plain"] = "banner";
    value["quote\"d"] = "a \"b\" \\ c";
    value["tab\tkey"] = std::string("line\nbreak\x01\x7f");
    value["caf\xc3\xa9"] = "\xe2\x82\xac 5";
    value["broken"] = std::string("\xff\xfe ok");
    value[""] = "";
    value["min"] = std::numeric_limits<int64_t>::min();
    // The largest unsigned value does not fit a signed 64-bit integer, so it must be written as
    // unsigned.
    value["max"] = std::numeric_limits<uint64_t>::max();
    value["negative"] = -42;
    value["zero"] = 0;
    value["list"] = Json::array({1, "x", true, nullptr, Json::object({{"k\\", -7}})});
    // The library's own output is the reference: -1 asks for no line breaks or indentation, false
    // leaves non-ASCII text unescaped, and replace puts the Unicode replacement character in place
    // of broken UTF-8 instead of throwing.
    EXPECT_EQ(DumpCompact(value), value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

TEST(JsonUtilityTest, FreshReadZeroesMissingFieldsAndIgnoresUnknownKeys) {
    LogCapture log;
    // The number is 2^53 + 1, which a double cannot hold; passing through one would give
    // 9007199254740992.
    Mixed mixed = JsonUtility::FromJson<Mixed>(R"({"zzz":[1,2],"big":9007199254740993,"nested":{"weight":3}})");
    // The default is true, so false shows that a field missing from the text is zeroed and does
    // not keep the record's own default.
    EXPECT_FALSE(mixed.flag);
    EXPECT_EQ(mixed.big, 9007199254740993);  // integers stay exact
    EXPECT_EQ(mixed.d, 0);
    EXPECT_EQ(mixed.f, 0);
    EXPECT_EQ(mixed.v, Vector3(0));
    EXPECT_EQ(mixed.color, Color(0, 0, 0, 0));
    EXPECT_EQ(mixed.mode, Mode::Idle);
    EXPECT_EQ(mixed.nested.color, Color(0, 0, 0, 0));
    EXPECT_EQ(mixed.nested.weight, 3);
    EXPECT_TRUE(mixed.list.empty());
    EXPECT_TRUE(mixed.flags.empty());
    // Neither the missing fields nor the unknown key "zzz" is reported.
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_TRUE(JsonUtility::FromJson<Container>("{}").impressionDataList.empty());
    // An empty object in a list still makes an element, with its fields zeroed.
    Container read = JsonUtility::FromJson<Container>(R"({"impressionDataList":[{"n":"a","c":3},{}]})");
    ASSERT_EQ(read.impressionDataList.size(), 2u);
    EXPECT_EQ(read.impressionDataList[0].n, "a");
    EXPECT_EQ(read.impressionDataList[0].c, 3);
    EXPECT_EQ(read.impressionDataList[1].f, "");
}

TEST(JsonUtilityTest, OverwriteKeepsMissingFields) {
    Mixed mixed;
    // Starts with two elements so that replacing the list can be told from merging into it, which
    // would leave 9 and 5.
    mixed.list = {4, 5};
    EXPECT_TRUE(JsonUtility::FromJsonOverwrite(R"({"f":2.5,"nested":{"weight":7},"list":[9]})", mixed));
    EXPECT_EQ(mixed.f, 2.5f);
    EXPECT_EQ(mixed.nested.weight, 7);
    EXPECT_EQ(mixed.nested.color, Color(1, 0, 0, 1));  // missing inside the nested record: kept
    EXPECT_EQ(mixed.list, std::vector<float>{9});      // a list is read whole
    EXPECT_TRUE(mixed.flag);
    EXPECT_EQ(mixed.big, 5);
    EXPECT_EQ(mixed.v, Vector3(1, 2, 3));
}

TEST(JsonUtilityTest, BadTextIsAnErrorAndNeverThrows) {
    LogCapture log;
    Mixed mixed;
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite("{\"f\":", mixed));
    EXPECT_EQ(mixed.f, 1);  // nothing changed
    EXPECT_TRUE(log.Contains(LogType::Error, "not valid JSON"));

    EXPECT_FALSE(JsonUtility::FromJsonOverwrite("[1,2]", mixed));
    EXPECT_TRUE(log.Contains(LogType::Error, "expected a JSON object"));

    // Text that cannot be parsed still gives back a record, with its fields zeroed: 0 here, not
    // the default 5.
    Mixed fresh = JsonUtility::FromJson<Mixed>("not json");
    EXPECT_EQ(fresh.big, 0);

    log.Clear();
    // A field of the wrong type is reported and skipped, and reading goes on: the field after it
    // still gets its value.
    Impression wrong = JsonUtility::FromJson<Impression>(R"({"n":"ok","c":"three","r":1})");
    EXPECT_EQ(wrong.n, "ok");
    EXPECT_EQ(wrong.c, 0);
    EXPECT_EQ(wrong.r, 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "field \"c\": expected an integer, found a string"));
}

// Whole numbers written with a point must fit the field, or the field is an error: 2^63 has no
// 64-bit integer and would wrap to the most negative one.
TEST(JsonUtilityTest, AWholeNumberThatDoesNotFitItsFieldIsRefused) {
    struct Case {
        const char* text;
        bool fits;
        int64_t big;
    };
    // The upper limit is exclusive, since the largest 64-bit integer is 2^63 - 1. A refused field
    // keeps the default 5, unlike a missing one, which is zeroed.
    const Case cases[] = {
        {R"({"big":9223372036854775808.0})", false, 5},  // refused: the record's own value stays
        {R"({"big":-9223372036854775809.0})", true,
         std::numeric_limits<int64_t>::min()},  // rounds to -2^63, which fits
        {R"({"big":1e19})", false, 5},
        {R"({"big":9007199254740992.0})", true, int64_t{9007199254740992}},
        {R"({"big":-4.0})", true, -4},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier case's error from satisfying this one.
        LogCapture log;
        Mixed mixed = JsonUtility::FromJson<Mixed>(c.text);
        EXPECT_EQ(mixed.big, c.big) << c.text;
        // Checks both directions: a refused number must log the error, and one that fits must not.
        EXPECT_EQ(log.Contains(LogType::Error, "field \"big\": expected an integer in range"), !c.fits) << c.text;
    }
    LogCapture log;
    // This is 2^31, one more than the largest 32-bit int, so the range checked is that of the
    // field's own type.
    Impression small = JsonUtility::FromJson<Impression>(R"({"c":2147483648.0})");
    EXPECT_EQ(small.c, 0);
    EXPECT_TRUE(log.Contains(LogType::Error, "field \"c\": expected an integer in range"));
}

}  // namespace
