/*
 * Registers the component types, then loads the main scene, and formats a run's closing summary
 * from the engine clock and the shared player data.
 */
#include "app/main_scene.h"

#include <cstdio>

#include "engine/core/time.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/sound/game_feedback.h"
#include "src/game/screens/register_game_components.h"
#include "src/kit/views/navigation_scene.h"
#include "src/kit/views/register_kit_components.h"
#include "src/kit/views/tal_button.h"

namespace crayon {

// The click handler's token is a function static, so it is added on the first call only and
// loading again does not double the sound.
bool LoadMainScene(engine::Scene& scene, std::string_view path) {
    RegisterKitComponents();
    RegisterGameComponents();
    // Every button of the kit clicks.
    static const engine::EventToken buttonSound =
        TalButton::AnyPressed.Add([] { GameFeedback::Play(GameSound::ButtonPress); });
    (void)buttonSound;
    NavigationScene loaded = LoadNavigationScene(scene, path);
    // A root without panels counts as a failure too.
    return loaded.root != nullptr && loaded.panels != nullptr;
}

std::string GameSummary(int frames) {
    // Longer text is cut at 255 characters.
    char line[256];
    PlayerData& data = PlayerData::Instance();
    std::snprintf(line, sizeof line, "game: %d frames, %.2f s unscaled, %.2f s game, player level %d, %d coins", frames,
                  engine::Time::RealtimeSinceStartup(), engine::Time::GameTime(), data.PlayerLevel(),
                  data.CurrencyAmount());
    return line;
}

}  // namespace crayon
