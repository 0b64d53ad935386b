/*
 * Builds a small scene in code that puts many of the engine's parts on view: meshes, materials,
 * particles, a trail, world text, a coroutine and a clickable canvas. The scene objects hang under
 * one "Demo" root, apart from the "Game" object that carries the save hook and the canvas, which
 * is made separately. After a run, DemoSummary finds the spinner again by its type and reports its
 * tick count and yaw, which show whether routines and updates ran.
 */
#include "app/demo_scene.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/routines/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/models/player_stats_save_hook.h"

namespace crayon {

namespace {

// Shows two ways of doing work over time on one object: Update turns it a little every frame,
// while a coroutine started in Start counts waits of one second.
class DemoSpinner : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "DemoSpinner"; }
    void Start() override { StartCoroutine(Tick()); }
    // Scaling by the frame time gives 90 degrees per second at any frame rate: a frame of 0.02 s
    // turns it by 1.8 degrees.
    void Update() override { GetTransform().Rotate({0, 90.f * engine::Time::DeltaTime(), 0}); }
    int ticks = 0;

private:
    // The loop has no exit of its own. The co_await hands control back to the engine on every
    // pass; without it the first call would never return.
    engine::Routine Tick() {
        for (;;) {
            co_await engine::WaitForSeconds(1.f);
            ++ticks;
        }
    }
};

// How often the demo's button was clicked.
class DemoClickCounter : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "DemoClickCounter"; }
    int clicks = 0;
};

// A rounded panel near the bottom of the screen (below the 3D scene) with a title and a button that logs its clicks.
void BuildDemoCanvas(engine::Scene& scene) {
    using namespace engine;
    Canvas& canvas = UiBuilder::CreateCanvas(scene, "Demo Canvas");
    const Vector2 bottom(0.5f, 0);
    Image& panel = UiBuilder::CreateElement(scene, "Panel", canvas.GetTransform(), {0, 330}, {860, 360}, bottom)
                       .AddComponent<Image>();
    panel.SetSprite(Sprite::FromShape(SpriteShape::RoundedRect));
    panel.SetType(ImageType::Sliced);
    panel.SetColor(Color(0.1f, 0.12f, 0.2f, 0.82f));

    Text& title =
        UiBuilder::CreateElement(scene, "Title", panel.GetTransform(), {0, 90}, {780, 110}).AddComponent<Text>();
    title.SetText("<b>Crayon</b> Runner");
    title.SetFontSize(80);
    title.SetAlignment(TextAlignment::MiddleCenter);
    title.SetRaycastTarget(false);

    GameObject& buttonObject =
        UiBuilder::CreateElement(scene, "Play Button", panel.GetTransform(), {0, -70}, {420, 130});
    Image& face = buttonObject.AddComponent<Image>();
    face.SetSprite(Sprite::FromShape(SpriteShape::RoundedRect));
    face.SetType(ImageType::Sliced);
    face.SetColor(Color(0.98f, 0.55f, 0.15f));
    Button& button = buttonObject.AddComponent<Button>();
    // The listener keeps a raw pointer into the counter component. Counter and button sit on the
    // same object, so the counter has to stay there for as long as the button can be clicked.
    int* clicks = &buttonObject.AddComponent<DemoClickCounter>().clicks;
    button.AddClickListener([clicks] {
        // The count goes up before it is logged, so the first click prints 1.
        ++*clicks;
        Debug::Log("[Demo] play button clicked (" + std::to_string(*clicks) + ")");
    });
    Text& label =
        UiBuilder::CreateElement(scene, "Label", buttonObject.GetTransform(), {0, 0}, {400, 120}).AddComponent<Text>();
    label.SetText("Play");
    label.SetFontSize(64);
    label.SetBold(true);
    label.SetAlignment(TextAlignment::MiddleCenter);
    // The label covers most of the button, 400x120 over 420x130, and is kept out of hit tests so
    // that the pointer meets the button's face beneath it.
    label.SetRaycastTarget(false);
}

}  // namespace

void BuildDemoScene(engine::Scene& scene) {
    // The saved player record is loaded at start, as the game controller does, and written at
    // pause and quit.
    auto& game = scene.CreateGameObject("Game");
    game.AddComponent<PlayerStatsSaveHook>();
    PlayerStats::Initialize(PlayerData::Instance().Stats);

    using namespace engine;
    RenderSettings::SetSkybox(Material::Sky(Color(0.38f, 0.62f, 0.96f), Color(0.95f, 0.85f, 0.75f)));
    auto& root = scene.CreateGameObject("Demo");

    auto& camera = scene.CreateGameObject("Main Camera", &root.GetTransform());
    camera.SetTag("MainCamera");
    camera.GetTransform().SetPosition({0, 6, -9});
    // From a height of 6, a downward tilt of 28 degrees meets the ground about 11.3 units ahead (6
    // / tan 28), near z = 2.3, which keeps the spinner at z = 2 close to the middle of the
    // picture.
    camera.GetTransform().SetEulerAngles({28, 0, 0});
    camera.AddComponent<Camera>();
    auto& light = scene.CreateGameObject("Light", &root.GetTransform());
    light.GetTransform().SetEulerAngles({50, -30, 0});
    light.AddComponent<Light>();

    auto& spinner = scene.CreateGameObject("Spinner", &root.GetTransform());
    spinner.GetTransform().SetPosition({0, 1, 2});
    spinner.AddComponent<DemoSpinner>();
    // This one mesh is used for the spinner and for the three boxes further down; the materials
    // are what differ.
    auto box = Mesh::Box();
    auto red = Material::Create(MaterialShader::Lit, Color(0.9f, 0.25f, 0.2f), "Red");
    spinner.AddComponent<MeshRenderer>(box, red);

    auto& ground = scene.CreateGameObject("Ground", &root.GetTransform());
    ground.AddComponent<MeshRenderer>(Mesh::Plane(12, 30),
                                      Material::Create(MaterialShader::Lit, Color(0.55f, 0.75f, 0.45f), "Grass"));

    const Color boxColors[] = {{0.25f, 0.5f, 0.95f}, {0.98f, 0.8f, 0.2f}, {0.6f, 0.3f, 0.85f}};
    // Places the boxes at x = -3, 0 and 3 with yaws of 0, 20 and 40 degrees. The bound must match
    // the number of entries in boxColors.
    for (int i = 0; i < 3; ++i) {
        auto& b = scene.CreateGameObject("Box", &root.GetTransform());
        b.GetTransform().SetPosition({-3.f + 3.f * i, 0.5f, 6});
        b.GetTransform().SetEulerAngles({0, 20.f * i, 0});
        b.AddComponent<MeshRenderer>(box, Material::Create(MaterialShader::Lit, boxColors[i]));
    }
    auto& pillar = scene.CreateGameObject("Crayon", &root.GetTransform());
    // The y of 1.25 is half of the cylinder's 2.5, which rests it on the ground.
    pillar.GetTransform().SetPosition({2.5f, 1.25f, 1});
    pillar.AddComponent<MeshRenderer>(Mesh::Cylinder(0.4f, 2.5f),
                                      Material::Create(MaterialShader::Rainbow, Color::White(), "Rainbow"));

    auto& sparks = scene.CreateGameObject("Sparks", &spinner.GetTransform());
    auto& ps = sparks.AddComponent<ParticleSystem>();
    ps.shape = ParticleEmitShape::Sphere;
    ps.startSpeed = {1, 2.5f};
    ps.startLifetime = {0.6f, 1.2f};
    ps.startSize = {0.1f, 0.25f};
    ps.startColor = Color(1, 0.9f, 0.3f);
    ps.startColor2 = Color(1, 0.4f, 0.8f);
    ps.randomBetweenColors = true;
    ps.gravityModifier = 0.3f;
    // The emitter is a child of the spinner. In world space, sparks already released go their own
    // way and do not turn with it.
    ps.simulationSpace = ParticleSpace::World;
    // At 30 a second and lifetimes from 0.6 to 1.2 s, about 27 sparks are alive at a time (30 x
    // 0.9).
    ps.rateOverTime = 30;
    ps.endAlpha = 0;

    auto& tip = scene.CreateGameObject("TrailTip", &spinner.GetTransform());
    // The offset of 1.2 from the spinner's axis is what makes the tip move: the rotation carries
    // it round a circle, and on the axis it would draw no trail.
    tip.GetTransform().SetLocalPosition({1.2f, -0.4f, 0});
    auto& trail = tip.AddComponent<TrailRenderer>();
    trail.startColor = Color(1, 1, 1, 0.9f);
    // In 0.8 s the spinner turns 72 degrees, so the trail covers about a fifth of the circle.
    trail.time = 0.8f;
    trail.startWidth = 0.25f;

    auto& label = scene.CreateGameObject("Label", &root.GetTransform());
    label.GetTransform().SetPosition({0, 3.2f, 6});
    auto& text = label.AddComponent<TextLabel>();
    text.SetText("Crayon");
    text.fontSize = 1.2f;

    BuildDemoCanvas(scene);
}

// Without a spinner in the scene the ticks and the yaw are reported as 0. `frames` comes from the
// caller and is printed as given.
std::string DemoSummary(engine::Scene& scene, int frames) {
    auto* spinner = scene.FindObjectOfType<DemoSpinner>();
    char line[256];
    // snprintf cuts the text to fit the buffer and ends it with a null, so the returned line has
    // at most 255 characters.
    std::snprintf(line, sizeof line,
                  "demo: %d frames, %.2f s real, %.2f s game, %zu objects, %d routine ticks, yaw %.1f", frames,
                  engine::Time::RealtimeSinceStartup(), engine::Time::GameTime(), scene.ObjectCount(),
                  spinner ? spinner->ticks : 0, spinner ? spinner->GetTransform().GetEulerAngles().y : 0.f);
    return line;
}

}  // namespace crayon
