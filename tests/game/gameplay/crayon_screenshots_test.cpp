// Offscreen pictures of the crayon at play, kept with the test output for people to look at:
// among pick-ups and an obstacle, boosting, drawing a dot section, on the end platform.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "src/game/gameplay/behaviours/dot_behaviour.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/controllers/connect_dots_controller.h"
#include "src/game/gameplay/controllers/crayon_trail_particle_controller.h"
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
        ground.AddComponent<engine::MeshRenderer>(
            engine::Mesh::Plane(60, 200), engine::Material::Create(engine::MaterialShader::Lit, {0.42f, 0.78f, 0.45f}));
        engine::GameObject& band = scene.CreateGameObject("Band", &level.root->GetTransform());
        band.GetTransform().SetPosition({0, -0.01f, 60});
        band.AddComponent<engine::MeshRenderer>(
            engine::Mesh::Plane(5.4f, 200),
            engine::Material::Create(engine::MaterialShader::Lit, {0.96f, 0.93f, 0.86f}));
    }

    void Capture(const char* file) {
        ASSERT_TRUE(app->SaveScreenshot((testing_support::TestOutputDir() / file).string()));
    }

    // How much of the lower half of the screen (the track just ahead of the crayon and the
    // crayon itself) a dark band covers: the share of its rows that are mostly dark.
    double DarkBandOfLowerHalf() {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (!app->CaptureFrame(rgba, width, height)) return -1;
        int darkRows = 0;
        for (int y = height / 2; y < height; ++y) {  // rows from the top
            int dark = 0;
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                if (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] < 100) ++dark;
            }
            if (dark * 10 > width * 6) ++darkRows;
        }
        return static_cast<double>(darkRows) / static_cast<double>(height - height / 2);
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

// With the game's camera (behind and above, as close as a short crayon brings it) the camera
// flies through the gate of a cutter at the height of its crossbar: at no moment does the
// crossbar cover the lower screen.
TEST_F(CrayonScreenshotTest, CameraPassingUnderACutterGate) {
    t.vcam->SetFollowOffset(engine::Vec::Normalized(engine::Vector3(0, 7.5f, -8.f)) * 5.5f);
    Place(t, "Prefabs/Cutter", 9, 0);
    Run(0.5);
    t.follower->SetSpeed(4);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // The picture kept is of the darkest moment.
    double worst = -1;
    for (int frame = 0; frame < 200; ++frame) {
        app->Step();
        const float gap = 9.f - camera->GetTransform().GetPosition().z;
        if (gap > 4.f || gap < -1.f) continue;
        const double dark = DarkBandOfLowerHalf();
        if (dark > worst) {
            worst = dark;
            Capture("crayon_cutter_gate_pass.png");
        }
    }
    ASSERT_GE(worst, 0) << "the camera never passed the gate";
    EXPECT_LT(worst, 0.05) << "the gate's crossbar darkens the lower screen";
}

// The stroke on the ground through quick bends and a change of colour, seen from above.
TEST_F(CrayonScreenshotTest, StrokeThroughBendsAndAColourChange) {
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    t.follower->SetSpeed(3);
    auto* trail = t.stack->_crayonTrailParticle.Get();
    ASSERT_NE(trail, nullptr);
    for (int frame = 0; frame < 150; ++frame) {
        engine::Transform& crayon = t.stack->GetTransform();
        engine::Vector3 p = crayon.GetLocalPosition();
        // Sharp swerves: the finger drags from side to side.
        const float target = (frame / 25) % 2 == 0 ? 1.2f : -1.2f;
        p.x = engine::Mathf::MoveTowards(p.x, target, 0.09f);
        crayon.SetLocalPosition(p);
        if (frame == 80) {
            const bool red = trail->CurrentColor() == CrayonColorData::Load()->GetTrailColorByColor(CrayonColors::Red);
            trail->ChangeParticleColor(red ? CrayonColors::Green : CrayonColors::Red);
        }
        app->Step();
    }
    // Looking down on the stroke.
    t.vcam->SetEnabled(false);
    const float z = t.stack->GetTransform().GetPosition().z;
    camera->GetTransform().SetPosition({0, 5.5f, z - 2.2f});
    camera->GetTransform().SetEulerAngles({75, 0, 0});
    app->Step();
    Capture("crayon_stroke_bends.png");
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
