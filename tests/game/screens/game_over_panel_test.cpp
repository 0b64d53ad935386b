// The game over panel in the navigation scene the game loads: the final amount, the one-time
// set-up and the refresh of every opening, the claim pressed with a finger through the event
// system, the credit at the first coin's landing and the hand-back one second after the last.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/bot/autoplay_bot.h"
#include "src/game/gameplay/controllers/game_controller.h"
#include "src/game/screens/elements/kilo_formatter.h"
#include "src/game/screens/elements/moving_coin_animator.h"
#include "src/game/screens/leaderboard/leaderboard_table_element.h"
#include "tests/game/screens/game_over_fixture.h"
#include "tests/support/store_probe.h"

namespace crayon {
namespace {

using testing_game_over::GameOverFixture;
// Exercises the game over panel from the pure reward arithmetic up to a full opening, claim and
// hand-back. The arithmetic tests call FinalAmount directly; the panel tests open the panel
// through the fixture, wait until the claim button accepts presses, tap it and follow simulated
// time to the credit and the completion count. PlayerData's balance is what the reward lands in,
// so tests compare it before and after each step. Derived fixtures start the same scene with
// changed panel data to reach the emoji, video-offer and missing-table layouts.
constexpr int kIntMax = std::numeric_limits<int>::max();

// One row of the reward table. The name becomes part of the generated test name, so it must be
// unique in the suite and hold only letters, digits or underscores.
struct AmountCase {
    const char* name;
    int earned;
    int incomeLevel;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AmountCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class FinalAmountTest : public ::testing::TestWithParam<AmountCase> {};

// The expected values fit earned * (1 + 0.1 * income level) with the fraction dropped: 199 at
// level 1 is 218.9 and must give 218, not 219. The multiplier argument stays 1, so that only the
// income factor shapes the result.
TEST_P(FinalAmountTest, IncomeFactorInSinglePrecisionCutTowardZero) {
    const AmountCase& c = GetParam();
    EXPECT_EQ(GameOverPanel::FinalAmount(c.earned, c.incomeLevel, 1), c.expected);
}

// The last two rows push the product past the int range from either side, once by a huge level and
// once by a huge reward that level 10 doubles. Both must stop at the largest int instead of
// wrapping to a negative amount.
INSTANTIATE_TEST_SUITE_P(Amounts, FinalAmountTest,
                         ::testing::Values(AmountCase{"Earned150AtIncome1", 150, 1, 165},
                                           AmountCase{"Earned150AtIncome3", 150, 3, 195},
                                           AmountCase{"Earned199AtIncome1", 199, 1, 218},
                                           AmountCase{"Earned100AtIncome10", 100, 10, 200},
                                           AmountCase{"HugeIncomeSaturates", 199, kIntMax, kIntMax},
                                           AmountCase{"HugeRewardSaturates", kIntMax, 10, kIntMax}),
                         [](const ::testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

TEST(FinalAmountDrawTest, MinusOneDrawsAMultipleOfTwentyFrom2000To3980WithMultiplierTwo) {
    // A fixed seed makes the draws the same on each run, so the checks below for both ends of the
    // range cannot fail by chance.
    engine::Random::InitState(7);
    std::set<int> seen;
    // Multiples of 20 from 2000 to 3980 make (3980 - 2000) / 20 + 1 = 100 possible amounts. With
    // 2000 draws each would turn up about 20 times if evenly spread, which is enough to expect
    // both ends in the set.
    for (int i = 0; i < 2000; ++i) {
        const int amount = GameOverPanel::FinalAmount(-1, 1, 2);
        ASSERT_EQ(amount % 20, 0) << amount;
        ASSERT_GE(amount, 2000);
        ASSERT_LE(amount, 3980);
        seen.insert(amount);
    }
    EXPECT_TRUE(seen.count(2000));
    EXPECT_TRUE(seen.count(3980));
}

class GameOverPanelTest : public GameOverFixture {
protected:
    std::string Message() const { return panel->_levelCompleteMessage->GetText(); }
    std::string Earned() const { return panel->_uiGroupWithNoAd.EarnedAmountText->GetText(); }
    // The face layer of the counter, which mirrors its shadow layer.
    std::string CounterText() const { return counter->CurrencyText()->GetText(); }
};

TEST_F(GameOverPanelTest, AWinShowsTheLevelTheAmountWithTheIncomeBonusAndLogsIt) {
    PlayerData::Instance().SetPlayerLevel(7);
    // Level 4 is set to show that it is logged but does not enter the reward: 150 becomes 165
    // through the income bonus, not 600.
    PlayerData::Instance().SetPencilPieceLevel(4);
    OpenPanel(true, 150);
    // Read before any frame has run, so this is the start position set by the opening itself and
    // not a point along the drop.
    EXPECT_FLOAT_EQ(panel->_topArea->GetAnchoredPosition().y, GameOverPanel::TopAreaHiddenY);
    app->Step();
    ASSERT_EQ(nav.panels->ActiveView(), panel);
    EXPECT_EQ(Message(), "LEVEL 7\nCOMPLETED!");
    EXPECT_EQ(Earned(), "+165");
    EXPECT_EQ(panel->ResultEarnedAmount(), 165);
    // The panel was opened with 150, so this shows that the final amount is written back into the
    // parameters for whoever reads them afterwards.
    EXPECT_EQ(panel->CurrentParams()->EarnedCoin, 165);
    EXPECT_TRUE(panel->ShowsLeaderboard());
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "PencilPieceLevel: 4"));
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "EarnedCoin: 150"));
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "EarnedCoin * PencilPieceLevel: 165"));
    // The strip drops, then the elements grow in; only then does the claim button take presses.
    EXPECT_FALSE(panel->ClaimButton()->GetInteractable());
    // Waiting for the claim also waits out the opening animation, which is why the strip can be
    // expected at rest and the elements at full size right after it.
    ASSERT_TRUE(WaitForClaim());
    EXPECT_FLOAT_EQ(panel->_topArea->GetAnchoredPosition().y, 0.f);
    for (auto& element : panel->ShrinkedElements()) EXPECT_FLOAT_EQ(element->GetLocalScale().x, 1.f);
    // The views loaded and opened cleanly: no error, and no warning but the kit's debug lines.
    for (const auto& line : log.Lines()) {
        EXPECT_NE(line.type, engine::LogType::Error) << line.text;
        if (line.type == engine::LogType::Warning) {
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test: a warning with the tag further inside the text still fails.
            EXPECT_EQ(line.text.rfind("[DEBUG] ", 0), 0u) << line.text;
        }
    }
}

TEST_F(GameOverPanelTest, ClaimingWithAFingerCreditsAtTheFirstLandingAndHandsBackASecondAfterTheLast) {
    PlayerData::Instance().SetCurrencyAmount(1000);
    app->StepSeconds(1.1);  // the counter has caught up with the balance
    ASSERT_EQ(CounterText(), "1.000");
    OpenPanel(true, 150);
    ASSERT_TRUE(WaitForClaim());
    // What a kill would leave on disk at the moment each line is written.
    std::vector<std::string> storedAtLine;
    // The listener runs while the line is being logged and opens the preferences database through
    // a separate reader. If the panel announced the credit before storing it, the old balance of
    // 1000 would be recorded here.
    const int listener = engine::Debug::AddListener([&](engine::LogType, std::string_view text) {
        if (text.rfind("CreditedCoin: ", 0) == 0)
            storedAtLine.push_back(
                std::string(text) + " with " +
                testing_support::StoreReader(dataDir.Path() / "prefs.db").Text("CurrencyAmount", "?"));
    });
    // The returned time is the base for all later checks. They step to absolute times rather than
    // by durations, so rounding to whole frames does not add up.
    const double released = TapClaim();
    EXPECT_FALSE(panel->ClaimButton()->GetGameObject().ActiveSelf());
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 1000) << "not credited at the press";

    // The release lands in the frame before `released`; the flight started there.
    const double start = released - 0.02;
    const int coins = static_cast<int>(panel->_movingCoin->_coins.size());
    // With a single coin the first and the last landing would coincide, and the test could not
    // tell the credit from the start of the completion delay.
    ASSERT_GE(coins, 2);
    // The two stops lie 0.03 s either side of the first landing, one and a half frames of 0.02 s.
    // That leaves room for frame rounding yet still ties the credit to that landing.
    StepUntilTime(start + MovingCoinAnimator::LandingTime(0) - 0.03);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 1000);
    StepUntilTime(start + MovingCoinAnimator::LandingTime(0) + 0.03);
    // The whole reward arrives with the first coin: 1000 + 165. The later coins add nothing, as
    // the unchanged balance at the end of the test confirms.
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 1165);
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "CreditedCoin: 165"));
    // Removed once the credit line has been caught, since the lambda refers to storedAtLine, which
    // lives only as long as this test body.
    engine::Debug::RemoveListener(listener);
    // The reward is on disk, not only in memory, by the time the credit is announced.
    EXPECT_EQ(storedAtLine, std::vector<std::string>{"CreditedCoin: 165 with 1165"});
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "ClaimedCoin: 165")) << "the flight's start is logged too";

    // Coins are counted from 0, so the last of them has index coins - 1.
    const double lastLanding = start + MovingCoinAnimator::LandingTime(coins - 1);
    StepUntilTime(lastLanding + GameOverPanel::CompletionDelay - 0.05);
    EXPECT_EQ(completions, 0);
    StepUntilTime(lastLanding + GameOverPanel::CompletionDelay + 0.05);
    EXPECT_EQ(completions, 1);
    // The amount counted down to nothing, the counter counted up to the new balance.
    EXPECT_EQ(Earned(), "0");
    EXPECT_EQ(CounterText(), "1.165");
    // Two more seconds of frames would expose a second hand-back or a repeated credit.
    app->StepSeconds(2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 1165);
}

TEST_F(GameOverPanelTest, TheAutoplayBotFindsTheClaimButtonAndPressesItLikeAPlayer) {
    AutoplayBot bot;
    // The finder is a static function that fills in a screen point and returns whether there is
    // something to press, so the bot needs no pointer to the panel.
    bot.AddButtonFinder(&GameOverPanel::FindClaimButton);
    engine::Vector2 at;
    EXPECT_FALSE(GameOverPanel::FindClaimButton(at)) << "no panel shown";
    OpenPanel(true, 150);
    app->Step();
    EXPECT_FALSE(GameOverPanel::FindClaimButton(at)) << "still growing in";
    ASSERT_TRUE(WaitForClaim());
    ASSERT_TRUE(GameOverPanel::FindClaimButton(at));
    // The rectangle holds its corner in x and y and its width and height in z and w, so the finder
    // must return the centre of the button.
    const engine::Vector4 r = panel->ClaimButtonScreenRect();
    EXPECT_FLOAT_EQ(at.x, r.x + r.z / 2);
    EXPECT_FLOAT_EQ(at.y, r.y + r.w / 2);
    // The test never taps here: stepping the application is all it does, and the press has to come
    // from the bot. The cap of 400 frames, 8 s at 0.02 s each, turns a bot that never presses into
    // a failure instead of an endless loop.
    for (int i = 0; i < 400 && completions == 0; ++i) app->Step();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 165);
}

TEST_F(GameOverPanelTest, APressBeforeTheElementsHaveGrownInDoesNothing) {
    OpenPanel(true, 120);
    app->Step();
    ASSERT_FALSE(panel->IsClaimAvailable());
    // Press reports refusal through its return value. The seconds that follow would let a press
    // that had been accepted or remembered show up as a credit or a completion.
    EXPECT_FALSE(panel->ClaimButton()->Press());
    app->StepSeconds(3);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 0);
    EXPECT_EQ(completions, 0);
}

TEST_F(GameOverPanelTest, ASecondOpeningRefreshesWithoutASecondSetUpAndClosingResetsEverything) {
    OpenPanel(true, 150);
    ASSERT_TRUE(WaitForClaim());
    const size_t shrinkCount = panel->ShrinkedElements().size();
    // Exactly one listener must remain after any number of openings. If an opening registered the
    // handler again, one tap would run the claim twice.
    const size_t listeners = panel->ClaimButton()->ClickListenerCount();
    EXPECT_EQ(listeners, 1u);
    TapClaim();
    // Four seconds cover the coin flight and the completion delay, so the panel is closed only
    // after its hand-back.
    app->StepSeconds(4);
    ASSERT_EQ(completions, 1);

    nav.panels->Close();
    EXPECT_FALSE(panel->GetGameObject().ActiveSelf());
    for (auto& element : panel->ShrinkedElements()) EXPECT_FLOAT_EQ(element->GetLocalScale().x, 0.f);
    EXPECT_FLOAT_EQ(panel->_topArea->GetAnchoredPosition().y, GameOverPanel::TopAreaHiddenY);
    // The table moves its rows while it is shown, so closing has to put each one back at its
    // initial anchor, or the next opening would start from the old positions.
    for (auto& row : panel->LeaderboardTableElement()->CompetitorsFrame()->CompetitorElements())
        EXPECT_FLOAT_EQ(row->AnchoredY(), row->InitialAnchorPosition().y);

    PlayerData::Instance().SetPlayerLevel(2);
    OpenPanel(false, 100);
    app->Step();
    EXPECT_EQ(Message(), "TRY\nAGAIN");
    // A defeat is paid as well and gets the same income bonus: 100 * 1.1 = 110.
    EXPECT_EQ(Earned(), "+110");
    EXPECT_EQ(panel->ShrinkedElements().size(), shrinkCount);
    EXPECT_EQ(panel->ClaimButton()->ClickListenerCount(), listeners);
    // The first claim switched the button object off, so an opening that did not switch it on
    // again would leave the player stuck.
    EXPECT_TRUE(panel->ClaimButton()->GetGameObject().ActiveSelf());
    ASSERT_TRUE(WaitForClaim());
    TapClaim();
    app->StepSeconds(4);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 165 + 110);
}

TEST_F(GameOverPanelTest, ParametersOfTheWrongClassLeaveThePanelOff) {
    // The content type is right but the object is the plain base class, which carries no result or
    // reward. The panel must refuse it, staying inactive and keeping no parameters, rather than
    // read fields that are not there.
    nav.panels->ChangePanel(std::make_shared<PanelParams>(GameContentTypes::GameOverPanel));
    app->Step();
    EXPECT_FALSE(panel->GetGameObject().ActiveSelf());
    EXPECT_EQ(panel->CurrentParams(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                             "[GameOverPanel] : Panel params required for opening the GameOverPanel."));
}

TEST_F(GameOverPanelTest, MinusOneReadsTheMultiplierOfTheEndPlatformInTheScene) {
    // An earned amount of -1 asks for a drawn reward instead of a given one. The platform must be
    // in the scene before the panel opens, as its multiplier goes into that draw.
    auto& platform = app->GetScene().CreateGameObject("EndPlatform").AddComponent<EndGamePlatformBehaviour>();
    platform.Multiplier = 2;
    OpenPanel(true, -1);
    app->Step();
    const int amount = panel->ResultEarnedAmount();
    EXPECT_EQ(amount % 20, 0);
    EXPECT_GE(amount, 2000);
    EXPECT_LE(amount, 3980);
    EXPECT_EQ(panel->CurrentParams()->EarnedCoin, amount);
    EXPECT_FALSE(log.Contains(engine::LogType::Warning, "no end platform multiplier"));
}

TEST_F(GameOverPanelTest, MinusOneWithNoEndPlatformWarnsAndUsesOne) {
    OpenPanel(true, -1);
    app->Step();
    const int amount = panel->ResultEarnedAmount();
    // With a multiplier of 1 the range and the step are half of those for 2: multiples of 10 from
    // 1000 to 1990 in place of multiples of 20 from 2000 to 3980.
    EXPECT_EQ(amount % 10, 0);
    EXPECT_GE(amount, 1000);
    EXPECT_LE(amount, 1990);
    EXPECT_TRUE(
        log.Contains(engine::LogType::Warning, "[GameOverPanel] no end platform multiplier is known; 1 is used"));
}

TEST_F(GameOverPanelTest, ARewardOnABalanceNearTheTopSaturatesInsteadOfWrapping) {
    // The balance has room for 50 more and the reward is 165, so plain addition would overflow by
    // 115.
    PlayerData::Instance().SetCurrencyAmount(kIntMax - 50);
    OpenPanel(true, 150);
    ASSERT_TRUE(WaitForClaim());
    TapClaim();
    app->StepSeconds(4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), kIntMax);
    EXPECT_EQ(KiloFormatter::KiloFormat(PlayerData::Instance().CurrencyAmount()), "2.1B");
}

// The emoji layout: the scene's table switched off in the editor data.
class GameOverEmojiTest : public GameOverFixture {
protected:
    // Replaces the usual start. The callback changes the panel's data during start-up, before any
    // test opens it, so that the opening already picks the emoji layout.
    void SetUp() override {
        Start(testing_support::HeadlessTestConfig(), [](GameOverPanel& p) { p._isLeaderboardActive = false; });
    }
    bool EmojiShows(const engine::Sprite& sprite) const {
        return panel->_emojiImage->GetSprite() == sprite && panel->_emojiArea->GetGameObject().ActiveSelf();
    }
    // Gives the sprite for a picture purely for comparison. The release balances the acquire, so
    // the test holds no use of the texture; the comparison relies on the same picture yielding an
    // equal sprite each time.
    engine::Sprite Drawn(const PictureData& picture) {
        engine::Sprite sprite = PictureTextures::Acquire(picture);
        PictureTextures::Release(sprite);
        return sprite;
    }
};

TEST_F(GameOverEmojiTest, ALossShowsTryAgainAndTheDefeatEmojiWithoutItsBackground) {
    OpenPanel(false, 150);
    app->Step();
    EXPECT_EQ(panel->_levelCompleteMessage->GetText(), "TRY\nAGAIN");
    EXPECT_FALSE(panel->ShowsLeaderboard());
    EXPECT_FALSE(panel->LeaderboardTableElement()->GetGameObject().ActiveSelf());
    EXPECT_TRUE(EmojiShows(Drawn(panel->_defeatEmoji)));
    EXPECT_FALSE(panel->_emojiBackground->ActiveSelf());
    EXPECT_FLOAT_EQ(panel->_emojiArea->GetAnchoredPosition().y, 50.f);
}

TEST_F(GameOverEmojiTest, AWinSpinsTheVictoryEmojisBackgroundAFullTurnEvery575Seconds) {
    OpenPanel(true, 150);
    app->Step();
    EXPECT_TRUE(EmojiShows(Drawn(panel->_victoryEmoji)));
    ASSERT_TRUE(panel->_emojiBackground->ActiveSelf());
    engine::Transform& background = panel->_emojiBackground->GetTransform();
    const double start = Now();
    // A quarter of 5.75 s is a 90 degree turn. The tolerance of 3 degrees covers a little over two
    // frames, because the spin may have begun slightly before the start time is read.
    StepUntilTime(start + 5.75 / 4);
    // A frame turns it 1.25 degrees.
    EXPECT_NEAR(background.GetLocalEulerAngles().z, 90.f, 3.f);
    StepUntilTime(start + 5.75 * 0.75);
    EXPECT_NEAR(background.GetLocalEulerAngles().z, 270.f, 3.f);
    // One and a quarter turns make 450 degrees, read back as 90. This shows that the spin goes on
    // after the first full turn.
    StepUntilTime(start + 5.75 * 1.25);
    EXPECT_NEAR(background.GetLocalEulerAngles().z, 90.f, 3.f);
}

// The video-offer layout, with a multiplier row whose fields all differ.
class GameOverVideoOfferTest : public GameOverFixture {
protected:
    void SetUp() override {
        Start(testing_support::HeadlessTestConfig(), [](GameOverPanel& p) {
            p._adsAvailable = true;
            int value = 2;
            // Counting up from 2 gives each field its own value, ending with 6 on the last, so a
            // wrong field shows up as a wrong amount.
            for (GameOverPanel::MultiplierField& field : p._multiplierFields) field.MultiplierValue = value++;
        });
    }
    float GaugeX() const { return panel->_uiGroupWithAd.MultiplierGauge->GetTransform().GetPosition().x; }
};

TEST_F(GameOverVideoOfferTest, TheGaugeReadsTheFieldItStandsOverAndRejectingCreditsThePlainAmount) {
    OpenPanel(true, 150);
    ASSERT_TRUE(WaitForClaim());
    EXPECT_EQ(panel->_multiplierFields.front().FieldText->GetText(), "x2");
    EXPECT_EQ(panel->_multiplierFields.back().FieldText->GetText(), "x6");
    // Left of every field: the first field's multiplier; right of every field: the last one's.
    const float firstX = panel->_multiplierFields.front().Field->GetTransform().GetPosition().x;
    const float lastX = panel->_multiplierFields.back().Field->GetTransform().GetPosition().x;
    // The amount checks run only in frames where the gauge is beyond an end. The flags make sure
    // both cases really occurred, since otherwise a gauge that never moved would pass.
    bool sawFirst = false, sawLast = false;
    for (int i = 0; i < 40; ++i) {
        app->Step();
        if (GaugeX() < firstX - 80) {
            sawFirst = true;
            // The result follows the gauge while it swings: 2 * 165 = 330 at the left end and 6 *
            // 165 = 990 at the right.
            EXPECT_EQ(panel->ResultEarnedAmount(), 2 * 165);
        }
        if (GaugeX() > lastX) {
            sawLast = true;
            EXPECT_EQ(panel->ResultEarnedAmount(), 6 * 165);
            EXPECT_EQ(panel->_multipliedAmountText->GetText(), KiloFormatter::KiloFormat(6 * 165));
        }
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawLast);

    // The video claim does nothing; rejecting takes the plain amount and moves on.
    EXPECT_TRUE(panel->ClaimButton()->Press());
    app->StepSeconds(4);
    EXPECT_EQ(completions, 0);
    app->StepSeconds(1);  // the reject button pops in 2 s after the first opening
    ASSERT_TRUE(panel->_rejectButton->Press());
    // Rejecting drops whatever multiple the gauge last showed and returns the result to 165, which
    // is then what gets credited.
    EXPECT_EQ(panel->ResultEarnedAmount(), 165);
    app->StepSeconds(4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(PlayerData::Instance().CurrencyAmount(), 165);
}

// A league table without leagues, or without flags, cannot show: the panel shows the emoji.
class GameOverMissingTableDataTest : public GameOverFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // Held as a string so that the comparisons below look at the text and not at pointer
        // values, and copied into the lambda.
        const std::string what = GetParam();
        Start(testing_support::HeadlessTestConfig(), [what](GameOverPanel& p) {
            LeaderboardTableElement* table = p.LeaderboardTableElement();
            if (what == "NoLeagues") table->_leagueData.clear();
            if (what == "NoFlags")
                table->CompetitorsFrame()->Database()->_countryFlagsContainer.Set(
                    "Empty", std::make_shared<CountryFlagsContainer>());
        });
    }
};

// Missing table data must not block the game: after the error the panel falls back to the emoji,
// and the claim still runs through to its hand-back.
TEST_P(GameOverMissingTableDataTest, LogsAClearErrorHidesTheTableAndShowsTheEmoji) {
    OpenPanel(true, 150);
    app->Step();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[LeaderboardTableElement] the league table cannot be shown"));
    EXPECT_FALSE(panel->ShowsLeaderboard());
    EXPECT_FALSE(panel->LeaderboardTableElement()->GetGameObject().ActiveSelf());
    EXPECT_TRUE(panel->_emojiArea->GetGameObject().ActiveSelf());
    ASSERT_TRUE(WaitForClaim());
    TapClaim();
    app->StepSeconds(4);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Missing, GameOverMissingTableDataTest, ::testing::Values("NoLeagues", "NoFlags"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace crayon
