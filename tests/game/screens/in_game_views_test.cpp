// The in-game panel's sub-views as shipped: the upgrade area, the boost bar and the pop-up
// words load with every reference in place, and an offscreen picture of them over a level's sky
// is kept with the test output.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/application.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/progress_bar_behaviour.h"
#include "src/game/gameplay/behaviours/upgrade_button_behaviour.h"
#include "src/game/gameplay/controllers/text_ui_controller.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/models/text_data.h"
#include "src/game/screens/panels/in_game_panel.h"
#include "src/game/screens/register_game_components.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/views/register_kit_components.h"
#include "src/kit/views/tal_button.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// Loads the in-game views from their shipped templates into a panel that fills a canvas, then
// checks their references, their reaction to the player's data and their look. Start has to run
// first in each test: it resets process-wide state, registers the component types that templates
// refer to, opens throwaway preferences and only then creates the application and the parent
// panel. Add instantiates a template under that panel. The tests steer the views through the
// PlayerData singleton and step the application so they can react.
class InGameViewsTest : public ::testing::Test {
protected:
    // The order matters. Components are registered before any template is loaded, preferences are
    // open before player data is used, and the stats are set back to their defaults because
    // PlayerData is shared by the whole process and would otherwise carry values over from an
    // earlier test.
    void Start(engine::AppConfig config) {
        engine::ResetProcessState();
        RegisterKitComponents();
        RegisterGameComponents();
        ASSERT_TRUE(engine::PlayerPrefs::Open(prefs.Str()));
        app = std::make_unique<engine::Application>(config);
        PlayerData::Instance().Stats = PlayerData::DefaultStats();
        PlayerStats::Initialize(PlayerData::Instance().Stats);
        engine::Scene& scene = app->GetScene();
        engine::Canvas& canvas = engine::UiBuilder::CreateCanvas(scene, "PanelCanvas", 0);
        panel = &engine::UiBuilder::CreateElement(scene, "InGamePanel", canvas.GetTransform());
        auto* rect = panel->GetComponent<engine::RectTransform>();
        // Anchors at opposite corners with no extra size make the panel cover the canvas, so the
        // views anchored inside it are laid out as on a full screen.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
    }
    // The application goes first, while the process state its objects may use is still there;
    // resetting that state earlier would pull it away from under them.
    void TearDown() override {
        app.reset();
        engine::ResetProcessState();
    }
    // Returns null when the template cannot be loaded, which lets callers report a missing view
    // with an assertion.
    engine::GameObject* Add(const char* path) {
        auto source = engine::Resources::LoadTemplate(path);
        return source ? engine::Instantiate(*source, &panel->GetTransform()) : nullptr;
    }

    // A temporary directory keeps the tests' preferences apart from any real ones and from each
    // other.
    testing_support::TempDir prefs;
    std::unique_ptr<engine::Application> app;
    engine::GameObject* panel = nullptr;
    engine::LogCapture log;
};

TEST_F(InGameViewsTest, EverySubViewLoadsWithItsReferences) {
    Start(testing_support::HeadlessTestConfig());
    engine::GameObject* upgrades = Add("scenes/Views/InGame/UpgradeArea");
    engine::GameObject* bar = Add("scenes/Views/InGame/BoostBar");
    engine::GameObject* words = Add("scenes/Views/InGame/TextUI");
    // Stops here if a view is missing, because the lines below use these pointers without further
    // checks.
    ASSERT_TRUE(upgrades && bar && words);
    std::vector<UpgradeButtonBehaviour*> buttons;
    upgrades->GetComponentsInChildren(buttons);
    // The checks by index depend on the order of the children in the template: pencil piece first,
    // income second.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->_type, UpgradeTypes::PencilPiece);
    EXPECT_EQ(buttons[1]->_type, UpgradeTypes::Income);
    for (UpgradeButtonBehaviour* b : buttons) {
        ASSERT_TRUE(b->_button && b->_levelText && b->_costText);
        EXPECT_NE(dynamic_cast<TalButton*>(b->_button.Get()), nullptr);
        EXPECT_EQ(b->_levelText->GetText(), "LEVEL 1");
        EXPECT_EQ(b->_costText->GetText(), "100");
    }
    auto* progress = bar->GetComponent<ProgressBarBehaviour>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->_fill && progress->_comboParent && progress->_comboText && progress->_boostIcon);
    EXPECT_EQ(progress->_fill->GetType(), engine::ImageType::Filled);
    EXPECT_FALSE(progress->_comboParent->ActiveSelf());
    EXPECT_FALSE(progress->_boostIcon->GetGameObject().ActiveSelf());
    EXPECT_FALSE(progress->_comboColors.empty());
    auto* text = words->GetComponent<TextUIController>();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->_text && text->_shadow);
    EXPECT_FLOAT_EQ(text->_text->GetTransform().GetLocalScale().x, 0);  // hidden until a word pops
    for (const auto& line : log.Lines()) EXPECT_NE(line.type, engine::LogType::Error) << line.text;
    // A press on the buy button goes through the kit's button.
    PlayerData::Instance().SetCurrencyAmount(500);
    app->StepSeconds(0.6);
    ASSERT_TRUE(buttons[0]->_button->Press());
    // One press must do the whole purchase: the level goes from 1 to 2, and the button then shows
    // the new level and the next price, 150 instead of 100.
    EXPECT_EQ(PlayerData::Instance().PencilPieceLevel(), 2);
    EXPECT_EQ(buttons[0]->_levelText->GetText(), "LEVEL 2");
    EXPECT_EQ(buttons[0]->_costText->GetText(), "150");
}

TEST_F(InGameViewsTest, ThePanelNamesThePlayersLevelEachTimeItOpens) {
    Start(testing_support::HeadlessTestConfig());
    engine::GameObject* object = Add("scenes/Views/InGamePanel");
    ASSERT_TRUE(object);
    auto* inGame = object->GetComponent<InGamePanel>();
    ASSERT_TRUE(inGame && inGame->LevelText());
    app->Step();
    for (int level : {7, 8, 12}) {
        PlayerData::Instance().SetPlayerLevel(level);
        // The same view is opened again for each level and the text is read without a frame in
        // between, so the label has to be set by the opening itself, not once at load or in a
        // later update.
        inGame->Open(std::make_shared<PanelParams>(GameContentTypes::InGamePanel));
        EXPECT_EQ(inGame->LevelText()->GetText(), "LEVEL " + std::to_string(level));
    }
}

TEST_F(InGameViewsTest, PictureOfTheViewsOverASky) {
    Start(testing_support::OffscreenTestConfig(540, 960));
    if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
    // Added to the panel before the views, so it is drawn behind them.
    engine::Image& sky =
        engine::UiBuilder::CreateElement(app->GetScene(), "Sky", panel->GetTransform()).AddComponent<engine::Image>();
    auto* rect = sky.GetGameObject().GetComponent<engine::RectTransform>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    sky.SetColor(engine::Color::FromRgba8(120, 190, 245));
    // A balance of 180 lies between the two prices: the first pencil piece level costs 100, while
    // income at level 3 costs more than 180. The picture therefore shows one upgrade on offer and
    // one hidden.
    PlayerData::Instance().SetCurrencyAmount(180);
    PlayerData::Instance().SetIncomeLevel(3);
    engine::GameObject* upgrades = Add("scenes/Views/InGame/UpgradeArea");
    auto* progress = Add("scenes/Views/InGame/BoostBar")->GetComponent<ProgressBarBehaviour>();
    auto* words = Add("scenes/Views/InGame/TextUI")->GetComponent<TextUIController>();
    ASSERT_TRUE(upgrades && progress && words);
    app->StepSeconds(0.2);
    // The three rises come in without a frame between them, and the bar ends at a fill of 0.65.
    progress->UpdateFillAmount(0.35f, true);
    progress->UpdateFillAmount(0.6f, true);
    progress->UpdateFillAmount(0.65f, true);
    TextData data;
    // With a single word and a single colour the picture does not depend on which entry is picked.
    data._texts = {"Awesome!"};
    data._colors = {engine::Color::FromRgba8(255, 225, 77)};
    words->ShowText(data);
    // The word starts at scale 0, so frames have to pass before it can be seen in the picture.
    app->StepSeconds(0.62);
    ASSERT_TRUE(app->SaveScreenshot((testing_support::TestOutputDir() / "in_game_views.png").string()));
    // The unaffordable income upgrade has shrunk away; the pencil piece is on offer.
    std::vector<UpgradeButtonBehaviour*> buttons;
    upgrades->GetComponentsInChildren(buttons);
    // Scale 1 and scale 0 are the end states of the buttons, so this also confirms that their
    // animation had finished by the time of the picture.
    EXPECT_FLOAT_EQ(buttons[0]->GetTransform().GetLocalScale().x, 1);
    EXPECT_FLOAT_EQ(buttons[1]->GetTransform().GetLocalScale().x, 0);
}

}  // namespace
}  // namespace crayon
