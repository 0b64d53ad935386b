/*
 * Checks the render components through the state they keep on the CPU: registration, sizes,
 * materials, mesh geometry, particles, trails, cameras, fonts and texture rows. Tests that need a
 * scene own a headless Application and move time on with Step and StepFrames; the expected counts
 * and positions rest on a step of 0.02 s. Meshes, fonts and textures are tested directly, without
 * an application. Several objects here are shared across the process, such as the list of
 * renderers, the main camera, the live virtual camera and the switch for particle simulation, so
 * tests look at them through static calls and put back what they change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/render/screen.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/virtual_camera.h"
#include "engine/render/window.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

// Headless: everything simulates, nothing draws.
class HeadlessRenderTest : public ::testing::Test {
protected:
    // Must stay declared before scene: members are initialised in this order, and scene is a
    // reference obtained from app.
    Application app{testing_support::HeadlessTestConfig()};
    Scene& scene = app.GetScene();
};

TEST_F(HeadlessRenderTest, NoWindowNoGlAndComponentsStillRegister) {
    auto& go = scene.CreateGameObject("Box");
    auto& r = go.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create());
    app.StepFrames(3);
    EXPECT_FALSE(app.IsDrawing());
    EXPECT_EQ(GlRenderer::Current(), nullptr);
    EXPECT_EQ(PlatformWindow::Current(), nullptr);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_FALSE(app.CaptureFrame(px, w, h));
    // A reference to the live list, so the later counts see each change. Counting 1, rather than
    // just finding the renderer, also rules out a double registration.
    auto& list = RenderWorld::Instance().meshRenderers;
    EXPECT_EQ(std::count(list.begin(), list.end(), &r), 1);
    r.SetEnabled(false);
    EXPECT_EQ(std::count(list.begin(), list.end(), &r), 0);
    // Enabled again first, so that the last check shows the destruction taking it off the list and
    // not the earlier disabling. After the step only the address of r is compared, as the object
    // may be gone.
    r.SetEnabled(true);
    scene.Destroy(go);
    app.Step();
    EXPECT_EQ(std::count(list.begin(), list.end(), &r), 0);
}

TEST_F(HeadlessRenderTest, ScreenReportsConfiguredSizeAndResolution) {
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1280);
    EXPECT_GT(Screen::Dpi(), 0);
    // Changes the size that is drawn, not the window. Window positions are scaled to match: y 1280
    // becomes 1280 * 853 / 1280 = 853.
    Screen::SetResolution(480, 853);
    EXPECT_EQ(Screen::Width(), 480);
    EXPECT_EQ(Screen::WindowWidth(), 720);
    EXPECT_NEAR(Screen::WindowToScreen({720, 1280}).y, 853, 1e-3);
    app.SetTargetFrameRate(30);
    EXPECT_EQ(Screen::TargetFrameRate(), 30);
    app.SetTargetFrameRate(-1);
    EXPECT_EQ(app.TargetFrameRate(), -1);
}

TEST_F(HeadlessRenderTest, MaterialInstanceIsPerRenderer) {
    auto shared = Material::Create(MaterialShader::Lit, Color(1, 0, 0), "Red");
    auto& a = scene.CreateGameObject("A").AddComponent<MeshRenderer>(Mesh::Box(), shared);
    auto& b = scene.CreateGameObject("B").AddComponent<MeshRenderer>(Mesh::Box(), shared);
    // GetMaterial() is more than a getter: its first call gives the renderer a copy of its own,
    // which it draws from then on. Reading a colour through it would already split the renderer
    // from the shared material; DrawnMaterial() does not do that.
    a.GetMaterial().SetColor(Color(0, 0, 1));
    EXPECT_EQ(a.DrawnMaterial()->GetColor(), Color(0, 0, 1));
    EXPECT_EQ(b.DrawnMaterial(), shared.get());
    EXPECT_EQ(shared->GetColor(), Color(1, 0, 0));
    EXPECT_EQ(a.GetMaterial().name, "Red (Instance)");
    Material* first = &a.GetMaterial();
    EXPECT_EQ(&a.GetMaterial(), first);  // made once
    a.SetSharedMaterial(shared);         // assigning a shared material drops the copy
    EXPECT_FALSE(a.HasMaterialInstance());
    EXPECT_EQ(a.DrawnMaterial(), shared.get());
}

TEST(MeshTest, ShapesHaveOutwardNormalsAndValidIndices) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
    };
    // Includes the awkward proportions: a cone with one radius of 0, a rounded cylinder of radius
    // 0.5 but height 0.2, too low for a dome of its full radius, and a ribbon that bends at its
    // middle point.
    Case cases[] = {{"box", Mesh::Box()},
                    {"cylinder", Mesh::Cylinder()},
                    {"sphere", Mesh::Sphere()},
                    {"plane", Mesh::Plane()},
                    {"quad", Mesh::Quad()},
                    {"cone", Mesh::Cone(0.5f, 0.1f, 1)},
                    {"pointed cone", Mesh::Cone(0, 0.5f, 1)},
                    {"rounded cylinder", Mesh::RoundedCylinder(0.3f, 1)},
                    {"flat rounded cylinder", Mesh::RoundedCylinder(0.5f, 0.2f)},
                    {"ribbon", Mesh::Ribbon({{0, 0, 0}, {0, 0, 1}, {1, 0, 2}}, 0.5f)}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = *c.mesh;
        ASSERT_FALSE(m.Indices().empty());
        ASSERT_EQ(m.Indices().size() % 3, 0u);
        for (uint32_t i : m.Indices()) ASSERT_LT(i, m.Vertices().size());
        // Every triangle winds clockwise seen from where its normal points (left-handed front).
        for (size_t t = 0; t < m.Indices().size(); t += 3) {
            const auto& a = m.Vertices()[m.Indices()[t]];
            const auto& b = m.Vertices()[m.Indices()[t + 1]];
            const auto& d = m.Vertices()[m.Indices()[t + 2]];
            Vector3 n = glm::cross(b.position - a.position, d.position - a.position);
            // The length of the cross product is twice the triangle's area. A triangle with
            // practically no area, as can occur at a tip, has no direction to compare.
            if (glm::length(n) < 1e-8f) continue;
            // The three corner normals are added up, so on a smooth shape, where they lean apart,
            // the triangle is judged by their common direction.
            ASSERT_GT(glm::dot(n, a.normal + b.normal + d.normal), 0) << "triangle " << t / 3;
        }
    }
    // One point makes no segment: the result is a mesh without triangles, not a null pointer. It
    // is checked here because the loop above demands indices.
    EXPECT_TRUE(Mesh::Ribbon({{0, 0, 0}}, 1)->Indices().empty());

    // The pointed and rounded shapes keep to their measures: a cone from y -0.5 to 0.5, a
    // rounded cylinder whose dome tops out at half its height.
    Vector3 min, max;
    Mesh::Cone(0, 0.5f, 1)->Bounds(min, max);
    EXPECT_NEAR(min.y, -0.5f, 1e-5f);
    EXPECT_NEAR(max.x, 0.5f, 1e-5f);
    Mesh::RoundedCylinder(0.3f, 1)->Bounds(min, max);
    EXPECT_NEAR(max.y, 0.5f, 1e-5f);
    EXPECT_NEAR(min.y, -0.5f, 1e-5f);
    EXPECT_NEAR(max.x, 0.3f, 1e-5f);
    // The kind text picks the shape and becomes the mesh's name; the measures not given keep their
    // defaults.
    EXPECT_EQ(MeshShape{.kind = "Cone"}.Build()->name, "Cone");
    EXPECT_EQ(MeshShape{.kind = "RoundedCylinder"}.Build()->name, "RoundedCylinder");
}

TEST(MeshTest, EqualShapesShareOneMeshWhileItIsHeld) {
    // Every crayon part of every pick-up describes the same cylinder: one mesh serves them all.
    const MeshShape cylinder{.kind = "Cylinder", .radius = 0.3f};
    const MeshShape wider{.kind = "Cylinder", .radius = 0.31f};
    std::shared_ptr<Mesh> a = cylinder.Build();
    // Meshes are matched by their description: equal fields return the mesh already held, and a
    // radius of 0.31 instead of 0.3 gives another. BuildUnshared() makes a separate one even while
    // an equal mesh is held.
    EXPECT_EQ(cylinder.Build(), a);
    EXPECT_NE(wider.Build(), a);
    EXPECT_NE(cylinder.BuildUnshared(), a);
    // Once nobody holds it, the next one is built afresh (and is sound).
    a.reset();
    std::shared_ptr<Mesh> b = cylinder.Build();
    // Not compared with the old address, which the allocator may hand out again for the new mesh.
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->Vertices().empty());
}

class ParticleTest : public HeadlessRenderTest {
protected:
    // While activation is suspended the new component does not wake, so it first sees playOnAwake
    // as set here. Added without this, a system starts playing at once with its default settings,
    // as the child in the play-on-awake test does.
    ParticleSystem& Make(bool playOnAwake = false) {
        auto& go = scene.CreateGameObject("Particles");
        scene.SuspendActivation();  // settings first, as a template would have them
        auto& ps = go.AddComponent<ParticleSystem>();
        ps.playOnAwake = playOnAwake;
        // With no rate, only what a test asks for comes out. A lifetime of 0.5 s is 25 steps,
        // which the frame counts in the tests below build on.
        ps.rateOverTime = 0;
        ps.startLifetime = 0.5f;
        scene.ResumeActivation(&go);
        return ps;
    }
};

TEST_F(ParticleTest, BurstsRatePlayStopClearPause) {
    auto& ps = Make();
    ps.bursts = {{0, 5}, {0.1f, 3}};
    ps.rateOverTime = 50;
    EXPECT_FALSE(ps.IsPlaying());
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_EQ(ps.ParticleCount(), 5);  // the burst at 0 at once
    app.StepFrames(8);                 // past 0.1 s: the second burst, and 50 a second from the rate
    // Eight steps are 0.16 s: 5 + 3 + 50 * 0.16 = 16 particles, give or take one for rounding.
    // None has reached its 0.5 s yet, so nothing is missing from the sum.
    EXPECT_NEAR(ps.ParticleCount(), 5 + 3 + 50 * ps.Time(), 1);
    int count = ps.ParticleCount();
    ps.Pause();
    EXPECT_TRUE(ps.IsPaused());
    EXPECT_FALSE(ps.IsPlaying());
    // One second, twice the lifetime: if paused particles still aged, none would be left.
    app.StepFrames(50);
    EXPECT_EQ(ps.ParticleCount(), count);  // frozen
    ps.Play();
    // A plain Stop only ends the emission. IsPlaying() turns false at once, while IsAlive() holds
    // and IsStopped() has to wait until the last particle has died.
    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
    app.StepFrames(30);  // everything outlives its 0.5 s
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_TRUE(ps.IsStopped());
    ps.Play();
    // Clear drops the particles but leaves the system playing, unlike the stop with
    // StopEmittingAndClear below.
    ps.Clear();
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_TRUE(ps.IsPlaying());
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.ParticleCount(), 0);
}

// A game that draws nothing moves no particles: none come out, by burst or by rate, until the
// systems are simulated again.
TEST_F(ParticleTest, SystemsNotSimulatedEmitNothing) {
    auto& ps = Make();
    ps.bursts = {{0, 5}};
    ps.rateOverTime = 50;
    // The switch is static and so applies to all systems in the process; it has to be turned on
    // again before the test ends.
    ParticleSystem::SetSimulated(false);
    ps.Play();
    app.StepFrames(10);
    EXPECT_EQ(ps.ParticleCount(), 0);
    ParticleSystem::SetSimulated(true);
    app.StepFrames(10);
    // The rate alone gives about 10 particles in these 0.2 s. Whether the burst at 0 is made up
    // for is left open by asking only for more than none.
    EXPECT_GT(ps.ParticleCount(), 0);
}

TEST_F(ParticleTest, NonLoopingSystemStopsAfterItsParticlesDie) {
    auto& ps = Make();
    ps.looping = false;
    ps.duration = 0.2f;
    ps.bursts = {{0, 4}};
    ps.Play();
    app.StepFrames(12);  // 0.24 s: the cycle is over, particles still alive
    EXPECT_FALSE(ps.IsEmitting());
    // A cycle that runs out by itself still counts as playing until its particles are gone, unlike
    // one ended by Stop(). After 32 steps, 0.64 s, the burst from time 0 has died and the system
    // stops.
    EXPECT_TRUE(ps.IsPlaying());
    app.StepFrames(20);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleTest, PlayOnAwakeChildrenGravityAndStartColour) {
    auto& parent = Make();
    auto& childObject = scene.CreateGameObject("Child", &parent.GetTransform());
    auto& child = childObject.AddComponent<ParticleSystem>();
    child.Stop(false, ParticleStopBehavior::StopEmittingAndClear);  // it played on awake
    child.playOnAwake = false;
    child.bursts = {{0, 2}};
    child.rateOverTime = 0;
    child.startSpeed = 0;
    child.gravityModifier = 1;
    child.SetStartColor(Color(1, 0, 0));
    child.simulationSpace = ParticleSpace::World;
    // Play reaches the child as well and fires its burst at 0 before any step, which is why two
    // particles are there at once.
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    ASSERT_EQ(child.ParticleCount(), 2);
    EXPECT_EQ(child.Particles()[0].color, Color(1, 0, 0));
    app.StepFrames(10);
    // The particles start at rest; 0.2 s at a gravity of 9.81 would give about -1.96, so the bound
    // leaves some room.
    EXPECT_LT(child.Particles()[0].velocity.y, -1.5f);
    // With false the stop concerns the parent alone; without an argument it takes the children
    // along.
    parent.Stop(false);
    EXPECT_TRUE(child.IsPlaying());
    parent.Stop();
    EXPECT_FALSE(child.IsPlaying());

    auto& auto_ = Make(true);
    EXPECT_TRUE(auto_.IsPlaying());
}

TEST_F(ParticleTest, RateOverDistanceFollowsTheEmitter) {
    auto& ps = Make();
    ps.rateOverDistance = 10;
    ps.startLifetime = 10;
    ps.simulationSpace = ParticleSpace::World;
    ps.Play();
    // One step at rest comes first, so that the distance covered is that of the ten moves: 10 *
    // 0.1 = 1 unit, at 10 particles a unit. The lifetime of 10 s keeps them all alive for the
    // count.
    app.Step();
    for (int i = 0; i < 10; ++i) {
        ps.GetTransform().Translate({0, 0, 0.1f}, Space::World);
        app.Step();
    }
    EXPECT_NEAR(ps.ParticleCount(), 10, 1);
    ps.maxParticles = 3;
    ps.Clear();
    // maxParticles also limits particles asked for directly: 3 of the 10 come out.
    ps.Emit(10);
    EXPECT_EQ(ps.ParticleCount(), 3);
}

TEST_F(HeadlessRenderTest, TrailAddsPointsWhileEmittingAndForgetsOldOnes) {
    auto& go = scene.CreateGameObject("Trail");
    auto& trail = go.AddComponent<TrailRenderer>();
    trail.time = 0.1f;
    trail.minVertexDistance = 0.05f;
    // Each move of 0.1 is longer than minVertexDistance and adds a point. Four steps take 0.08 s,
    // less than the trail's 0.1 s, so none has expired yet.
    for (int i = 0; i < 4; ++i) {
        go.GetTransform().Translate({0.1f, 0, 0}, Space::World);
        app.Step();
    }
    EXPECT_EQ(trail.PositionCount(), 4);
    app.Step();  // not moved: no new point
    // At most 4 and not exactly 4: this step reaches 0.1 s, where the oldest point may already go.
    EXPECT_LE(trail.PositionCount(), 4);
    trail.SetEmitting(false);
    // The jump would add a point if the trail were still emitting. The ten steps after it, 0.2 s,
    // outlast the points already there.
    go.GetTransform().Translate({1, 0, 0}, Space::World);
    app.StepFrames(10);
    EXPECT_EQ(trail.PositionCount(), 0);
    trail.SetEmitting(true);
    app.Step();
    // Switched on again, the trail starts with a point where the object stands, without waiting
    // for a move.
    EXPECT_EQ(trail.PositionCount(), 1);
    trail.Clear();
    EXPECT_EQ(trail.PositionCount(), 0);
}

class CameraTest : public HeadlessRenderTest {
protected:
    Camera& MakeCamera(const char* tag) {
        auto& go = scene.CreateGameObject("Cam");
        go.SetTag(tag);
        return go.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, MainIsTaggedOrFirstAndProjectsLeftHanded) {
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& first = MakeCamera("Untagged");
    EXPECT_EQ(Camera::Main(), &first);
    auto& tagged = MakeCamera("MainCamera");
    EXPECT_EQ(Camera::Main(), &tagged);
    // Straight ahead is the centre; +x is to the right.
    Vector3 centre = tagged.WorldToScreenPoint({0, 0, 10});
    // The middle of the 720 x 1280 screen. z is the distance in front of the camera, in world
    // units, and y grows upwards.
    EXPECT_NEAR(centre.x, 360, 1e-2);
    EXPECT_NEAR(centre.y, 640, 1e-2);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    EXPECT_GT(tagged.WorldToScreenPoint({1, 1, 10}).x, 360);
    EXPECT_GT(tagged.WorldToScreenPoint({1, 1, 10}).y, 640);
    Vector3 back = tagged.ScreenToWorldPoint({100, 200, 7});
    Vector3 again = tagged.WorldToScreenPoint(back);
    EXPECT_NEAR(again.x, 100, 1e-2);
    EXPECT_NEAR(again.y, 200, 1e-2);
    EXPECT_NEAR(again.z, 7, 1e-3);
    tagged.SetEnabled(false);
    // A disabled camera is passed over even with the tag, so the untagged one serves again.
    EXPECT_EQ(Camera::Main(), &first);
}

TEST_F(CameraTest, VirtualCameraFollowsLooksDampsAndStaysWhenCleared) {
    auto& main = MakeCamera("MainCamera");
    auto& target = scene.CreateGameObject("Target");
    auto& vcamObject = scene.CreateGameObject("VCam");
    auto& vcam = vcamObject.AddComponent<VirtualCamera>();
    vcam.SetFollow(&target.GetTransform());
    vcam.SetLookAt(&target.GetTransform());
    vcam.SetFollowOffset({0, 3, -6});
    vcam.damping = Vector3(0.5f);
    app.Step();  // first update snaps
    EXPECT_NEAR(glm::length(main.GetTransform().GetPosition() - Vector3(0, 3, -6)), 0, 1e-4);
    EXPECT_GT(glm::dot(main.GetTransform().Forward(), Vec::Normalized(Vector3(0, -3, 6))), 0.9999f);

    // With the offset of -6 in z the camera is now bound for z = 10 - 6 = 4.
    target.GetTransform().SetPosition({0, 0, 10});
    app.Step();
    float z = main.GetTransform().GetPosition().z;
    EXPECT_GT(z, -6);
    EXPECT_LT(z, 4);     // damped: not there yet
    app.StepFrames(50);  // 1 s, twice the damping time
    EXPECT_NEAR(main.GetTransform().GetPosition().z, 4, 0.01);

    // The offset turns with the target's yaw.
    target.GetTransform().SetEulerAngles({0, 90, 0});
    // Drops the damping for one update, so the turned offset can be checked after a single step. A
    // yaw of 90 degrees turns forward from +z to +x, and the 6 units behind the target become x =
    // -6.
    vcam.SnapNextUpdate();
    app.Step();
    EXPECT_NEAR(main.GetTransform().GetPosition().x, -6, 1e-3);

    vcam.SetFollow(nullptr);
    vcam.SetLookAt(nullptr);
    Vector3 held = main.GetTransform().GetPosition();
    target.GetTransform().SetPosition({50, 0, 50});
    app.StepFrames(5);
    // Compared exactly: with neither target set, the camera must not be moved at all.
    EXPECT_EQ(main.GetTransform().GetPosition(), held);

    // A higher-priority camera takes over; disabling it hands back.
    auto& other = scene.CreateGameObject("VCam2").AddComponent<VirtualCamera>();
    other.priority = 20;
    // Asked without a step in between, so the choice must follow priority and enabled state
    // directly.
    EXPECT_EQ(VirtualCamera::Live(), &other);
    other.SetEnabled(false);
    EXPECT_EQ(VirtualCamera::Live(), &vcam);
}

TEST(FontTest, LaysOutMeasuresAndFallsBack) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(Textures::Exists(font->Atlas()));
    float w = font->MeasureWidth("Hello", 20);
    EXPECT_GT(w, 30);
    EXPECT_LT(w, 80);
    EXPECT_NEAR(font->MeasureWidth("Hello", 40), 2 * w, 0.5);
    std::vector<GlyphQuad> quads;
    float end = font->LayoutLine("A B", 20, {10, 0}, quads);
    EXPECT_EQ(quads.size(), 2u);  // the space has no quad
    // LayoutLine returns the x position where the line ends, not its width, so the starting 10 is
    // taken off.
    EXPECT_NEAR(end - 10, font->MeasureWidth("A B", 20), 1e-3);
    EXPECT_GT(quads[1].min.x, quads[0].max.x);
    EXPECT_GT(quads[0].max.y, 10);                // a capital rises above the baseline
    EXPECT_NE(font->FindGlyph(0x00E9), nullptr);  // é
    EXPECT_NE(font->FindGlyph(0x0416), nullptr);  // Ж
    EXPECT_EQ(font->FindGlyph(0x4E2D), nullptr);  // not baked
    EXPECT_EQ(font->GlyphOrFallback(0x4E2D).codepoint, static_cast<uint32_t>('?'));
    size_t i = 0;
    // The first two bytes of a three-byte character: a sequence that is cut short gives the
    // replacement character U+FFFD. With the third byte below it is U+20AC, and the index moves on
    // by 3.
    std::string bad = "\xE2\x82";
    EXPECT_EQ(DecodeUtf8(bad, i), 0xFFFDu);
    i = 0;
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC", i), 0x20ACu);
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
    // A font file is read once while it is held: the UI's face and a label's are one.
    EXPECT_EQ(Font::Load(Font::DefaultFontPath()), font);
    // The flag picks another font file, so this is not the shared font.
    EXPECT_NE(Font::Load(Font::DefaultFontPath(true)), font);
}

// A font file is mapped, not read; a file that is empty (not mappable) or not a font gives no
// font, and a font read from the same bytes in memory measures the same.
TEST(FontTest, FilesThatAreNotFontsGiveNoFont) {
    const auto dir = testing_support::TestOutputDir();
    const std::string empty = (dir / "empty.ttf").string(), junk = (dir / "junk.ttf").string();
    std::ofstream(empty, std::ios::binary | std::ios::trunc).flush();
    std::ofstream(junk, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    EXPECT_EQ(Font::Load(empty), nullptr);
    EXPECT_EQ(Font::Load(junk), nullptr);

    std::ifstream in(Font::DefaultFontPath(), std::ios::binary);
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto inMemory = Font::LoadFromMemory(std::move(bytes));
    ASSERT_NE(inMemory, nullptr);
    EXPECT_EQ(inMemory->MeasureWidth("Crayon 123", 20), Font::Default()->MeasureWidth("Crayon 123", 20));
}

// Rows given bottom first are stored top first, on creation and on update, for both formats.
TEST(TexturesTest, BottomFirstRowsAreTurnedOver) {
    const uint8_t alpha[] = {1, 2, 3, 4, 5, 6};  // three rows of two, the bottom one first
    TextureId a = Textures::CreateFromBottomRows(2, 3, TextureFormat::Alpha8, alpha);
    EXPECT_EQ(Textures::Get(a)->pixels, (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
    const uint8_t later[] = {7, 8, 9, 10, 11, 12};
    const uint32_t version = Textures::Get(a)->version;
    ASSERT_TRUE(Textures::UpdateFromBottomRows(a, later));
    EXPECT_EQ(Textures::Get(a)->pixels, (std::vector<uint8_t>{11, 12, 9, 10, 7, 8}));
    // The version goes up with each change of the pixels, so someone holding a copy can tell that
    // it is out of date.
    EXPECT_GT(Textures::Get(a)->version, version);
    std::vector<uint8_t> rgba(4 * 1 * 2);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i);
    TextureId c = Textures::CreateFromBottomRows(1, 2, TextureFormat::Rgba8, rgba.data());
    // Rows change places as whole four-byte pixels; the order of the bytes inside a pixel stays.
    EXPECT_EQ(Textures::Get(c)->pixels, (std::vector<uint8_t>{4, 5, 6, 7, 0, 1, 2, 3}));
    // An id that names no texture is answered with false.
    EXPECT_FALSE(Textures::UpdateFromBottomRows(TextureId{}, later));
    Textures::Destroy(a);
    Textures::Destroy(c);
}

}  // namespace
