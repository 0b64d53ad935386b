// The upgrade buttons, the boost bar's combo and the pop-up words.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "src/game/gameplay/behaviours/upgrade_button_behaviour.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/text_data.h"
#include "tests/game/gameplay/crayon_fixture.h"
#include "tests/support/store_probe.h"

namespace crayon {
namespace {

// Checks the upgrade price formula by itself, then builds upgrade buttons in a live scene and
// presses them, and last drives the boost bar and pop-up words along the clock. A button test
// writes a level and a balance to the shared player data, builds the button, lets frames pass, and
// reads the result back from that same data and from the button's labels, scale and pressable
// state. The HUD tests work on the bar and words the world fixture already holds, so their timings
// add up from one wait to the next.
TEST(UpgradeCostTest, PricesFollowTheMultiplierUpToTheMaxLevel) {
    // Each price is 100 times the multiplier to the power of level minus one, with the fraction
    // dropped. Level 4 is 100 * 3.375 = 337.5 and gives 337; level 8 is about 1708.59 and gives
    // 1708, where rounding would give 1709.
    const int prices[] = {100, 150, 225, 337, 506, 759, 1139, 1708, 2562, 3844};
    for (int level = 1; level <= 10; ++level)
        EXPECT_EQ(UpgradeButtonBehaviour::CostFor(level, 1.5f), prices[level - 1]) << "level " << level;
    EXPECT_EQ(UpgradeButtonBehaviour::CostFor(3, 2.f), 400);
}

class UpgradeButtonTest : public testing_crayon::CrayonWorld {
protected:
    // Builds one button on a canvas of its own and wires by hand the references the behaviour
    // needs. The returned reference belongs to the scene, so it is good only while the scene keeps
    // the object.
    UpgradeButtonBehaviour& Make(UpgradeTypes type) {
        engine::Scene& scene = GetScene();
        engine::Canvas& canvas = engine::UiBuilder::CreateCanvas(scene, "Upgrades", 5);
        // Activation is held back until the references and the type are set; otherwise the
        // behaviour could wake with an empty button and labels and the wrong upgrade type.
        scene.SuspendActivation();
        engine::GameObject& root =
            engine::UiBuilder::CreateElement(scene, "Upgrade", canvas.GetTransform(), {0, -600}, {400, 300});
        engine::GameObject& face =
            engine::UiBuilder::CreateElement(scene, "Button", root.GetTransform(), {0, 0}, {400, 300});
        face.AddComponent<engine::Image>();
        engine::Button& button = face.AddComponent<engine::Button>();
        auto& level =
            engine::UiBuilder::CreateElement(scene, "Level", face.GetTransform()).AddComponent<engine::Text>();
        auto& cost = engine::UiBuilder::CreateElement(scene, "Cost", face.GetTransform()).AddComponent<engine::Text>();
        auto& upgrade = root.AddComponent<UpgradeButtonBehaviour>();
        upgrade._button.Reset(&button);
        upgrade._levelText.Reset(&level);
        upgrade._costText.Reset(&cost);
        upgrade._type = type;
        scene.ResumeActivation(&root);
        return upgrade;
    }
    static std::string Label(const engine::ObjectRef<engine::Text>& text) { return text->GetText(); }
    float Scale(const UpgradeButtonBehaviour& b) const { return b.GetTransform().GetLocalScale().x; }
    PlayerData& data = PlayerData::Instance();
};

TEST_F(UpgradeButtonTest, ABuyableUpgradeIsShownPressedAndPriced) {
    data.SetPencilPieceLevel(2);
    data.SetCurrencyAmount(150);
    int upgraded = 0;
    // The event is static and the handler holds a reference to a local counter, so the token must
    // be removed before the test returns, or a later purchase would write to a dead variable.
    auto token = UpgradeButtonBehaviour::Upgraded.Add([&] { ++upgraded; });
    UpgradeButtonBehaviour& b = Make(UpgradeTypes::PencilPiece);
    EXPECT_EQ(Label(b._levelText), "LEVEL 2");
    EXPECT_EQ(Label(b._costText), "150");
    Run(0.6);
    EXPECT_FLOAT_EQ(Scale(b), 1);
    EXPECT_TRUE(b._button->IsInteractable());
    ASSERT_TRUE(b._button->Press());
    UpgradeButtonBehaviour::Upgraded.Remove(token);
    EXPECT_EQ(data.CurrencyAmount(), 0);
    EXPECT_EQ(data.PencilPieceLevel(), 3);
    {
        // The coins paid and the level bought are on disk at once, not at the next timed save.
        testing_support::StoreReader disk(prefs.Path() / "prefs.db");
        EXPECT_EQ(disk.Text("CurrencyAmount", "?"), "0");
        EXPECT_EQ(disk.Text("PencilPieceLevel", "?"), "3");
        EXPECT_TRUE(log.Contains(engine::LogType::Info, "SpentCoin: 150"));
    }
    EXPECT_EQ(Label(b._levelText), "LEVEL 3");
    EXPECT_EQ(Label(b._costText), "225");
    EXPECT_EQ(upgraded, 2);  // twice for a pencil piece
    // Now unaffordable: it shrinks away a quarter of a second later and cannot be pressed.
    app->Step();
    // Level 3 costs 225 and the balance is 0.
    EXPECT_FALSE(b._button->IsInteractable());
    Run(0.6);
    EXPECT_FLOAT_EQ(Scale(b), 0);
    // It grows back when the coins come.
    data.SetCurrencyAmount(300);
    Run(0.6);
    EXPECT_FLOAT_EQ(Scale(b), 1);
}

TEST_F(UpgradeButtonTest, TheTenthLevelShowsMaxStaysDisabledAndStillShrinksBelowItsPrice) {
    // The balance is exactly the level 9 price, so this also covers the edge where the coins just
    // suffice; the purchase leaves 0.
    data.SetIncomeLevel(9);
    data.SetCurrencyAmount(2562);
    UpgradeButtonBehaviour& b = Make(UpgradeTypes::Income);
    app->Step();
    ASSERT_TRUE(b._button->Press());
    EXPECT_EQ(data.IncomeLevel(), 10);
    EXPECT_EQ(Label(b._levelText), "LEVEL 10");
    EXPECT_EQ(Label(b._costText), "MAX");
    EXPECT_TRUE(b.IsMaxed());
    // The label says MAX, yet the cost is still the level 10 price, and that number decides
    // whether the button is shown: with 0 coins it shrinks away, with 4000 it grows back. Being
    // pressable is a separate matter, which the maximum level rules out at either balance.
    EXPECT_EQ(b.Cost(), 3844);
    Run(0.6);
    EXPECT_FALSE(b._button->IsInteractable());
    EXPECT_FLOAT_EQ(Scale(b), 0);
    data.SetCurrencyAmount(4000);
    Run(0.6);
    EXPECT_FLOAT_EQ(Scale(b), 1);
    EXPECT_FALSE(b._button->IsInteractable());
    EXPECT_FALSE(b._button->Press());
    EXPECT_EQ(data.IncomeLevel(), 10);
}

TEST_F(UpgradeButtonTest, APencilPiecePurchaseBeforeTheStartGrowsTheStandingCrayon) {
    testing_crayon::TestLevel t = BuildLevel();
    app->Step();
    ASSERT_EQ(t.stack->Parts().size(), 5u);
    data.SetCurrencyAmount(100);
    UpgradeButtonBehaviour& b = Make(UpgradeTypes::PencilPiece);
    app->Step();
    ASSERT_TRUE(b._button->Press());
    EXPECT_EQ(t.stack->Parts().size(), 6u);
    // An income purchase leaves the crayon as it is.
    data.SetCurrencyAmount(100);
    // The balance is filled up again first because the pencil piece took the earlier 100. Both
    // buttons now stand in the scene, each on its own canvas.
    UpgradeButtonBehaviour& income = Make(UpgradeTypes::Income);
    app->Step();
    ASSERT_TRUE(income._button->Press());
    EXPECT_EQ(t.stack->Parts().size(), 6u);
    EXPECT_EQ(data.IncomeLevel(), 2);
}

class HudTest : public testing_crayon::CrayonWorld {
protected:
    ProgressBarBehaviour& Bar() { return *hud->Bar; }
};

// Each dot restarts the wait: the three dots span 1.5 + 1.9 = 3.4 s in total, longer than the
// limit, but no single gap reaches 2 s, so the count gets to 3.
TEST_F(HudTest, DotsLessThanTwoSecondsApartCountACombo) {
    Run(0.1);
    Bar().UpdateFillAmount(0.1f, true);
    EXPECT_EQ(Bar()._comboText->GetText(), "1X");
    EXPECT_TRUE(Bar()._comboParent->ActiveSelf());
    // The colour list is indexed by the count itself, so the first dot takes entry 1, not entry 0.
    EXPECT_EQ(Bar()._comboText->GetColor(), Bar()._comboColors[1]);
    Run(1.5);
    Bar().UpdateFillAmount(0.2f, true);
    Run(1.9);
    Bar().UpdateFillAmount(0.3f, true);
    EXPECT_EQ(Bar()._comboText->GetText(), "3X");
    EXPECT_EQ(Bar()._comboText->GetColor(), Bar()._comboColors[3]);
    EXPECT_FLOAT_EQ(Bar()._fill->GetFillAmount(), 0.2f);  // tweening to 0.3 over 0.1 s
    Run(0.12);
    EXPECT_FLOAT_EQ(Bar()._fill->GetFillAmount(), 0.3f);
    // About 2.02 s have passed since the third dot here and the counter still shows; it must be
    // gone by about 2.22 s.
    Run(1.9);
    EXPECT_TRUE(Bar()._comboParent->ActiveSelf());
    Run(0.2);
    EXPECT_FALSE(Bar()._comboParent->ActiveSelf());
    EXPECT_EQ(Bar().ComboCount(), 0);
    Bar().UpdateFillAmount(0.4f, true);
    EXPECT_EQ(Bar()._comboText->GetText(), "1X");
    // The counter pops to twice its size and back.
    Run(0.2);
    EXPECT_NEAR(Bar()._comboText->GetTransform().GetLocalScale().x, 2, 0.05f);
    Run(0.55);
    EXPECT_NEAR(Bar()._comboText->GetTransform().GetLocalScale().x, 1, 1e-4f);
}

TEST_F(HudTest, WithoutComboColoursTheCounterKeepsItsColour) {
    Bar()._comboColors.clear();
    // Copied before the updates, so the comparison is with the colour the scene gave the text.
    // With an empty list there is no entry to index, and the count must still go up.
    const engine::Color authored = Bar()._comboText->GetColor();
    Bar().UpdateFillAmount(0.1f, true);
    Bar().UpdateFillAmount(0.2f, true);
    EXPECT_EQ(Bar()._comboText->GetText(), "2X");
    EXPECT_EQ(Bar()._comboText->GetColor(), authored);
}

TEST_F(HudTest, TheLevelsEndEmptiesTheBarAndHidesTheBoostIcon) {
    Bar().UpdateFillAmount(0.8f, false);
    Bar().BoostIconToggle(true);
    // Lets the 0.1 s fill tween finish, so the bar really stands at 0.8 before the level ends. No
    // frame runs after the event, so the bar has to be emptied within the call and not by a tween.
    Run(0.2);
    LevelBehaviour::OnComplete.Invoke();
    EXPECT_FLOAT_EQ(Bar()._fill->GetFillAmount(), 0);
    EXPECT_FALSE(Bar()._boostIcon->GetGameObject().ActiveSelf());
}

TEST_F(HudTest, APopUpWordGrowsInAfterAQuarterSecondAndShrinksAwayAfterOne) {
    TextUIController& words = *hud->Words;
    TextData data;
    data._texts = {"Wow"};
    data._colors = {engine::Color(1, 0.5f, 0)};
    words.ShowText(data);
    EXPECT_EQ(words._text->GetText(), "Wow");
    EXPECT_EQ(words._shadow->GetText(), "Wow");
    EXPECT_EQ(words._text->GetColor(), data._colors[0]);
    // Reads the live transform at each call, so one lambda serves all the moments below.
    auto scale = [&] { return words._text->GetTransform().GetLocalScale().x; };
    Run(0.2);
    EXPECT_FLOAT_EQ(scale(), 0);
    // 0.52 s after the call the word has its full size of 1.35.
    Run(0.32);
    EXPECT_NEAR(scale(), 1.35f, 1e-3f);
    EXPECT_NEAR(words._shadow->GetTransform().GetLocalScale().x, 1.35f, 1e-3f);
    Run(0.76);  // the shrink starts 1 s after the call and lasts 0.25 s
    // The waits add up to 1.28 s, just past the end of the shrink at 1.25 s.
    EXPECT_NEAR(scale(), 0, 1e-3f);
    // Empty word lists give an empty word in white.
    words.ShowText(TextData{});
    EXPECT_EQ(words._text->GetText(), "");
    EXPECT_EQ(words._text->GetColor(), engine::Color::White());
}

TEST_F(HudTest, TheShippedWordListsAreGoodAndBad) {
    auto good = engine::Resources::Load<TextData>("TextData/Good");
    auto bad = engine::Resources::Load<TextData>("TextData/Bad");
    // Stops here if either list is missing, since the lines below dereference both.
    ASSERT_TRUE(good && bad);
    EXPECT_GE(good->_texts.size(), 3u);
    EXPECT_GE(bad->_texts.size(), 3u);
    EXPECT_FALSE(good->_colors.empty());
    EXPECT_FALSE(bad->_colors.empty());
}

}  // namespace
}  // namespace crayon
