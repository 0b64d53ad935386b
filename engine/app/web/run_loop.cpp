// The frame loop in the browser: the page's animation frame calls the application's one frame
// step, at the display's rate, with no sleeping or spinning of ours. The page's visibility
// stands in for the application going to the background and coming back.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/player_prefs.h"

namespace engine {

namespace {
constexpr double kStepEpsilon = 1e-6;

// clang-format off
// Writes the data folder back to the browser's IndexedDB. The page runs one write at a time and
// runs another when more was committed meanwhile.
EM_JS(void, crayon_persist_data, (), {
    if (Module.crayonPersistData) Module.crayonPersistData();
});
// clang-format on

bool g_hidden = false;

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    auto* app = static_cast<Application*>(user);
    const bool hidden = event->hidden != 0;
    if (hidden == g_hidden) return EM_FALSE;
    g_hidden = hidden;
    Debug::Log(hidden ? "[Application] page hidden: pausing" : "[Application] page shown: resuming");
    // A hidden page gets no frames, so the notice and the save happen here, not in a frame.
    app->SendPause(hidden);
    if (hidden) {
        PlayerPrefs::Save();
        crayon_persist_data();
    }
    return EM_FALSE;
}

void Frame(void* user) {
    auto* app = static_cast<Application*>(user);
    app->Step();
    const double seconds = app->Config().seconds;
    if (app->QuitRequested() || (seconds > 0 && Time::RealtimeSinceStartup() >= seconds - kStepEpsilon)) {
        emscripten_cancel_main_loop();
        app->Shutdown();
        PlayerPrefs::Save();
        crayon_persist_data();
        Debug::Log("[Application] stopped");
    }
}
}  // namespace

int Application::Run() {
    if (!_renderer) {
        Shutdown();
        return 1;
    }
    // Every stored change goes back to IndexedDB; and what was stored before the loop began.
    PlayerPrefs::SetStoredHook([] { crayon_persist_data(); });
    crayon_persist_data();
    emscripten_set_visibilitychange_callback(this, EM_FALSE, &OnVisibilityChange);
    // Never returns: the browser calls Frame from here on, and what main holds stays alive.
    emscripten_set_main_loop_arg(&Frame, this, 0, 1);
    return 0;
}

}  // namespace engine
