#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/ui_layer.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 200;
const Color kSkyTop{0.8f, 0.2f, 0.1f};
const Color kSkyBottom{0.1f, 0.3f, 0.9f};
const Color kBoxColor{0.5f, 0.25f, 0.1f};
// Equal in its three channels, which LitBox relies on: it reads only the red one.
const Color kAmbient{0.2f, 0.2f, 0.2f};
constexpr float kLightIntensity = 0.6f;

// Channels as ints from 0 to 255, so that tests can subtract them and get negative differences.
// Alpha is dropped.
struct Pixel {
    int r, g, b;
};

// An offscreen application on the test clock with a small known scene: a camera at the origin
// looking along +z, a light shining along +z (so faces turned towards the camera get it fully),
// a box straight ahead, a cylinder to the right, particles and a trail on the left.
class RenderSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig config = testing_support::OffscreenTestConfig(kWidth, kHeight);
        app = std::make_unique<Application>(config);
        ASSERT_TRUE(app->IsDrawing()) << app->PlatformError();
        Scene& scene = app->GetScene();
        RenderSettings::SetSkybox(Material::Sky(kSkyTop, kSkyBottom));
        RenderSettings::SetAmbientLight(kAmbient);

        auto& cam = scene.CreateGameObject("Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        camera->fieldOfView = 60;
        auto& lightObject = scene.CreateGameObject("Light");
        auto& light = lightObject.AddComponent<Light>();
        light.intensity = kLightIntensity;

        box = &scene.CreateGameObject("Box");
        box->GetTransform().SetPosition({0, 0, 5});
        boxMaterial = Material::Create(MaterialShader::Lit, kBoxColor, "Box");
        boxRenderer = &box->AddComponent<MeshRenderer>(Mesh::Box(), boxMaterial);

        auto& cylinder = scene.CreateGameObject("Cylinder");
        cylinder.GetTransform().SetPosition({1.6f, 0, 6});
        cylinder.AddComponent<MeshRenderer>(Mesh::Cylinder(0.4f, 2),
                                            Material::Create(MaterialShader::Unlit, Color(0, 1, 0)));

        auto& emitter = scene.CreateGameObject("Particles");
        emitter.GetTransform().SetPosition({-1.2f, 1.0f, 5});
        particles = &emitter.AddComponent<ParticleSystem>();
        particles->simulationSpace = ParticleSpace::World;
        particles->shape = ParticleEmitShape::Sphere;
        particles->startSpeed = {0.2f, 0.5f};
        particles->startSize = 0.3f;
        particles->startColor = Color(1, 1, 0);
        particles->rateOverTime = 40;

        auto& mover = scene.CreateGameObject("Trail");
        mover.GetTransform().SetPosition({-1.5f, -1.2f, 4});
        trail = &mover.AddComponent<TrailRenderer>();
        trail->time = 2;
        trail->startWidth = 0.3f;
        trail->endWidth = 0.3f;
        trail->startColor = trail->endColor = Color(1, 0, 1);
        trailObject = &mover;
    }

    void StepMovingTrail(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Moving before the step gives every drawn frame a new position; a trail needs that
            // movement to gain points. Twenty frames carry the object 20 * 0.05 = 1 unit, from x =
            // -1.5 to -0.5.
            trailObject->GetTransform().Translate({0.05f, 0, 0}, Space::World);
            app->Step();
        }
    }

    Pixel At(int x, int yFromTop) const {
        return {rgba[(yFromTop * w + x) * 4], rgba[(yFromTop * w + x) * 4 + 1], rgba[(yFromTop * w + x) * 4 + 2]};
    }
    static int Byte(float v) { return static_cast<int>(std::lround(std::fmin(1.f, v) * 255)); }
    static void ExpectNear(Pixel p, Color c, int tolerance = 3) {
        EXPECT_NEAR(p.r, Byte(c.r), tolerance);
        EXPECT_NEAR(p.g, Byte(c.g), tolerance);
        EXPECT_NEAR(p.b, Byte(c.b), tolerance);
    }
    void Capture() { ASSERT_TRUE(app->CaptureFrame(rgba, w, h)); }

    // Owns the application and, through it, the scene. The raw pointers below refer to objects in
    // that scene and are valid only while the app lives.
    std::unique_ptr<Application> app;
    Camera* camera = nullptr;
    GameObject* box = nullptr;
    MeshRenderer* boxRenderer = nullptr;
    std::shared_ptr<Material> boxMaterial;
    ParticleSystem* particles = nullptr;
    TrailRenderer* trail = nullptr;
    GameObject* trailObject = nullptr;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

Color LitBox(const Color& c) {
    float k = kAmbient.r + kLightIntensity;
    return {c.r * k, c.g * k, c.b * k};
}

TEST_F(RenderSceneTest, DrawsSkyLitBoxCylinderParticlesAndTrail) {
    StepMovingTrail(20);
    Capture();
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    auto png = testing_support::TestOutputDir() / "render_scene.png";
    ASSERT_TRUE(WritePng(png.string(), rgba, w, h));
    // The write is asserted first because file_size throws when the file does not exist.
    EXPECT_TRUE(std::filesystem::file_size(png) > 0);

    // Column 2 lies near the left edge, clear of the objects, so the first and last rows show the
    // two ends of the sky gradient.
    ExpectNear(At(2, 0), kSkyTop);
    ExpectNear(At(2, h - 1), kSkyBottom);
    ExpectNear(At(w / 2, h / 2), LitBox(kBoxColor));

    // The cylinder stands at z = 6 with radius 0.4, so the side facing the camera is at 5.6.
    Vector3 cyl = camera->WorldToScreenPoint({1.6f, 0, 5.6f});
    ExpectNear(At(static_cast<int>(cyl.x), h - 1 - static_cast<int>(cyl.y)), Color(0, 1, 0));

    EXPECT_GT(particles->ParticleCount(), 10);
    EXPECT_GT(trail->PositionCount(), 5);
    // Somewhere around the emitter there is particle yellow; along the trail, its magenta.
    auto findColour = [&](Vector3 world, int radius, auto pred) {
        Vector3 s = camera->WorldToScreenPoint(world);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                // Parts of the search square can fall outside the frame; they are skipped before
                // At indexes the buffer. A radius of 10 covers 21 by 21 pixels, since particles
                // have no fixed place.
                int x = static_cast<int>(s.x) + dx, y = h - 1 - static_cast<int>(s.y) + dy;
                if (x >= 0 && y >= 0 && x < w && y < h && pred(At(x, y))) return true;
            }
        return false;
    };
    EXPECT_TRUE(findColour({-1.2f, 1.0f, 5}, 10, [](Pixel p) { return p.r > 200 && p.g > 200 && p.b < 80; }));
    // The trail ran from x = -1.5 to -0.5, so -1.0 is its middle.
    EXPECT_TRUE(findColour({-1.0f, -1.2f, 4}, 6, [](Pixel p) { return p.r > 200 && p.g < 60 && p.b > 200; }));
    // At least five calls: sky, box, cylinder, particles and trail.
    EXPECT_GT(app->Renderer()->Stats().drawCalls, 4);
}

TEST_F(RenderSceneTest, ColourOnOneRendererLeavesTheSharedMaterialAlone) {
    auto& other = app->GetScene().CreateGameObject("Other");
    other.GetTransform().SetPosition({0, 1.6f, 6});
    other.AddComponent<MeshRenderer>(Mesh::Box(), boxMaterial);
    // The colour is set through the renderer, not through boxMaterial, which the second box
    // shares. The first box must change while the second one and boxMaterial keep kBoxColor.
    boxRenderer->GetMaterial().SetColor(Color(0.2f, 0.6f, 0.4f));
    app->Step();
    Capture();
    ExpectNear(At(w / 2, h / 2), LitBox(Color(0.2f, 0.6f, 0.4f)));
    // Front face of the second box: centre at z = 6 less half a unit.
    Vector3 top = camera->WorldToScreenPoint({0, 1.6f, 5.5f});
    ExpectNear(At(static_cast<int>(top.x), h - 1 - static_cast<int>(top.y)), LitBox(kBoxColor));
    EXPECT_EQ(boxMaterial->GetColor(), kBoxColor);
}

// The textured programs are made only when a textured mesh is first drawn: in that frame the
// mesh is lit and placed as any other, and the untextured meshes around it are unchanged.
TEST_F(RenderSceneTest, FirstTexturedMeshIsDrawnInItsFirstFrame) {
    const Color texel{0.2f, 0.8f, 0.6f};
    uint8_t pixels[2 * 2 * 4];
    for (int i = 0; i < 4; ++i) {
        pixels[i * 4] = static_cast<uint8_t>(Byte(texel.r));
        pixels[i * 4 + 1] = static_cast<uint8_t>(Byte(texel.g));
        pixels[i * 4 + 2] = static_cast<uint8_t>(Byte(texel.b));
        pixels[i * 4 + 3] = 255;
    }
    TextureId texture = Textures::CreateRgba(2, 2, pixels, false);
    app->Step();
    auto& other = app->GetScene().CreateGameObject("Textured");
    other.GetTransform().SetPosition({0, 1.6f, 6});
    auto textured = Material::Create(MaterialShader::Lit, Color::White(), "Textured");
    textured->SetTexture(texture);
    other.AddComponent<MeshRenderer>(Mesh::Box(), textured);
    Capture();  // draws the frame it is captured from
    Vector3 top = camera->WorldToScreenPoint({0, 1.6f, 5.5f});
    ExpectNear(At(static_cast<int>(top.x), h - 1 - static_cast<int>(top.y)), LitBox(texel));
    ExpectNear(At(w / 2, h / 2), LitBox(kBoxColor));
    Textures::Destroy(texture);
}

TEST_F(RenderSceneTest, DisabledRendererAndInactiveObjectAreNotDrawn) {
    boxRenderer->SetEnabled(false);
    app->Step();
    Capture();
    Pixel p = At(w / 2, h / 2);
    // With the box gone the centre shows sky, which must differ clearly from the lit box; red and
    // blue together have to be more than 30 apart.
    EXPECT_GT(std::abs(p.r - Byte(LitBox(kBoxColor).r)) + std::abs(p.b - Byte(LitBox(kBoxColor).b)), 30);
    boxRenderer->SetEnabled(true);
    box->SetActive(false);
    app->Step();
    Capture();
    Pixel q = At(w / 2, h / 2);
    // Both ways of hiding the box must uncover the same sky pixel.
    EXPECT_EQ(q.r, p.r);
    box->SetActive(true);
    app->Step();
    Capture();
    ExpectNear(At(w / 2, h / 2), LitBox(kBoxColor));
}

TEST_F(RenderSceneTest, LowerResolutionIsScaledUpToTheWindow) {
    // The scene is drawn at 60 by 100, yet the capture must still have the window's 120 by 200.
    Screen::SetResolution(kWidth / 2, kHeight / 2);
    app->Step();
    Capture();
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    ExpectNear(At(w / 2, h / 2), LitBox(kBoxColor));
    // A wider tolerance than usual, because one row of the half-size frame stands for two rows of
    // the window and so spans more of the gradient.
    ExpectNear(At(w / 2, 0), kSkyTop, 6);
}

TEST_F(RenderSceneTest, UiDrawListIsDrawnOverTheScene) {
    DrawList2D list;
    list.AddRect({0, 0, 20, 10}, Color(1, 1, 1));
    uint8_t alpha[4] = {0, 255, 255, 0};
    TextureId glyphs = Textures::CreateAlpha(2, 2, alpha, false);
    list.SetTexture(glyphs.value, true);
    list.AddRect({kWidth - 20.f, 0, 20, 20}, Color(1, 0, 0));
    int frames = 0;
    EventToken token = UiLayer::BuildingFrame().Add([&] { ++frames; });
    UiLayer::Register(&list, 5);
    app->Step();
    Capture();
    UiLayer::Unregister(&list);
    UiLayer::BuildingFrame().Remove(token);
    EXPECT_GE(frames, 1);
    ExpectNear(At(5, h - 3), Color(1, 1, 1));
    // The coverage texture's rows run from the top: its top-left texel is clear (sky shows),
    // its bottom-left and top-right texels are covered (red).
    ExpectNear(At(w - 15, h - 5), Color(1, 0, 0));
    ExpectNear(At(w - 5, h - 15), Color(1, 0, 0));
    ExpectNear(At(w - 15, h - 15),
               Color(At(w - 25, h - 15).r / 255.f, At(w - 25, h - 15).g / 255.f, At(w - 25, h - 15).b / 255.f));
    Textures::Destroy(glyphs);
}

// A texture whose rows change bit by bit (the glyph atlas as text comes in) reaches the screen
// row by row: each change is uploaded alone, in its place, and the rows around it stay.
TEST_F(RenderSceneTest, ChangedRowsOfATextureReachTheScreenInTheirPlace) {
    DrawList2D list;
    TextureId coverage = Textures::CreateAlpha(4, 4, nullptr, false);
    list.SetTexture(coverage.value, true);
    list.AddRect({0, 0, 40, 40}, Color(1, 0, 0));
    UiLayer::Register(&list, 5);
    auto sky = [&](int yFromTop) {
        const Pixel p = At(60, yFromTop);
        return Color(p.r / 255.f, p.g / 255.f, p.b / 255.f);
    };
    app->Step();
    Capture();
    ExpectNear(At(20, h - 10), sky(h - 10));  // nothing covered yet
    ExpectNear(At(20, h - 30), sky(h - 30));

    std::vector<uint8_t> image(16, 0);
    std::fill(image.begin(), image.begin() + 8, uint8_t{255});  // the two bottom rows
    ASSERT_TRUE(Textures::UpdateRowsFromBottomRows(coverage, image.data(), 0, 2));
    int from = -1, to = -1;
    ASSERT_TRUE(Textures::RowsChangedSince(*Textures::Get(coverage), 1, from, to));
    EXPECT_EQ(from, 2);  // rows from the top
    EXPECT_EQ(to, 4);
    app->Step();
    Capture();
    ExpectNear(At(20, h - 10), Color(1, 0, 0));
    ExpectNear(At(20, h - 30), sky(h - 30));

    std::fill(image.begin(), image.end(), uint8_t{255});
    ASSERT_TRUE(Textures::UpdateRowsFromBottomRows(coverage, image.data(), 3, 1));  // the top row
    app->Step();
    Capture();
    ExpectNear(At(20, h - 5), Color(1, 0, 0));
    ExpectNear(At(20, h - 25), sky(h - 25));  // row 2 was not part of the change: still clear
    ExpectNear(At(20, h - 35), Color(1, 0, 0));
    UiLayer::Unregister(&list);
    Textures::Destroy(coverage);
}

// A texture that is only drawn keeps no CPU copy once uploaded: the GL copy is read back when
// part of it changes, and when the backend goes, so a later one draws the same pixels.
TEST(TexturePixels, LetGoAfterUploadAndReadBackWhenNeeded) {
    // Four texels of an alpha texture, rows from the top, in a 2 x 2 image.
    const std::vector<uint8_t> image = {255, 0, 0, 255};
    TextureId t = Textures::CreateAlpha(2, 2, image.data(), false);
    Textures::ReleasePixelsOnUpload(t);
    const TextureInfo& info = *Textures::Get(t);
    auto drawn = [&](const std::vector<uint8_t>& expected) {
        auto app = std::make_unique<Application>(testing_support::OffscreenTestConfig(kWidth, kHeight));
        ASSERT_TRUE(app->IsDrawing()) << app->PlatformError();
        DrawList2D list;
        list.SetTexture(t.value, true);
        list.AddRect({0, 0, 40, 40}, Color(1, 0, 0));  // the bottom-left 40 x 40 pixels
        UiLayer::Register(&list, 5);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(app->CaptureFrame(rgba, w, h));
        EXPECT_TRUE(info.pixelsReleased);
        EXPECT_TRUE(info.pixels.empty());
        // Texel (x, row from the top) covers 20 x 20 pixels; covered ones are red.
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 2; ++x) {
                const size_t at = (static_cast<size_t>(h - 40 + row * 20 + 10) * w + x * 20 + 10) * 4;
                EXPECT_EQ(rgba[at] > 200 && rgba[at + 1]<50, expected[row * 2 + x]> 128) << x << "," << row;
            }
        // A change of one row: the other is read back, not lost.
        const std::vector<uint8_t> bottomFirst = {255, 255, 0, 0};  // the bottom row becomes (255, 255)
        ASSERT_TRUE(Textures::UpdateRowsFromBottomRows(t, bottomFirst.data(), 0, 1));
        EXPECT_FALSE(info.pixelsReleased);
        EXPECT_EQ(info.pixels, (std::vector<uint8_t>{expected[0], expected[1], 255, 255}));
        ASSERT_TRUE(app->CaptureFrame(rgba, w, h));
        EXPECT_TRUE(info.pixelsReleased);
        const size_t bottomLeft = (static_cast<size_t>(h - 10) * w + 10) * 4;
        EXPECT_GT(rgba[bottomLeft], 200);
        UiLayer::Unregister(&list);
    };
    drawn(image);
    // The backend has gone: the pixels are back, for the next one to upload.
    EXPECT_FALSE(info.pixelsReleased);
    EXPECT_EQ(info.pixels, (std::vector<uint8_t>{255, 0, 255, 255}));
    drawn({255, 0, 255, 255});
    Textures::Destroy(t);
}

// The record of changes is short: a copy older than it, or a whole-image change in between,
// is uploaded whole.
TEST(TextureRows, ChangesSinceAVersionAreTheirRowsOrTheWholeImage) {
    TextureId t = Textures::CreateAlpha(2, 8, nullptr, false);
    std::vector<uint8_t> image(16, 7);
    Textures::UpdateRowsFromBottomRows(t, image.data(), 0, 1);  // version 2: top rows [7, 8)
    Textures::UpdateRowsFromBottomRows(t, image.data(), 4, 2);  // version 3: top rows [2, 4)
    const TextureInfo& info = *Textures::Get(t);
    int from = 0, to = 0;
    ASSERT_TRUE(Textures::RowsChangedSince(info, 1, from, to));
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 8);
    ASSERT_TRUE(Textures::RowsChangedSince(info, 2, from, to));
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 4);
    EXPECT_EQ(info.pixels[2 * 5], 0) << "rows outside the change are left as they were";
    EXPECT_EQ(info.pixels[2 * 3], 7);
    Textures::Update(t, image.data());  // whole
    ASSERT_TRUE(Textures::RowsChangedSince(info, 3, from, to));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 8);
    for (size_t i = 0; i < TextureInfo::kChangesKept; ++i) Textures::UpdateRowsFromBottomRows(t, image.data(), 0, 1);
    EXPECT_FALSE(Textures::RowsChangedSince(info, 3, from, to)) << "older than the record";
    EXPECT_FALSE(Textures::RowsChangedSince(info, 0, from, to)) << "never uploaded";
    Textures::Destroy(t);
}

// An opaque list over the whole screen (a panel's background) hides the scene and the lists
// below it: none of that is drawn.
TEST_F(RenderSceneTest, ListCoveringTheScreenHidesTheSceneAndTheListsBelow) {
    DrawList2D below, cover;
    below.AddRect({0, 0, 20, 20}, Color(1, 0, 0));
    cover.SetCoversScreen(true);
    cover.SetOpaque(true);
    cover.AddRect({0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)}, Color(0, 0.5f, 1));
    UiLayer::Register(&below, 1);
    UiLayer::Register(&cover, 2);
    // Several moving frames give the trail and the emitter something to draw, so the zero counts
    // below mean that they were skipped and not that they were empty.
    StepMovingTrail(5);
    // Copied at once, since later frames bring new counts.
    const DrawStats covered = app->Renderer()->Stats();
    Capture();
    UiLayer::Unregister(&cover);
    UiLayer::Unregister(&below);
    EXPECT_EQ(covered.meshes, 0);
    EXPECT_EQ(covered.particles, 0);
    EXPECT_EQ(covered.drawCalls, 1);
    // This pixel also lies inside the red rectangle of the lower list, which must not show
    // through.
    ExpectNear(At(5, h - 5), Color(0, 0.5f, 1));
    ExpectNear(At(w / 2, h / 2), Color(0, 0.5f, 1));

    // With both lists gone the scene must be drawn again, so the skipping lasts no longer than the
    // covering list.
    app->Step();
    EXPECT_GT(app->Renderer()->Stats().meshes, 0);
}

}  // namespace
