// The kit's JSON reader: values, numbers, escapes and malformed or hostile input.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "src/utils/json/json.h"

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

    // Spaces around tokens are accepted, and text after the closing bracket is ignored rather than
    // making the value null.
    JsonValue list = Json::Deserialize(" [ true , false , null , [ ] , { } , \"s\" ] trailing");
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
    // A missing key reads as null, so IsNull() alone cannot tell it from a key whose value is
    // null.
    EXPECT_TRUE(Json::Deserialize(R"({"k":1})")["missing"].IsNull());
}

TEST(JsonTest, NumbersWithoutAPointAre64BitIntegersAndWithOneDoubles) {
    struct Case {
        const char* text;
        JsonValue value;
    };
    // A number that cannot be read gives zero, not null, and the point alone decides its type:
    // "12abc" has none and gives integer 0, while "1.2.3" has one and gives 0.0.
    const Case cases[] = {
        {"9223372036854775807", JsonValue(std::numeric_limits<int64_t>::max())},
        {"-9223372036854775808", JsonValue(std::numeric_limits<int64_t>::min())},
        {"9007199254740993", JsonValue(int64_t{9007199254740993})},  // not representable as a double
        {"9223372036854775808", JsonValue(int64_t{0})},             // out of range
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
    // The two code points take two and three UTF-8 bytes, and hex digits are accepted in either
    // case.
    EXPECT_EQ(*Json::Deserialize(R"("\u00e9\u20AC")").AsString(), "\xC3\xA9\xE2\x82\xAC");
    // U+1F600 as a UTF-16 pair becomes one 4-byte UTF-8 character.
    EXPECT_EQ(*Json::Deserialize(R"("\ud83d\ude00")").AsString(), "\xF0\x9F\x98\x80");
    // A lone surrogate cannot be written as UTF-8: the replacement character stands for it.
    EXPECT_EQ(*Json::Deserialize(R"("a\ud83db")").AsString(), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(*Json::Deserialize(R"("\ude00")").AsString(), "\xEF\xBF\xBD");
    EXPECT_EQ(*Json::Deserialize(R"("a\qb")").AsString(), "ab");  // an unknown escape stands for nothing
}

TEST(JsonTest, MalformedInputGivesNothing) {
    const char* cases[] = {
        "",       "   ",       "{",          "[1, 2",        R"({"a" 1})", R"({1: 2})", R"({"a":1)",
        "nope",   R"("open)",  R"("\u12")",  R"("\uZZZZ")",  "[:]",        "[}]",      "[1 x]",
    };
    // Each text is also the failure message, so a failing case names itself.
    for (const char* text : cases) EXPECT_TRUE(Json::Deserialize(text).IsNull()) << text;
    // Only the malformed part is nothing.
    JsonValue v = Json::Deserialize(R"({"ok":1,"bad":[1,{"x"}],"after":2})");
    ASSERT_NE(v.AsMap(), nullptr);
    EXPECT_EQ(*v["ok"].AsInt(), 1);
    EXPECT_TRUE(v["bad"].IsNull());
}

TEST(JsonTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // Exactly kMaxDepth open brackets is the deepest nesting still accepted; the next block adds
    // one more and the whole value becomes null.
    std::string ok(Json::kMaxDepth, '[');
    ok += std::string(Json::kMaxDepth, ']');
    EXPECT_NE(Json::Deserialize(ok).AsList(), nullptr);

    std::string deep(Json::kMaxDepth + 1, '[');
    deep += std::string(Json::kMaxDepth + 1, ']');
    EXPECT_TRUE(Json::Deserialize(deep).IsNull());

    // One million maps of five characters each, none of them closed. Unclosed text is null at any
    // depth, so what this really checks is that the reader returns at all instead of using up the
    // stack. The line after it does the same with lists inside a map.
    std::string hostile;
    for (int i = 0; i < 1000000; ++i) hostile += "{\"a\":";
    EXPECT_TRUE(Json::Deserialize(hostile).IsNull());
    EXPECT_TRUE(Json::Deserialize("{\"a\":" + std::string(100000, '[')).IsNull());
}

}  // namespace
}  // namespace crayon
