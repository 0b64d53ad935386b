// Serialisable map, scene singleton, list helpers and Unix timestamps.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/core/date_time.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "src/kit/utils/helpers/date_time_extensions.h"
#include "src/kit/utils/helpers/list_extensions.h"
#include "src/kit/utils/helpers/serializable_dictionary.h"
#include "src/kit/utils/helpers/singleton_behaviour.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

using ::testing::ElementsAre;

// Covers small helpers that share no state: a map that serialises as two arrays, a singleton bound
// to a scene object, list lookups, and date conversions. The map tests go through JSON in both
// directions, and the singleton tests step an application so that requested destructions take
// place. The list and date tests call plain functions and compare the results.
TEST(SerializableDictionaryTest, JsonFormHoldsIndexAlignedArraysInInsertionOrder) {
    SerializableDictionary<std::string, int> dict;
    dict["b"] = 2;
    dict.Add("a", 1);
    EXPECT_FALSE(dict.Add("a", 5));
    dict["c"] = 3;
    dict.Remove("b");
    // The refused Add left "a" at 1, and removing "b" took out its key and value together, so the
    // two arrays still match by index.
    EXPECT_EQ(nlohmann::json(dict).dump(), R"({"m_keys":["a","c"],"m_values":[1,3]})");

    SerializableDictionary<std::string, int> back;
    nlohmann::json::parse(R"({"m_keys":["x","y","x"],"m_values":[1,2,3]})").get_to(back);
    EXPECT_EQ(back.Count(), 2u);
    // The repeated "x" keeps its first position and only its value changes.
    EXPECT_THAT(back.Keys(), ElementsAre("x", "y"));
    EXPECT_EQ(back["x"], 3);  // a repeated key keeps the later value
    int v = 0;
    EXPECT_TRUE(back.TryGetValue("y", v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(back.StoredKeys().has_value());  // dropped after rebuilding
}

TEST(SerializableDictionaryTest, MismatchedOrMissingArraysLeaveTheMapUnchanged) {
    const char* cases[] = {
        R"({"m_keys":["a","b"],"m_values":[1]})",
        R"({"m_keys":["a"]})",
        R"({"m_values":[1]})",
        R"({"m_keys":[1],"m_values":[1]})",  // keys of the wrong kind
        R"([])",
    };
    for (const char* text : cases) {
        // The empty map shows that nothing is loaded in part, and the filled one that bad input
        // does not clear what was there.
        SerializableDictionary<std::string, int> dict;
        nlohmann::json::parse(text).get_to(dict);
        EXPECT_EQ(dict.Count(), 0u) << text;
        SerializableDictionary<std::string, int> filled;
        filled["keep"] = 7;
        nlohmann::json::parse(text).get_to(filled);
        EXPECT_EQ(filled["keep"], 7) << text;
        EXPECT_EQ(filled.Count(), 1u) << text;
    }
}

TEST(SerializableDictionaryTest, BeforeSerializeFillsTheArrays) {
    SerializableDictionary<int, std::string> dict;
    dict[3] = "c";
    dict[1] = "a";
    dict.OnBeforeSerialize();
    // Insertion order, not sorted order: 3 was added before 1.
    EXPECT_THAT(*dict.StoredKeys(), ElementsAre(3, 1));
    EXPECT_THAT(*dict.StoredValues(), ElementsAre("c", "a"));
}

// Counts how often the base class calls the hook, which shows that an instance is set up once.
class Solo : public SingletonBehaviour<Solo> {
public:
    int awakeHooks = 0;

protected:
    void OnAwake() override { ++awakeHooks; }
};

class SingletonTest : public ::testing::Test {
protected:
    engine::Application app{testing_support::HeadlessTestConfig()};
    // Initialised from app, so it has to be declared after it.
    engine::Scene& scene = app.GetScene();
};

TEST_F(SingletonTest, FirstInstanceIsBoundAndADuplicateDestroysItsObject) {
    Solo& first = scene.CreateGameObject("first").AddComponent<Solo>();
    engine::GameObject& dupObject = scene.CreateGameObject("dup");
    dupObject.AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), &first);
    EXPECT_EQ(first.awakeHooks, 1);
    // The whole object is marked, not just the extra component, and the next step removes it.
    EXPECT_TRUE(dupObject.IsDestroyRequested());
    app.Step();
    EXPECT_EQ(scene.Find("dup"), nullptr);
    EXPECT_EQ(Solo::Instance(), &first);
    EXPECT_EQ(first.awakeHooks, 1);
}

TEST_F(SingletonTest, MissingInstanceLogsAndGivesNull) {
    engine::LogCapture log;
    EXPECT_EQ(Solo::Instance(), nullptr);
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error,
                     "An instance of crayon::(anonymous namespace)::Solo is needed in the scene, but there is none."));
}

TEST_F(SingletonTest, DestroyedInstanceIsReplacedOnDemand) {
    Solo& first = scene.CreateGameObject("first").AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), &first);
    engine::Destroy(first.GetGameObject());
    // Completes the destruction first, so the second instance is bound and not treated as a
    // duplicate.
    app.Step();
    Solo& second = scene.CreateGameObject("second").AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), &second);
    EXPECT_EQ(second.awakeHooks, 1);
}

TEST(ListExtensionsTest, IndexOfIsByIdentity) {
    std::string a = "same", b = "same";
    std::vector<std::string*> list{&a, &b};
    EXPECT_EQ(ListExtensions::IndexOf(list, &b), 1);
    std::string c = "same";
    EXPECT_EQ(ListExtensions::IndexOf(list, &c), -1);

    std::vector<int> values{5, 5, 5};
    // The element's address gives the index. A search by value would stop at 0, since all three
    // are equal.
    EXPECT_EQ(ListExtensions::IndexOf(values, values[2]), 2);
    int outside = 5;
    EXPECT_EQ(ListExtensions::IndexOf(values, outside), -1);
}

TEST(ListExtensionsTest, RandomElementPrefersMatchesAndFallsBackAfter100Draws) {
    engine::Random::InitState(3);
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // One element in ten matches, so 100 draws all miss with a chance of 0.9^100, about 0.00003.
    // The fixed seed makes the outcome repeatable.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(*ListExtensions::GetRandomElement(list, [](int v) { return v == 7; }), 7);
    int draws = 0;
    int* any = ListExtensions::GetRandomElement(list, [&](int) {
        ++draws;
        return false;
    });
    // After 100 misses the search gives up and returns some element regardless of the predicate;
    // only an empty list gives null.
    EXPECT_EQ(draws, 100);
    ASSERT_NE(any, nullptr);
    EXPECT_GE(*any, 1);
    std::vector<int> empty;
    EXPECT_EQ(ListExtensions::GetRandomElement(empty), nullptr);
}

TEST(DateTimeExtensionsTest, UnixTimestampsToUtcDates) {
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(0), engine::DateTime::MinValue());
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(-5), engine::DateTime::MinValue());
    // The argument type picks the overload: int counts seconds, int64_t milliseconds. In both,
    // zero and negative values give the minimum date, not 1970.
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(int64_t{0}), engine::DateTime::MinValue());
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(int64_t{-5}), engine::DateTime::MinValue());

    engine::DateTime s = DateTimeExtensions::FromUnixTimestamp(1700000000);
    EXPECT_EQ(s.Kind(), engine::DateTimeKind::Utc);
    EXPECT_EQ(s.ToString(), "11/14/2023 22:13:20");
    engine::DateTime ms = DateTimeExtensions::FromUnixTimestamp(int64_t{1700000000123});
    // The inputs differ by 123 ms, and a millisecond is 10,000 ticks, hence 1,230,000.
    EXPECT_EQ(ms.Ticks() - s.Ticks(), 1230000);
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(1).Ticks(), engine::kUnixEpochTicks + engine::kTicksPerSecond);
    // A value beyond the calendar is clamped to the last date instead of overflowing.
    EXPECT_EQ(DateTimeExtensions::FromUnixTimestamp(INT64_MAX), engine::DateTime::MaxValue());
}

TEST(DateTimeTest, CalendarFieldsGeneralTextAndBinaryForm) {
    EXPECT_EQ(engine::DateTime::MinValue().ToString(), "01/01/0001 00:00:00");
    EXPECT_EQ(engine::DateTime::MaxValue().ToString(), "12/31/9999 23:59:59");
    engine::DateTime leap(2024, 2, 29, 13, 5, 9, engine::DateTimeKind::Utc);
    EXPECT_EQ(leap.ToString(), "02/29/2024 13:05:09");
    EXPECT_EQ(leap.Year(), 2024);
    EXPECT_EQ(leap.Month(), 2);
    EXPECT_EQ(leap.Day(), 29);
    EXPECT_EQ(engine::DateTime(1970, 1, 1).Ticks(), engine::kUnixEpochTicks);
    // 86400 seconds is one day, which carries over day, month and year together.
    EXPECT_EQ(engine::DateTime(2000, 12, 31).AddSeconds(86400).ToString(), "01/01/2001 00:00:00");

    engine::DateTime back;
    ASSERT_TRUE(engine::DateTime::FromBinary(leap.ToBinary(), back));
    EXPECT_EQ(back, leap);
    EXPECT_EQ(back.Kind(), engine::DateTimeKind::Utc);
    // The top two bits hold the kind, 1 for UTC, and the ticks fill the 62 bits below.
    EXPECT_EQ(static_cast<uint64_t>(leap.ToBinary()) >> 62, 1u);
    // One tick past the largest date is refused through the return value.
    EXPECT_FALSE(engine::DateTime::FromBinary(engine::DateTime::kMaxTicks + 1, back));
}

}  // namespace
}  // namespace crayon
