// The claim as the player hears and feels it: the claim's chord and buzz at the press, then a
// tick for every coin landing in the counter, each a little higher, five to a run.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "src/game/gameplay/sound/game_feedback.h"
#include "tests/game/screens/game_over_fixture.h"

namespace crayon {
namespace {

class ClaimSoundsTest : public testing_game_over::GameOverFixture {
protected:
    void SetUp() override {
        GameOverFixture::SetUp();
        GameFeedback::SoundPlayed.Add([this](GameSound sound, int step) { sounds.emplace_back(sound, step); });
        GameFeedback::Vibrated.Add([this](int ms) { taps.push_back(ms); });
    }
    void TearDown() override { GameOverFixture::TearDown(); }
    std::vector<std::pair<GameSound, int>> sounds;
    std::vector<int> taps;
};

TEST_F(ClaimSoundsTest, TheClaimRingsAndEveryCoinTicksAsItLands) {
    OpenPanel(true, 150);
    ASSERT_TRUE(WaitForClaim());
    sounds.clear();
    TapClaim();
    const int coins = static_cast<int>(panel->_movingCoin->_coins.size());
    ASSERT_GE(coins, 2);
    app->StepSeconds(MovingCoinAnimator::LandingTime(coins - 1) + 0.2);
    std::vector<std::pair<GameSound, int>> expected{{GameSound::Claim, 0}};
    for (int i = 0; i < coins; ++i) expected.emplace_back(GameSound::CoinLanded, i % 5);
    EXPECT_EQ(sounds, expected);
    EXPECT_EQ(taps, std::vector<int>{GameFeedback::VibrationMilliseconds(GameSound::Claim)});
}

}  // namespace
}  // namespace crayon
