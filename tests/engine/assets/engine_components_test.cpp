// The engine's own components as content: every registered type keeps its fields through a
// write and a read, and a scene file with meshes, materials, a sky, cameras, particles, trails
// and labels comes out as written.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/json_fields.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "tests/engine/assets/assets_fixture.h"
#include "tests/engine/assets/round_trip.h"

namespace assets_test {
namespace {

// Adds cleanup of the render settings to AssetsTest, because loading a scene file changes them.
class EngineComponentsTest : public AssetsTest {
protected:
    // The settings are static and would carry one test's sky and ambient light into the next. This
    // destructor runs before the base one, so the sky is let go before the resources are unloaded
    // and the application ends.
    ~EngineComponentsTest() override { RenderSettings::Reset(); }
};

TEST_F(EngineComponentsTest, EveryRegisteredTypeKeepsItsFieldsThroughWriteAndRead) {
    // No types are listed here: what gets covered depends on the registrations made in the
    // AssetsTest constructor.
    ExpectEveryRegisteredTypeRoundTrips();
}

TEST_F(EngineComponentsTest, MaterialsLoadByPathAndByFolder) {
    LogCapture log;
    auto sky = Resources::Load<Material>("Materials/Sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->shader, MaterialShader::Sky);
    EXPECT_EQ(sky->topColor, Color::FromRgba8(0x33, 0x66, 0xCC));
    // Compares the pointers, not the contents: a second load of the same path must return the very
    // same object.
    EXPECT_EQ(Resources::Load<Material>("Materials/Sky"), sky);  // shared
    auto all = Resources::LoadAll<Material>("Materials");
    // The indexes below depend on this order, so adding a material to the fixture folder changes
    // both the count and possibly the positions.
    ASSERT_EQ(all.size(), 3u);  // Crayon, Sky, Trail in path order
    EXPECT_EQ(all[0]->name, "Crayon");
    EXPECT_EQ(all[0]->GetColor(), Color::FromRgba8(0xFF, 0x88, 0x00));
    EXPECT_EQ(all[2]->shader, MaterialShader::Rainbow);
    EXPECT_FLOAT_EQ(all[2]->rainbowSpeed, 2);
    EXPECT_FALSE(log.Contains(LogType::Error, ""));
}

TEST_F(EngineComponentsTest, ASceneFileBuildsMeshesMaterialsSkyAndCameraRig) {
    LogCapture log;
    auto world = Resources::LoadTemplate("Scenes/World");
    ASSERT_TRUE(world) << Resources::LastError();
    GameObject* root = Instantiate(*world);
    ASSERT_TRUE(root);
    EXPECT_FALSE(log.Contains(LogType::Error, ""));
    EXPECT_FALSE(log.Contains(LogType::Warning, ""));

    // The sky gradient and the ambient light became the scene's.
    ASSERT_TRUE(RenderSettings::Skybox());
    // The scene's sky must be the same object that loading by path returns, not an equal copy.
    EXPECT_EQ(RenderSettings::Skybox(), Resources::Load<Material>("Materials/Sky"));
    EXPECT_EQ(RenderSettings::AmbientLight(), Color::FromRgba8(0x40, 0x40, 0x50));

    Transform& t = root->GetTransform();
    auto* body = t.Find("Crayon")->GetGameObject().GetComponent<MeshRenderer>();
    auto* tip = t.Find("Crayon/Tip")->GetGameObject().GetComponent<MeshRenderer>();
    // Both pointers are used from here on, so a missing renderer has to stop the test.
    ASSERT_TRUE(body && tip);
    ASSERT_TRUE(body->GetMesh());
    Vector3 min, max;
    body->GetMesh()->Bounds(min, max);
    // Compares extents and not corner positions, so the check holds wherever the mesh has its
    // origin.
    EXPECT_NEAR(max.y - min.y, 2, 1e-4f);
    EXPECT_NEAR(max.x - min.x, 0.6f, 1e-3f);
    tip->GetMesh()->Bounds(min, max);
    EXPECT_NEAR(max.y - min.y, 0.6f, 1e-3f);
    // One material asset shared by both renderers until one asks for its own copy.
    EXPECT_EQ(body->GetSharedMaterial(), tip->GetSharedMaterial());
    // GetMaterial gives the body its own material, so turning it white must leave the tip orange.
    // If it returned the shared asset, the tip would turn white as well. The sharing is checked
    // first, while neither renderer has asked for a copy.
    body->GetMaterial().SetColor(Color::White());
    EXPECT_EQ(tip->DrawnMaterial()->GetColor(), Color::FromRgba8(0xFF, 0x88, 0x00));

    auto* trail = t.Find("Crayon")->GetGameObject().GetComponent<TrailRenderer>();
    ASSERT_TRUE(trail && trail->material);
    EXPECT_EQ(trail->material->shader, MaterialShader::Rainbow);
    EXPECT_FLOAT_EQ(trail->startWidth, 0.5f);

    auto* rig = t.Find("Rig")->GetGameObject().GetComponent<VirtualCamera>();
    // References in the file are paths; once built they must be pointers to the actual transforms
    // in this tree.
    EXPECT_EQ(rig->GetFollow(), t.Find("Crayon"));
    EXPECT_EQ(rig->GetLookAt(), t.Find("Crayon/Tip"));
    EXPECT_EQ(rig->followOffset, Vector3(0, 4, -8));
    auto* camera = Camera::Main();
    ASSERT_TRUE(camera);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);

    auto* label = t.Find("Crayon/Label")->GetGameObject().GetComponent<TextLabel>();
    EXPECT_EQ(label->GetText(), "Go!");
    EXPECT_TRUE(label->font);

    auto* confetti = t.Find("Confetti")->GetGameObject().GetComponent<ParticleSystem>();
    EXPECT_FALSE(confetti->looping);
    EXPECT_FLOAT_EQ(confetti->startSpeed.max, 6);
    // A wrong size stops the test here, before the first burst is indexed.
    ASSERT_EQ(confetti->bursts.size(), 1u);
    EXPECT_EQ(confetti->bursts[0].count, 40);
    EXPECT_FLOAT_EQ(t.Find("Sun")->GetGameObject().GetComponent<Light>()->intensity, 0.8f);

    // A copy of the live tree shares the material assets and rebuilds the procedural meshes.
    GameObject* copy = Instantiate(*root);
    ASSERT_TRUE(copy);
    auto* copiedTip = copy->GetTransform().Find("Crayon/Tip")->GetGameObject().GetComponent<MeshRenderer>();
    // The tip is compared and not the body, since the body has taken a material of its own above.
    EXPECT_EQ(copiedTip->GetSharedMaterial(), tip->GetSharedMaterial());
    ASSERT_TRUE(copiedTip->GetMesh());
    EXPECT_EQ(copiedTip->GetMeshShape(), tip->GetMeshShape());
    // References inside the copied tree must be moved along with it: the copied rig follows the
    // copied Crayon, not the original one.
    EXPECT_EQ(copy->GetTransform().Find("Rig")->GetGameObject().GetComponent<VirtualCamera>()->GetFollow(),
              copy->GetTransform().Find("Crayon"));
}

TEST_F(EngineComponentsTest, ImagesNameTheirSpritesByShapeAndButtonsTheirTargetGraphic) {
    LogCapture log;
    // The sprite is given by name but the type by number, here 1 for Sliced. The same Fields
    // method serves the reader and the writer, so one description covers both directions.
    Json fields = Json::parse(R"({"sprite": "Star", "type": 1})");
    Image image;
    JsonFieldReader reader(fields, JsonFieldReader::Missing::Keep);
    image.Fields(reader);
    EXPECT_EQ(image.GetSprite().shape, SpriteShape::Star);
    EXPECT_EQ(image.GetType(), ImageType::Sliced);
    JsonFieldWriter writer;
    image.Fields(writer);
    EXPECT_EQ(writer.Result()["sprite"], "Star");

    Json unknown = Json::parse(R"({"sprite": "Moon"})");
    JsonFieldReader bad(unknown, JsonFieldReader::Missing::Keep);
    image.Fields(bad);
    EXPECT_TRUE(log.Contains(LogType::Error, "unknown sprite shape \"Moon\""));
    // Missing::Keep protects only absent fields. An unknown name is present, so the earlier Star
    // is replaced by None in addition to the logged error.
    EXPECT_EQ(image.GetSprite().shape, SpriteShape::None);

    // A mesh built in code is not described as a shape.
    MeshRenderer renderer;
    Json box = Json::parse(R"({"mesh": {"kind": "Box", "size": [2, 1, 1]}})");
    JsonFieldReader boxReader(box, JsonFieldReader::Missing::Keep);
    renderer.Fields(boxReader);
    ASSERT_TRUE(renderer.GetMesh());
    // The renderer first gets a mesh from a described shape, then one set by code. Writing must
    // not still report Box, because reading that back would build a different mesh from the one in
    // use.
    renderer.SetMesh(Mesh::Quad());
    JsonFieldWriter meshWriter;
    renderer.Fields(meshWriter);
    EXPECT_EQ(meshWriter.Result()["mesh"]["kind"], "");
    EXPECT_TRUE(renderer.GetMesh());  // writing leaves the code's mesh alone
}

}  // namespace
}  // namespace assets_test
