// The short number form, the coin counter following the balance and wiggling when funds are
// short, and the burst of coins with its landing times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/controllers/game_controller.h"
#include "src/game/gameplay/models/stat_keys.h"
#include "src/game/screens/elements/currency_element.h"
#include "src/game/screens/elements/kilo_formatter.h"
#include "src/game/screens/elements/moving_coin_animator.h"
#include "tests/game/screens/game_over_fixture.h"

namespace crayon {
namespace {

// Covers the way coins are shown, from text to motion. Tables of values and expected strings pin
// the short number form for 32-bit and 64-bit input. The counter tests change the player's
// balance, step the clock and read the label, which follows the stat's change event. The animator
// tests build a small scene of their own with five coins and a target, start a burst with Move,
// and measure when its two callbacks come and where the coins are on the way.
struct KiloCase {
    int64_t value;
    const char* text;
};

// Test names may hold only letters, digits and underscores, so a minus sign becomes a word. Adding
// 1 before negating keeps the smallest int64_t from overflowing: -5 becomes 4 and then 5, and the
// minimum becomes 9223372036854775807 and then, in unsigned arithmetic, 9223372036854775808.
std::string CaseName(int64_t value) {
    std::string name = value < 0 ? "Minus" + std::to_string(-(value + 1) + 1ULL) : std::to_string(value);
    return name;
}

// GoogleTest finds this by its name and prints the case readably when a test fails, instead of as
// raw bytes.
void PrintTo(const KiloCase& c, std::ostream* os) { *os << c.value << " -> " << c.text; }

class KiloFormat32Test : public ::testing::TestWithParam<KiloCase> {};

TEST_P(KiloFormat32Test, Formats) {
    // The cast picks the int overload; without it the 64-bit one would be tested twice.
    EXPECT_EQ(KiloFormatter::KiloFormat(static_cast<int>(GetParam().value)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, KiloFormat32Test,
    ::testing::Values(KiloCase{0, "0"}, KiloCase{999, "999"}, KiloCase{5000, "5.000"}, KiloCase{9999, "9.999"},
                      KiloCase{10000, "10K"}, KiloCase{12345, "12.3K"}, KiloCase{19999, "19.9K"},
                      KiloCase{999999, "999.9K"}, KiloCase{1000000, "1M"}, KiloCase{1250000, "1.2M"},
                      KiloCase{999999999, "999.9M"}, KiloCase{1000000000, "1B"}, KiloCase{2147483647, "2.1B"},
                      KiloCase{-5000, "-5.000"}, KiloCase{-9999, "-9.999"}, KiloCase{-10000, "-10K"},
                      KiloCase{-12345, "-12.3K"}, KiloCase{std::numeric_limits<int>::min(), "-2.1B"}),
    [](const ::testing::TestParamInfo<KiloCase>& info) { return CaseName(info.param.value); });

class KiloFormat64Test : public ::testing::TestWithParam<KiloCase> {};

TEST_P(KiloFormat64Test, FormatsWithTrillions) {
    EXPECT_EQ(KiloFormatter::KiloFormat(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, KiloFormat64Test,
                         ::testing::Values(KiloCase{9999, "9.999"}, KiloCase{10000, "10K"},
                                           KiloCase{999999999999LL, "999.9B"}, KiloCase{1000000000000LL, "1T"},
                                           KiloCase{1250000000000LL, "1.2T"}, KiloCase{-1250000000000LL, "-1.2T"},
                                           KiloCase{std::numeric_limits<int64_t>::min(), "-9223372T"}),
                         [](const ::testing::TestParamInfo<KiloCase>& info) { return CaseName(info.param.value); });

class CurrencyElementTest : public testing_game_over::GameOverFixture {
protected:
    std::string Shown() const { return counter->CurrencyText()->GetText(); }
};

TEST_F(CurrencyElementTest, CountsToEveryNewBalanceInOneSecond) {
    EXPECT_EQ(Shown(), "0");
    PlayerData::Instance().SetCurrencyAmount(20000);
    app->StepSeconds(0.5);
    const std::string midway = Shown();
    EXPECT_NE(midway, "0");
    EXPECT_NE(midway, "20K");
    // Brings the total to 1.02 s, a little over the length of the count.
    app->StepSeconds(0.52);
    EXPECT_EQ(Shown(), "20K");
    EXPECT_EQ(counter->CurrentCoin(), 20000);
    // A second change while nothing runs counts from the shown balance.
    PlayerData::Instance().SetCurrencyAmount(19000);
    app->StepSeconds(1.05);
    EXPECT_EQ(Shown(), "19K");
}

TEST_F(CurrencyElementTest, ACounterStartsFromTheSavedBalanceAndCountsOnFromIt) {
    PlayerData::Instance().SetCurrencyAmount(15000);
    // Lets the fixture's own counter finish its count before a second one is created.
    app->StepSeconds(1.1);
    // A counter that comes up on a saved balance, as the in-game panel's does on a later start.
    auto source = engine::Resources::LoadTemplate(testing_game_over::kCounterPath);
    ASSERT_TRUE(source) << engine::Resources::LastError();
    CurrencyElement* fresh = engine::Instantiate(*source)->GetComponent<CurrencyElement>();
    ASSERT_TRUE(fresh);
    // A single frame is far too short for a count, so 15K here means the balance was taken over at
    // once.
    app->Step();
    EXPECT_EQ(fresh->CurrencyText()->GetText(), "15K");
    EXPECT_EQ(fresh->CurrentCoin(), 15000);
    PlayerData::Instance().SetCurrencyAmount(25000);
    app->StepSeconds(0.5);
    const std::string midway = fresh->CurrencyText()->GetText();
    ASSERT_FALSE(midway.empty());
    // The parsing below relies on the K: it reads 20.1K as 20.1 and multiplies by 1000, whereas a
    // balance under 10000 such as 9.999 has no K and would come out wrong. The check for empty
    // text must come first, because back() on an empty string is undefined.
    ASSERT_EQ(midway.back(), 'K') << midway;
    const double shown = std::stod(midway) * 1000;
    EXPECT_GT(shown, 15000) << midway << ": the count runs from the saved balance, not from 0";
    EXPECT_LT(shown, 25000) << midway;
    app->StepSeconds(0.55);
    EXPECT_EQ(fresh->CurrencyText()->GetText(), "25K");
    EXPECT_EQ(fresh->CurrentCoin(), 25000);
}

TEST_F(CurrencyElementTest, AnUnchangedBalanceStartsNoCount) {
    PlayerData::Instance().SetCurrencyAmount(500);
    app->StepSeconds(1.1);
    // Taken after the first count has ended, and compared without a frame in between, so a
    // difference could come only from the second assignment.
    const int tweens = engine::Tweens::ActiveCount();
    PlayerData::Instance().SetCurrencyAmount(500);
    EXPECT_EQ(engine::Tweens::ActiveCount(), tweens);
}

TEST_F(CurrencyElementTest, InsufficientFundsWigglesTheCounterThenStraightensIt) {
    engine::Transform& container = *counter->CoinContainer();
    GameController::InsufficientFunds();
    // Three passes from +5 to -5 degrees, 0.1 s each.
    float lowest = 0, highest = 0;
    for (int frame = 0; frame < 15; ++frame) {
        float z = container.GetLocalEulerAngles().z;
        // Euler angles may come back as 0 to 360, so a tilt of -5 can read as 355; this turns it
        // into -5 again.
        if (z > 180) z -= 360;
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
        EXPECT_LE(std::abs(z), 5.01f) << frame;
        app->Step();
    }
    // The bound is below the full 5 degrees because samples are taken once a frame and may miss
    // the peaks.
    EXPECT_GT(highest, 3.f);
    EXPECT_LT(lowest, -3.f);
    app->StepSeconds(0.1);
    EXPECT_FLOAT_EQ(container.GetLocalEulerAngles().z, 0.f);
}

TEST_F(CurrencyElementTest, ADestroyedCounterLeavesNoHandlerInTheStaticEventOrOnTheStat) {
    // Other objects may listen as well, so the test compares against these counts instead of
    // expecting zero.
    const size_t fundHandlers = GameController::InsufficientFundOccured.Count();
    const size_t statHandlers = PlayerData::Instance().Stats[StatKeys::CurrencyAmount].Changed.Count();
    ASSERT_GE(fundHandlers, 1u);
    ASSERT_GE(statHandlers, 1u);
    app->GetScene().Destroy(counter->GetGameObject());
    app->Step();
    EXPECT_EQ(GameController::InsufficientFundOccured.Count(), fundHandlers - 1);
    EXPECT_EQ(PlayerData::Instance().Stats[StatKeys::CurrencyAmount].Changed.Count(), statHandlers - 1);
    // Fires both sources once more: a handler left behind would now run on a destroyed counter.
    // The wait is longer than the one-second count, so a leftover tween would show up too.
    GameController::InsufficientFunds();
    PlayerData::Instance().SetCurrencyAmount(10);
    app->StepSeconds(1.2);
}

// Five coins around an animator, flying to a target in the corner.
class MovingCoinAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        // A fixed seed makes the random spots of the coins the same in each run.
        engine::Random::InitState(99);
        engine::Scene& scene = app->GetScene();
        engine::Canvas& canvas = engine::UiBuilder::CreateCanvas(scene, "Canvas");
        target = &engine::UiBuilder::CreateElement(scene, "Target", canvas.GetTransform(), {400, 800}, {10, 10})
                      .GetTransform();
        engine::GameObject& root = engine::UiBuilder::CreateElement(scene, "Coins", canvas.GetTransform());
        for (int i = 0; i < 5; ++i)
            coins.push_back(&engine::UiBuilder::CreateElement(scene, "Coin" + std::to_string(i), root.GetTransform(),
                                                              {0, 0}, {50, 50}));
        animator = &root.AddComponent<MovingCoinAnimator>();
        for (engine::GameObject* coin : coins) animator->_coins.emplace_back(coin);
        animator->_targetPosition.Reset(target);
        app->Step();
    }
    void TearDown() override {
        // The application goes first, while the process-wide state it may use is still there. The
        // raw pointers below point into its scene and dangle from here on.
        app.reset();
        engine::ResetProcessState();
    }
    double Now() const { return engine::Time::GetClock().Now(); }

    std::unique_ptr<engine::Application> app;
    engine::Transform* target = nullptr;
    std::vector<engine::GameObject*> coins;
    MovingCoinAnimator* animator = nullptr;
};

TEST_F(MovingCoinAnimatorTest, FirstCoinLandsAt175AndTheLastAt195SecondsAfterMove) {
    for (engine::GameObject* coin : coins) EXPECT_FALSE(coin->ActiveSelf());
    // -1 stands for a callback that has not come, which fails the time checks below.
    double first = -1, last = -1;
    const double start = Now();
    animator->Move([&] { first = Now() - start; }, [&] { last = Now() - start; });
    for (engine::GameObject* coin : coins) EXPECT_TRUE(coin->ActiveSelf());
    // 0.8 s in: late enough for the last coin to have popped out, and well before the first
    // landing at 1.75 s.
    app->StepSeconds(0.05 * 5 + 0.5 + 0.05);
    // Every coin has popped out to its spot within ±150 of the centre, none stays in the middle.
    for (engine::GameObject* coin : coins) {
        const engine::Vector3 p = coin->GetTransform().GetLocalPosition();
        EXPECT_TRUE(p.x >= -150 && p.x < 150 && p.y >= -150 && p.y < 150) << p.x << "," << p.y;
    }
    app->StepSeconds(1.5);
    // Callbacks can come only on a frame, so the measured time may be off by about one. The two
    // landings lie 0.2 s apart, four gaps of 0.05 s between five coins.
    EXPECT_NEAR(first, 1.75, 0.021);
    EXPECT_NEAR(last, 1.95, 0.021);
    EXPECT_FLOAT_EQ(animator->GetDuration(), 1.f);
    for (engine::GameObject* coin : coins) EXPECT_FALSE(coin->ActiveSelf());
}

TEST_F(MovingCoinAnimatorTest, CoinsLandOnTheTargetEvenAlongAnArc) {
    animator->_arcHeight = 200;
    // Start values that differ, so the test fails if the callback does not come.
    engine::Vector3 landed(0), goal(1);
    float farthest = 0;
    animator->Move([&] {
        landed = coins[0]->GetTransform().GetPosition();
        goal = target->GetPosition();
    });
    // Mid-flight the coin bows away from the straight line to the target.
    app->StepSeconds(0.05 + 0.5 + 0.2);
    const engine::Vector3 from = coins[0]->GetTransform().GetPosition();
    for (int frame = 0; frame < 50; ++frame) {
        app->Step();
        const engine::Vector3 p = coins[0]->GetTransform().GetPosition();
        const engine::Vector3 to = target->GetPosition();
        // The cross product divided by the length of the line is the distance of the coin from
        // that line. With the start at (0, 0), the target at (3, 4) and the coin at (0, 5), it is
        // 3 * 5 - 4 * 0 = 15, divided by 5, so 3.
        const float cross = (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x);
        farthest = std::max(farthest, std::abs(cross) / std::hypot(to.x - from.x, to.y - from.y));
    }
    app->StepSeconds(0.6);
    EXPECT_GT(farthest, 100.f);
    EXPECT_NEAR(landed.x, goal.x, 0.01f);
    EXPECT_NEAR(landed.y, goal.y, 0.01f);
}

TEST_F(MovingCoinAnimatorTest, ANewBurstDropsTheCallbacksOfTheOneInFlight) {
    int oldFirst = 0, oldLast = 0, newFirst = 0, newLast = 0;
    animator->Move([&] { ++oldFirst; }, [&] { ++oldLast; });
    // Stops before the first landing at 1.75 s, so the old burst has called nothing yet.
    app->StepSeconds(1.0);
    animator->Move([&] { ++newFirst; }, [&] { ++newLast; });
    // Long enough for the old landing times to pass as well as the new ones.
    app->StepSeconds(3);
    EXPECT_EQ(oldFirst, 0);
    EXPECT_EQ(oldLast, 0);
    EXPECT_EQ(newFirst, 1);
    EXPECT_EQ(newLast, 1);
}

TEST_F(MovingCoinAnimatorTest, WithoutCoinsBothCallbacksStillComeAtTheFirstLandingTime) {
    animator->_coins.clear();
    std::vector<std::string> calls;
    const double start = Now();
    double at = 0;
    animator->Move(
        [&] {
            calls.push_back("first");
            at = Now() - start;
        },
        [&] { calls.push_back("last"); });
    app->StepSeconds(2.5);
    // Both callbacks come once, the first before the last, so code that waits for the end of a
    // burst is not left hanging when there are no coins.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_NEAR(at, MovingCoinAnimator::LandingTime(0), 0.021);
}

}  // namespace
}  // namespace crayon
