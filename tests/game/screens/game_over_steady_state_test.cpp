// A game over screen that waits for its claim, and the coin counter over play, draw frames that
// allocate nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/screens/game_over_fixture.h"
#include "tests/support/allocation_counter.h"

namespace crayon {
namespace {

constexpr int kMeasuredFrames = 100;

class GameOverSteadyStateTest : public testing_game_over::GameOverFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        const bool withTable = GetParam();
        Start(testing_support::OffscreenTestConfig(540, 960),
              [withTable](GameOverPanel& p) { p._isLeaderboardActive = withTable; });
        if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
    }
    long CountFrames() {
        testing_support::AllocationWatch watch;
        for (int i = 0; i < kMeasuredFrames; ++i) app->Step();
        return watch.Count();
    }
};

TEST_P(GameOverSteadyStateTest, WaitingForTheClaimAndPlayingUnderTheCounter) {
    PlayerData::Instance().SetCurrencyAmount(4321);
    app->StepSeconds(1.5);
    EXPECT_EQ(CountFrames(), 0) << "the counter alone";
    OpenPanel(true, 150);
    // The strip has dropped, the elements have grown and the table has climbed.
    app->StepSeconds(4);
    ASSERT_TRUE(panel->IsClaimAvailable());
    EXPECT_EQ(CountFrames(), 0) << "the panel waiting for its claim";
}

INSTANTIATE_TEST_SUITE_P(Layouts, GameOverSteadyStateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "LeagueTable" : "Emoji");
                         });

}  // namespace
}  // namespace crayon
