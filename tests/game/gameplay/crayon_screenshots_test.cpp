// Offscreen pictures of the crayon at play, kept with the test output for people to look at:
// among pick-ups and an obstacle, boosting, drawing a dot section, on the end platform.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "src/game/gameplay/behaviours/dot_behaviour.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/controllers/connect_dots_controller.h"
#include "tests/game/gameplay/crayon_fixture.h"

namespace crayon {
namespace {

using testing_crayon::CrayonWorld;
using testing_crayon::TestLevel;

class CrayonScreenshotTest : public CrayonWorld {
protected:
    engine::AppConfig Config() const override { return testing_support::OffscreenTestConfig(540, 960); }

    void SetUp() override {
        CrayonWorld::SetUp();
        if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
        engine::RenderSettings::SetSkybox(engine::Material::Sky({0.45f, 0.7f, 1.f}, {0.93f, 0.97f, 1.f}));
        engine::RenderSettings::SetAmbientLight({0.55f, 0.55f, 0.6f});
        t = BuildLevel(120);
        // The track's stand-in: a calm ground and a lighter band along the track.
        AddGround(t);
    }

    void AddGround(const TestLevel& level) {
        engine::Scene& scene = GetScene();
        engine::GameObject& ground = scene.CreateGameObject("Ground", &level.root->GetTransform());
        ground.GetTransform().SetPosition({0, -0.02f, 60});
        ground.AddComponent<engine::MeshRenderer>(engine::Mesh::Plane(60, 200),
                                                  engine::Material::Create(engine::MaterialShader::Lit, {0.42f, 0.78f, 0.45f}));
        engine::GameObject& band = scene.CreateGameObject("Band", &level.root->GetTransform());
        band.GetTransform().SetPosition({0, -0.01f, 60});
        band.AddComponent<engine::MeshRenderer>(engine::Mesh::Plane(5.4f, 200),
                                                engine::Material::Create(engine::MaterialShader::Lit, {0.96f, 0.93f, 0.86f}));
    }

    void Capture(const char* file) {
        ASSERT_TRUE(app->SaveScreenshot((testing_support::TestOutputDir() / file).string()));
    }

    TestLevel t;
};

TEST_F(CrayonScreenshotTest, CrayonAmongPickUpsAndAnObstacle) {
    Place(t, "Prefabs/Collectable_3", 7, -1.2f);
    Place(t, "Prefabs/Collectable_2", 9, 1.3f);
    Place(t, "Prefabs/Blocker", 12, 0.8f);
    Place(t, "Prefabs/Cutter", 16, 0);
    Place(t, "Prefabs/DotSection_Wave", 22, 0);
    Run(1.5);
    t.follower->SetSpeed(4);
    Run(0.6);
    Capture("crayon_pickups_obstacle.png");
}

TEST_F(CrayonScreenshotTest, ObstaclesUpClose) {
    Place(t, "Prefabs/Blocker", 4, 0.8f);
    Place(t, "Prefabs/Blocker", 5, -1.2f);
    Place(t, "Prefabs/Cutter", 8, 0);
    Run(2.2);
    Capture("crayon_obstacles_close.png");
}

TEST_F(CrayonScreenshotTest, BoostInProgress) {
    Place(t, "Prefabs/Blocker", 9, 0);
    Run(1.0);
    t.stack->StartBoostMode();
    t.follower->SetSpeed(6);
    Run(1.2);
    Capture("crayon_boost.png");
}

TEST_F(CrayonScreenshotTest, DotSectionBeingDrawn) {
    auto* section = Place(t, "Prefabs/DotSection_Wave", 9, 0)->GetComponent<ConnectDotsController>();
    Run(1.0);
    t.follower->SetSpeed(4);
    // Steer along the row, as a player would.
    for (int frame = 0; frame < 95; ++frame) {
        engine::Transform& crayon = t.stack->GetTransform();
        const float z = crayon.GetPosition().z;
        float target = crayon.GetLocalPosition().x, nearest = 1e9f;
        for (auto& ref : section->_connectDots) {
            const float dz = ref->StartPosition().z - z;
            if (dz > -0.05f && dz < nearest) {
                nearest = dz;
                target = ref->StartPosition().x;
            }
        }
        engine::Vector3 p = crayon.GetLocalPosition();
        p.x = engine::Mathf::MoveTowards(p.x, target, 0.12f);
        crayon.SetLocalPosition(p);
        app->Step();
    }
    EXPECT_GT(section->CheckProgress(), 0.3f);
    Capture("crayon_dots.png");
}

TEST_F(CrayonScreenshotTest, EndPlatformWithItsMultiplierPlanes) {
    Place(t, "Prefabs/EndPlatform", 6, 0);
    Run(1.0);
    t.follower->SetSpeed(4);
    Run(1.2);
    Capture("crayon_end_platform.png");
}

}  // namespace
}  // namespace crayon
