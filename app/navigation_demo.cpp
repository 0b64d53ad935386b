/*
 * Loads the navigation scene and opens its main menu panel, or logs an error and opens nothing.
 */
#include "app/navigation_demo.h"

#include "engine/core/log.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/views/navigation_scene.h"

namespace crayon {

void AddNavigationDemo(engine::Scene& scene) {
    NavigationScene nav = LoadNavigationScene(scene);
    // Only the panel manager is checked, because Open is called through it.
    if (!nav.panels) {
        engine::Debug::LogError("Navigation demo: the navigation scene did not load; no menu is shown");
        return;
    }
    nav.panels->Open(CommonContentTypes::MainMenuPanel);
}

}  // namespace crayon
