// Offscreen pictures of the game over screen, kept with the test output for people to look at:
// a win with the league table, a loss, the emoji layout, coins in flight, and the layout on the
// phone, tablet and landscape shapes, whose parts must stay on screen and apart.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "tests/game/screens/game_over_fixture.h"

namespace crayon {
namespace {

// Renders the game over screen offscreen at chosen sizes, saves pictures for people and checks
// what can be measured from pixels and rectangles. A test first starts the application at a size,
// with a coloured backdrop and a fixed player state, then opens the panel, lets simulated time
// pass and captures a frame. A capture also fills the pixel buffer and its size, which the colour
// lookup reads, so lookups are only valid after one. The shape suite reuses all this to compare
// the panel's parts across aspect ratios.
struct Rgb {
    int r, g, b;
};

// The panel drawn over a bright stand-in for the level (sky over a green ground).
class GameOverScreenshotTest : public testing_game_over::GameOverFixture {
protected:
    // Left empty on purpose of the parametrised size: nothing starts until a test calls StartAt
    // with its own width and height.
    void SetUp() override {}
    void StartAt(int width, int height, std::function<void(GameOverPanel&)> customize = {}) {
        Start(testing_support::OffscreenTestConfig(width, height), std::move(customize));
        if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
        engine::Scene& scene = app->GetScene();
        // The sort order of -10 puts this canvas behind the panel's, so the colours act as a
        // backdrop and do not cover what is tested.
        engine::Canvas& world = engine::UiBuilder::CreateCanvas(scene, "LevelStandIn", -10);
        engine::GameObject& sky = engine::UiBuilder::CreateElement(scene, "Sky", world.GetTransform());
        engine::UiBuilder::EnsureRect(sky).SetAnchors({0, 0}, {1, 1});
        engine::UiBuilder::EnsureRect(sky).Stretch();
        sky.AddComponent<engine::Image>().SetColor(engine::Color::FromRgba8(122, 200, 255));
        engine::GameObject& ground = engine::UiBuilder::CreateElement(scene, "Ground", world.GetTransform());
        // Anchored to the lower 45% of the canvas, 432 of 960 pixels on the phone shape, with no
        // extra size. It is created after the sky and so is drawn over it.
        engine::UiBuilder::EnsureRect(ground).SetAnchors({0, 0}, {1, 0.45f});
        engine::UiBuilder::EnsureRect(ground).SetSizeDelta({0, 0});
        ground.AddComponent<engine::Image>().SetColor(engine::Color::FromRgba8(120, 210, 90));
        PlayerData::Instance().SetCurrencyAmount(1250);
        PlayerData::Instance().SetPlayerLevel(12);
        PlayerData::Instance().SetLeaderboardLeagueIndex(1);
        PlayerData::Instance().SetLeaderboardPosition(58);
        // Gives the counter time to count up to 1250, so the pictures do not catch it halfway.
        app->StepSeconds(1.1);
    }
    void Capture(const std::string& file) {
        ASSERT_TRUE(app->CaptureFrame(rgba, width, height));
        ASSERT_TRUE(app->SaveScreenshot((testing_support::TestOutputDir() / file).string()));
    }
    // x, y from the bottom-left.
    Rgb At(int x, int y) const {
        // The buffer starts with the top row while callers count y from the bottom, so the row is
        // flipped: with a height of 960, y = 0 reads row 959. Each pixel takes four bytes, and the
        // fourth is left out of the result.
        size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // The component's object must have a RectTransform, since the lookup result is used directly.
    engine::Vector4 ScreenRect(engine::Component& component) const {
        return component.GetGameObject().GetComponent<engine::RectTransform>()->GetScreenRect();
    }
    // Half a pixel of slack on each side keeps fractional layout positions from counting as off
    // screen.
    static bool Inside(const engine::Vector4& r, float w, float h) {
        return r.x >= -0.5f && r.y >= -0.5f && r.x + r.z <= w + 0.5f && r.y + r.w <= h + 0.5f;
    }
    // Two rectangles are apart when one ends at or before the start of the other on either axis.
    // Touching edges count as apart: one ending at x = 100 and another starting there do not
    // overlap.
    static bool Apart(const engine::Vector4& a, const engine::Vector4& b) {
        return a.x + a.z <= b.x || b.x + b.z <= a.x || a.y + a.w <= b.y || b.y + b.w <= a.y;
    }

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

TEST_F(GameOverScreenshotTest, AWinWithTheLeagueTable) {
    StartAt(540, 960);
    OpenPanel(true, 150);
    // The first picture is taken while the table is still climbing, the second 3.5 s after the
    // opening, when it has settled.
    app->StepSeconds(1.0);
    Capture("game_over_win_league_climbing.png");
    app->StepSeconds(2.5);
    Capture("game_over_win_league.png");
    // The claim button is green in the middle, the counter's pill dark behind its coin.
    const engine::Vector4 claim = panel->ClaimButtonScreenRect();
    // Samples a point 12% across and 30% up the button; for a button 200 wide and 80 high that is
    // 24 pixels in from the left and 24 up. Comparing channels by a margin of 60 leaves room for
    // shading, where an exact colour would not.
    const Rgb button = At(static_cast<int>(claim.x + claim.z * 0.12f), static_cast<int>(claim.y + claim.w * 0.3f));
    EXPECT_GT(button.g, button.r + 60);
    EXPECT_GT(button.g, button.b + 60);
    EXPECT_EQ(counter->CurrencyText()->GetText(), "1.250");
}

TEST_F(GameOverScreenshotTest, ALoss) {
    StartAt(540, 960);
    OpenPanel(false, 120);
    app->StepSeconds(3.5);
    Capture("game_over_loss.png");
}

TEST_F(GameOverScreenshotTest, TheEmojiLayoutForAWinAndALoss) {
    StartAt(540, 960, [](GameOverPanel& p) { p._isLeaderboardActive = false; });
    OpenPanel(true, 150);
    app->StepSeconds(1.0);
    Capture("game_over_win_emoji.png");
    ASSERT_TRUE(WaitForClaim());
    // The win is claimed and its hand-back waited out before closing, so the loss is drawn by a
    // reopened panel and also shows that nothing of the win layout stays behind.
    TapClaim();
    app->StepSeconds(4);
    nav.panels->Close();
    OpenPanel(false, 150);
    app->StepSeconds(1.0);
    Capture("game_over_loss_emoji.png");
}

TEST_F(GameOverScreenshotTest, TheVideoOfferLayout) {
    StartAt(540, 960, [](GameOverPanel& p) { p._adsAvailable = true; });
    OpenPanel(true, 150);
    app->StepSeconds(3.5);
    Capture("game_over_video_offer.png");
}

TEST_F(GameOverScreenshotTest, CoinsInFlightToTheCounter) {
    StartAt(540, 960);
    OpenPanel(true, 150);
    ASSERT_TRUE(WaitForClaim());
    app->StepSeconds(2.5);  // the table has settled
    TapClaim();
    app->StepSeconds(1.45);
    Capture("game_over_coin_flight.png");
    // Coins are on their way: several are shown.
    int flying = 0;
    // Counts the coin objects that are active in this frame; at least five must be in the air
    // together 1.45 s after the tap.
    for (auto& coin : panel->_movingCoin->_coins) flying += coin->ActiveSelf() ? 1 : 0;
    EXPECT_GE(flying, 5);
    app->StepSeconds(1.0);
    Capture("game_over_coins_landed.png");
}

TEST_F(GameOverScreenshotTest, TheCounterStaysInTheCornerDuringPlayBesideTheLevelHeader) {
    StartAt(540, 960);
    auto source = engine::Resources::LoadTemplate("scenes/Views/InGamePanel");
    ASSERT_TRUE(source);
    engine::GameObject* inGame = engine::Instantiate(*source, &nav.panelCanvas->GetTransform());
    ASSERT_TRUE(inGame);
    auto* view = inGame->GetComponent<PanelView>();
    ASSERT_TRUE(view);
    // ChangePanel is given only a content type, so the freshly instantiated view has to be
    // registered under that type first.
    nav.panels->AddDefinition(GameContentTypes::InGamePanel, view);
    nav.panels->ChangePanel(GameContentTypes::InGamePanel);
    app->StepSeconds(0.2);
    Capture("coin_counter_in_play.png");
    const engine::Vector4 counterRect = ScreenRect(*counter->CoinContainer());
    const engine::Vector4 header =
        inGame->GetTransform().Find("Header")->GetGameObject().GetComponent<engine::RectTransform>()->GetScreenRect();
    EXPECT_TRUE(Inside(counterRect, static_cast<float>(width), static_cast<float>(height)));
    EXPECT_TRUE(Apart(counterRect, header));
}

// The name is used for the test name and for the picture's file name, so it must be valid and
// unique in both.
struct Shape {
    const char* name;
    int width, height;
};

void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

// Inherits the start, capture and rectangle helpers and adds only the shape as parameter.
class GameOverShapeTest : public GameOverScreenshotTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(GameOverShapeTest, EveryPartStaysOnScreenAndApart) {
    const Shape& shape = GetParam();
    StartAt(shape.width, shape.height);
    OpenPanel(true, 150);
    app->StepSeconds(3.5);
    Capture(std::string("game_over_") + shape.name + ".png");
    const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
    const engine::Vector4 claim = panel->ClaimButtonScreenRect();
    const engine::Vector4 earned = ScreenRect(*panel->_uiGroupWithNoAd.EarnedAmountArea);
    const engine::Vector4 table = ScreenRect(*panel->LeaderboardTableElement());
    const engine::Vector4 strip = ScreenRect(*panel->_topArea);
    const engine::Vector4 counterRect = ScreenRect(*counter->CoinContainer());
    const engine::Vector4 slot = ScreenRect(*panel->_currencyElement);
    for (const auto& [name, r] : std::vector<std::pair<const char*, engine::Vector4>>{
             {"claim", claim}, {"earned", earned}, {"table", table}, {"strip", strip}, {"counter", counterRect}})
        EXPECT_TRUE(Inside(r, w, h)) << name << " " << r.x << "," << r.y << " " << r.z << "x" << r.w;
    // Compares neighbouring parts pair by pair: claim with amount, amount with table, table with
    // strip. The counter is left out because it has a slot of its own, checked below.
    EXPECT_TRUE(Apart(claim, earned));
    EXPECT_TRUE(Apart(earned, table));
    EXPECT_TRUE(Apart(table, strip));
    // The counter on its own canvas sits in the slot the panel keeps for it.
    EXPECT_NEAR(counterRect.x + counterRect.z / 2, slot.x + slot.z / 2, 4.f);
    EXPECT_NEAR(counterRect.y + counterRect.w / 2, slot.y + slot.w / 2, 4.f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameOverShapeTest,
                         ::testing::Values(Shape{"phone_9x16", 540, 960}, Shape{"tall_phone_9x20", 540, 1200},
                                           Shape{"tablet_3x4", 720, 960}, Shape{"landscape_16x9", 960, 540}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crayon
