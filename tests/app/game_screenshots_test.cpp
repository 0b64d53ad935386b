// Pictures of the game as a player sees it, drawn offscreen through the real main scene and kept
// in the test output folder: the loading panel, the crossfade half-way and a level in play.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "tests/app/main_scene_fixture.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

class GameScreenshotTest : public testing_main_scene::MainSceneFixture<> {
protected:
    void SetUp() override {
        Prepare();
        Launch(testing_support::OffscreenTestConfig(720, 1280));
        if (!app->IsDrawing()) GTEST_SKIP() << "no offscreen GL here";
        LoadScene();
    }
    void Shoot(const char* name) {
        const std::filesystem::path path = testing_support::TestOutputDir() / name;
        ASSERT_TRUE(app->SaveScreenshot(path.string())) << path;
        EXPECT_GT(std::filesystem::file_size(path), 10000u) << "a picture with content";
    }
};

TEST_F(GameScreenshotTest, LoadingCrossfadeAndALevelInPlay) {
    app->StepSeconds(0.5);
    Shoot("game_loading_panel.png");
    {
        // The loading sky is one smooth gradient: down a column of sky at the left edge, from
        // the top to just above the horizon, no row steps more than a couple of levels from
        // the one above (a banded sky steps by a dozen at each band's edge).
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(app->CaptureFrame(rgba, width, height));
        const int x = width / 40;
        int steepest = 0;
        for (int y = height / 8; y + 1 < height * 6 / 10; ++y)  // rows from the top, below the coin counter
            for (int c = 0; c < 3; ++c)
                steepest = std::max(steepest, std::abs(int(rgba[(static_cast<size_t>(y) * width + x) * 4 + c]) -
                                                       int(rgba[(static_cast<size_t>(y + 1) * width + x) * 4 + c])));
        EXPECT_LE(steepest, 2) << "the sky shows bands";
    }

    TalGmControllerBase::SetIsInitialized(true);
    app->StepSeconds(0.18);  // half of the 0.35 s fade-in
    Shoot("game_crossfade_halfway.png");

    while (!(InGameController::Instance()->CurrentLevel() &&
             !CrossfadeBehaviour::Instance()->GetGameObject().ActiveSelf()))
        app->Step();
    Shoot("game_level_start.png");
    engine::ScriptedInput finger;
    finger.Press(0.1, {360, 500}).MoveTo(1.0, {420, 500}).MoveTo(2.0, {330, 500});
    app->StepSeconds(3.0);
    Shoot("game_level_in_play.png");
    EXPECT_TRUE(InputController::IsPressed);
    finger.Release(3.1);
    app->StepSeconds(0.2);
}

}  // namespace
}  // namespace crayon
