// The kit's JSON reader: values, numbers, escapes and malformed or hostile input.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "src/kit/utils/json/json.h"

namespace crayon {
namespace {

TEST(JsonTest, ReadsMapsListsAndScalars) {
    JsonValue v = Json::Deserialize(R"({"a":1,"b":2.5,"c":"x\u0041"})");
    ASSERT_NE(v.AsMap(), nullptr);
    ASSERT_NE(v["a"].AsInt(), nullptr);
    EXPECT_EQ(*v["a"].AsInt(), 1);
    ASSERT_NE(v["b"].AsDouble(), nullptr);
    EXPECT_EQ(*v["b"].AsDouble(), 2.5);
    EXPECT_EQ(*v["c"].AsString(), "xA");

    JsonValue list = Json::Deserialize(" [ true , false , null , [ ] , { } , \"s\" ] \n");
    ASSERT_NE(list.AsList(), nullptr);
    const JsonList& l = *list.AsList();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(*l[0].AsBool(), true);
    EXPECT_EQ(*l[1].AsBool(), false);
    EXPECT_TRUE(l[2].IsNull());
    EXPECT_TRUE(l[3].AsList()->empty());
    EXPECT_TRUE(l[4].AsMap()->empty());
    EXPECT_EQ(*l[5].AsString(), "s");

    EXPECT_EQ(*Json::Deserialize(R"({"k":1,"k":2})")["k"].AsInt(), 2);  // the later value wins
    EXPECT_TRUE(Json::Deserialize(R"({"k":1})")["missing"].IsNull());
}

TEST(JsonTest, NumbersWithoutAPointAre64BitIntegersAndWithOneDoubles) {
    struct Case {
        const char* text;
        JsonValue value;
    };
    const Case cases[] = {
        {"9223372036854775807", JsonValue(std::numeric_limits<int64_t>::max())},
        {"-9223372036854775808", JsonValue(std::numeric_limits<int64_t>::min())},
        {"9007199254740993", JsonValue(int64_t{9007199254740993})},  // not representable as a double
        {"9223372036854775808", JsonValue(int64_t{0})},              // out of range
        {"1e5", JsonValue(int64_t{0})},                              // exponent without a point
        {"12abc", JsonValue(int64_t{0})},
        {"-0.5", JsonValue(-0.5)},
        {"1.5e3", JsonValue(1500.0)},
        {"0.1", JsonValue(0.1)},
        {"1.2.3", JsonValue(0.0)},
    };
    for (const Case& c : cases) EXPECT_EQ(Json::Deserialize(c.text), c.value) << c.text;
}

TEST(JsonTest, EscapesIncludingSurrogatePairs) {
    EXPECT_EQ(*Json::Deserialize(R"("q\" b\\ s\/ \b\f\n\r\t")").AsString(), "q\" b\\ s/ \b\f\n\r\t");
    EXPECT_EQ(*Json::Deserialize(R"("\u00e9\u20AC")").AsString(), "\xC3\xA9\xE2\x82\xAC");
    // U+1F600 as a UTF-16 pair becomes one 4-byte UTF-8 character.
    EXPECT_EQ(*Json::Deserialize(R"("\ud83d\ude00")").AsString(), "\xF0\x9F\x98\x80");
    // A lone surrogate cannot be written as UTF-8: the replacement character stands for it.
    EXPECT_EQ(*Json::Deserialize(R"("a\ud83db")").AsString(),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(*Json::Deserialize(R"("\ude00")").AsString(), "\xEF\xBF\xBD");
    EXPECT_EQ(*Json::Deserialize(R"("a\qb")").AsString(), "ab");  // an unknown escape stands for nothing
}

TEST(JsonTest, MalformedInputGivesNothing) {
    const char* cases[] = {
        "",     "   ",      "{",         "[1, 2",       R"({"a" 1})", R"({1: 2})", R"({"a":1)",
        "nope", R"("open)", R"("\u12")", R"("\uZZZZ")", "[:]",        "[}]",
    };
    for (const char* text : cases) EXPECT_TRUE(Json::Deserialize(text).IsNull()) << text;
}

// A structure that does not close as it opened, or text after the value, is no answer at all:
// reading on would take the remains of the broken part for members of the outer object.
TEST(JsonTest, MismatchedBracketsAndTrailingTextMakeTheWholeTextMalformed) {
    const char* cases[] = {
        R"({"a":[1},"playerId":5})",              // an array closed by a brace
        R"({"a":{"b":1],"playerId":5})",          // an object closed by a bracket
        R"({"ok":1,"bad":[1,{"x"}],"after":2})",  // a member without its colon inside
        R"({"a":"\u12","b":1})",                  // a broken escape inside
        R"({"playerId":5} trailing)",
        R"({"playerId":5}})",
        R"([1] [2])",
        "5 6",
    };
    for (const char* text : cases) EXPECT_TRUE(Json::Deserialize(text).IsNull()) << text;
    EXPECT_NE(Json::Deserialize("{\"playerId\":5} \r\n\t").AsMap(), nullptr);  // trailing blanks are fine
}

TEST(JsonTest, AnUnknownBareWordIsNothingForThatValueOnly) {
    JsonValue v = Json::Deserialize(R"({"a":NaN,"b":Infinity,"c":undefined,"d":True,"playerId":5,"e":[1,NaN,2]})");
    ASSERT_NE(v.AsMap(), nullptr);
    for (const char* key : {"a", "b", "c", "d"}) {
        EXPECT_TRUE(v.AsMap()->count(key)) << key;
        EXPECT_TRUE(v[key].IsNull()) << key;
    }
    ASSERT_NE(v["playerId"].AsInt(), nullptr);
    EXPECT_EQ(*v["playerId"].AsInt(), 5);
    ASSERT_NE(v["e"].AsList(), nullptr);
    EXPECT_EQ(*v["e"].AsList(), (JsonList{JsonValue(int64_t{1}), JsonValue(), JsonValue(int64_t{2})}));
    EXPECT_EQ(*Json::Deserialize("[1 x]").AsList(), (JsonList{JsonValue(int64_t{1}), JsonValue()}));
    // As a name it is still a missing name.
    EXPECT_TRUE(Json::Deserialize("{NaN:1}").IsNull());
}

TEST(JsonTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::string ok(Json::kMaxDepth, '[');
    ok += std::string(Json::kMaxDepth, ']');
    EXPECT_NE(Json::Deserialize(ok).AsList(), nullptr);

    std::string deep(Json::kMaxDepth + 1, '[');
    deep += std::string(Json::kMaxDepth + 1, ']');
    EXPECT_TRUE(Json::Deserialize(deep).IsNull());

    std::string hostile;
    for (int i = 0; i < 1000000; ++i) hostile += "{\"a\":";
    EXPECT_TRUE(Json::Deserialize(hostile).IsNull());
    EXPECT_TRUE(Json::Deserialize("{\"a\":" + std::string(100000, '[')).IsNull());
}

}  // namespace
}  // namespace crayon
