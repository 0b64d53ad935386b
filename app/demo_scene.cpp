#include "app/demo_scene.h"

#include <cstdio>

#include "engine/core/time.h"
#include "engine/routines/routine.h"
#include "src/gameplay/models/player_data.h"
#include "src/gameplay/models/player_stats.h"
#include "src/gameplay/models/player_stats_save_hook.h"

namespace crayon {

namespace {

class DemoSpinner : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "DemoSpinner"; }
    void Start() override { StartCoroutine(Tick()); }
    void Update() override { GetTransform().Rotate({0, 90.f * engine::Time::DeltaTime(), 0}); }
    int ticks = 0;

private:
    engine::Routine Tick() {
        for (;;) {
            co_await engine::WaitForSeconds(1.f);
            ++ticks;
        }
    }
};

}  // namespace

void BuildDemoScene(engine::Scene& scene) {
    // The saved player record is loaded at start, as the game controller does, and written at
    // pause and quit.
    auto& game = scene.CreateGameObject("Game");
    game.AddComponent<PlayerStatsSaveHook>();
    PlayerStats::Initialize(PlayerData::Instance().Stats);

    auto& root = scene.CreateGameObject("Demo");
    auto& spinner = scene.CreateGameObject("Spinner", &root.GetTransform());
    spinner.AddComponent<DemoSpinner>();
    scene.CreateGameObject("Ground", &root.GetTransform());
}

std::string DemoSummary(engine::Scene& scene, int frames) {
    auto* spinner = scene.FindObjectOfType<DemoSpinner>();
    char line[256];
    std::snprintf(line, sizeof line, "demo: %d frames, %.2f s real, %.2f s game, %zu objects, %d routine ticks, yaw %.1f",
                  frames, engine::Time::RealtimeSinceStartup(), engine::Time::GameTime(), scene.ObjectCount(),
                  spinner ? spinner->ticks : 0, spinner ? spinner->GetTransform().GetEulerAngles().y : 0.f);
    return line;
}

}  // namespace crayon
