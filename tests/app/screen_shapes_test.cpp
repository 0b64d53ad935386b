// Every screen of the game and the kit at the shapes it meets: phones from 9:16 to 9:20, a tablet
// at 3:4 and a landscape window at 16:9. Each screen is drawn offscreen at each shape and checked
// twice: its texts and buttons stay on the screen and clear of each other, and the picture
// matches its reference in tests/reference/shapes (CRAYON_UPDATE_REFERENCES=1 writes the
// references; look at them before committing). The captures are kept in the test output folder
// under shapes/.
//
// A screen is one line of kScreens: its name, the scene it lives in (the game's main scene or
// the kit's navigation scene) and how to bring it up there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/process_state.h"
#include "engine/core/random.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/models/overlay_params.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/navigation/popup_manager.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"
#include "src/kit/views/ad_content_types.h"
#include "src/kit/views/consent_overlay.h"
#include "src/kit/views/idfa_authorization_overlay.h"
#include "src/kit/views/navigation_scene.h"
#include "tests/app/main_scene_fixture.h"
#include "tests/support/reference_picture.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

struct Shape {
    const char* name;
    int width, height;
};
constexpr Shape kShapes[] = {{"9x16", 540, 960}, {"9x20", 540, 1200}, {"3x4", 720, 960}, {"16x9", 960, 540}};

enum class SceneKind { Game, Navigation };

// A fresh offscreen application with the screen's scene loaded, for the screen to be brought up.
struct ScreenStage {
    engine::Application& app;
    void Panel(const char* type) { Nav::Panel()->Open(type); }
    void Popup(const char* type) { Nav::Popup()->Register(type); }
    void Overlay(const char* type) { Nav::Overlay()->Open(type); }
    // The game: the client becomes ready, the loop starts its level and the cover fades out.
    void StartLevel() {
        TalGmControllerBase::SetIsInitialized(true);
        for (int frame = 0; frame < 500; ++frame) {
            if (InGameController::Instance()->CurrentLevel() &&
                !CrossfadeBehaviour::Instance()->GetGameObject().ActiveSelf())
                return;
            app.Step();
        }
        ADD_FAILURE() << "the level did not start";
    }
};

struct ScreenCase {
    const char* name;
    SceneKind scene;
    void (*show)(ScreenStage&);
};

using K = SceneKind;
// clang-format off
const ScreenCase kScreens[] = {
    {"game_loading",  K::Game,       [](ScreenStage&) {}},
    {"game_in_play",  K::Game,       [](ScreenStage& s) { s.StartLevel(); }},
    {"game_settings", K::Game,       [](ScreenStage& s) { s.StartLevel(); s.Popup(GameContentTypes::SettingsPopup); }},
    {"main_menu",     K::Navigation, [](ScreenStage& s) { s.Panel(CommonContentTypes::MainMenuPanel); }},
    {"settings",      K::Navigation, [](ScreenStage& s) { s.Panel(DemoContentTypes::SettingsPanel); }},
    {"update_popup",  K::Navigation, [](ScreenStage& s) { s.Panel(CommonContentTypes::MainMenuPanel); s.Popup(CommonContentTypes::UpdateRequiredPopup); }},
    {"no_internet",   K::Navigation, [](ScreenStage& s) { s.Panel(CommonContentTypes::MainMenuPanel); InternetConnectionController::SetHasConnection(false); s.Overlay(CommonContentTypes::NoInternetOverlay); }},
    {"ads_not_ready", K::Navigation, [](ScreenStage& s) { s.Panel(CommonContentTypes::MainMenuPanel); s.Overlay(AdContentTypes::AdsNotReadyOverlay); }},
    {"loading",       K::Navigation, [](ScreenStage& s) { s.Panel(CommonContentTypes::MainMenuPanel); Nav::Overlay()->Open(std::make_shared<LoadingOverlayParams>()); }},
    {"tracking",      K::Navigation, [](ScreenStage& s) { s.Panel(CommonContentTypes::MainMenuPanel); Nav::Overlay()->Open(std::make_shared<IDFAAuthorizationOverlayParams>(false, false)); }},
    {"consent",       K::Navigation, [](ScreenStage& s) { s.Panel(CommonContentTypes::MainMenuPanel); s.Overlay(ConsentOverlay::kContentType); }},
};
// clang-format on

struct ShapeCase {
    const ScreenCase* screen;
    const Shape* shape;
};

std::vector<ShapeCase> AllCases() {
    std::vector<ShapeCase> cases;
    for (const ScreenCase& screen : kScreens)
        for (const Shape& shape : kShapes) cases.push_back({&screen, &shape});
    return cases;
}

std::string CaseName(const ShapeCase& c) { return std::string(c.screen->name) + "_" + c.shape->name; }
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << CaseName(c); }

// A screen rectangle x, y (bottom-left), width, height in pixels.
struct Box {
    float x, y, w, h;
    bool Inside(const Box& outer, float slack) const {
        return x >= outer.x - slack && y >= outer.y - slack && x + w <= outer.x + outer.w + slack &&
               y + h <= outer.y + outer.h + slack;
    }
    bool Overlaps(const Box& o, float slack) const {
        return x + slack < o.x + o.w && o.x + slack < x + w && y + slack < o.y + o.h && o.y + slack < y + h;
    }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << " " << b.w << "x" << b.h << ")";
}

Box ScreenBox(const engine::RectTransform& rect) {
    engine::Vector4 r = rect.GetScreenRect();
    return {r.x, r.y, r.z, r.w};
}

// The part of a text's rectangle its lines take, placed by its alignment.
Box InkBox(engine::Text& text, const engine::RectTransform& rect) {
    Box box = ScreenBox(rect);
    const engine::Vector2 size = rect.GetSize();
    if (size.x <= 0 || size.y <= 0) return box;
    const float scaleX = box.w / size.x, scaleY = box.h / size.y;
    const float w = std::min(box.w, text.GetPreferredWidth() * scaleX);
    const float h = std::min(box.h, text.GetPreferredHeight() * scaleY);
    const int a = static_cast<int>(text.GetAlignment());
    const int column = a % 3, row = a / 3;  // left/centre/right, upper/middle/lower
    float x = box.x + (box.w - w) * 0.5f * static_cast<float>(column);
    float y = box.y + (box.h - h) * (1.f - 0.5f * static_cast<float>(row));
    return {x, y, w, h};
}

class ScreenShapesTest : public testing_main_scene::MainSceneFixture<::testing::TestWithParam<ShapeCase>> {
protected:
    void SetUp() override {
        const Shape& shape = *GetParam().shape;
        const bool game = GetParam().screen->scene == SceneKind::Game;
        // A first launch, with a fresh store; the game offline, with one seed: the same screen
        // at every run.
        Prepare(game);
        if (game) engine::Random::InitState(7);
        Launch(testing_support::OffscreenTestConfig(shape.width, shape.height));
        if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
        if (game) {
            LoadScene();
        } else {
            NavigationScene nav = LoadNavigationScene(app->GetScene());
            ASSERT_TRUE(nav.panels && nav.popups && nav.overlays);
            app->Step();
        }
    }

    // The views on screen, bottom layer first.
    std::vector<ContentBase*> ShownViews() const {
        std::vector<ContentBase*> views;
        for (ContentManagerBase* manager :
             {static_cast<ContentManagerBase*>(Nav::Panel()), static_cast<ContentManagerBase*>(Nav::Popup()),
              static_cast<ContentManagerBase*>(Nav::Overlay())})
            if (ContentBase* view = manager ? manager->ActiveView() : nullptr;
                view && view->GetGameObject().ActiveInHierarchy())
                views.push_back(view);
        return views;
    }

    // Within one view, texts and buttons stay on the screen, and no two texts and no two
    // buttons overlap.
    void ExpectLaidOut(ContentBase& view) {
        const Shape& shape = *GetParam().shape;
        const Box screen{0, 0, static_cast<float>(shape.width), static_cast<float>(shape.height)};
        struct Placed {
            std::string name;
            std::u32string label;  // a text's visible characters (without tags); empty for a button
            Box box;
        };
        std::vector<Placed> texts, buttons;
        std::vector<engine::Text*> allTexts;
        view.GetGameObject().GetComponentsInChildren(allTexts, false);
        for (engine::Text* text : allTexts) {
            if (!text->IsActiveAndEnabled() || text->GetText().empty()) continue;
            const engine::RectTransform* rect = text->GetRectTransform();
            if (!rect) continue;
            const Box ink = InkBox(*text, *rect);
            const std::string name = text->GetGameObject().GetName() + " \"" + text->GetText() + "\"";
            EXPECT_TRUE(ink.Inside(screen, 1)) << name << " leaves the screen: " << ink;
            EXPECT_LE(text->GetPreferredHeight(), rect->GetSize().y + 1) << name << " is cut off";
            texts.push_back({name, std::u32string(text->GetVisibleText()), ink});
        }
        std::vector<engine::Button*> allButtons;
        view.GetGameObject().GetComponentsInChildren(allButtons, false);
        for (engine::Button* button : allButtons) {
            if (!button->IsActiveAndEnabled()) continue;
            const engine::RectTransform* rect = button->GetGameObject().GetComponent<engine::RectTransform>();
            if (!rect) continue;
            const Box box = ScreenBox(*rect);
            EXPECT_TRUE(box.Inside(screen, 1)) << button->GetGameObject().GetName() << " leaves the screen: " << box;
            buttons.push_back({button->GetGameObject().GetName(), {}, box});
        }
        for (const std::vector<Placed>* group : {&texts, &buttons})
            for (size_t i = 0; i < group->size(); ++i)
                for (size_t j = i + 1; j < group->size(); ++j) {
                    const Placed& a = (*group)[i];
                    const Placed& b = (*group)[j];
                    // The same words drawn twice, a little apart, are a label and its shadow.
                    if (!a.label.empty() && a.label == b.label) continue;
                    // A line's box holds the space above capitals and below the baseline, so
                    // stacked lines may touch by a little of it.
                    const float slack = a.label.empty() ? 1.f : std::max(1.f, 0.15f * std::min(a.box.h, b.box.h));
                    EXPECT_FALSE(a.box.Overlaps(b.box, slack))
                        << a.name << " " << a.box << " overlaps " << b.name << " " << b.box;
                }
    }
};

TEST_P(ScreenShapesTest, StaysOnScreenAndLooksAsItsReference) {
    ScreenStage stage{*app};
    GetParam().screen->show(stage);
    // Long enough for every opening animation to end.
    app->StepSeconds(0.8);

    const std::vector<ContentBase*> views = ShownViews();
    ASSERT_FALSE(views.empty());
    for (ContentBase* view : views) {
        SCOPED_TRACE(view->ContentType);
        ExpectLaidOut(*view);
    }

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(app->CaptureFrame(rgba, width, height));
    const std::string file = CaseName(GetParam()) + ".png";
    const auto output = testing_support::TestOutputDir() / "shapes";
    std::filesystem::create_directories(output);
    ASSERT_TRUE(app->SaveScreenshot((output / file).string()));
    EXPECT_TRUE(testing_support::MatchesReferencePicture(rgba, width, height,
                                                         testing_support::ReferencePictureDir() / "shapes" / file));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenShapesTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return CaseName(info.param); });

}  // namespace
}  // namespace crayon
