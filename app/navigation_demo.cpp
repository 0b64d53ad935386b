#include "app/navigation_demo.h"

#include "src/navigation/models/common_content_types.h"
#include "src/navigation/panel_manager.h"
#include "src/screens/templates/common_views.h"

namespace crayon {

void AddNavigationDemo(engine::Scene& scene) {
    NavigationScene nav = BuildNavigationScene(scene, true);
    nav.panels->Open(CommonContentTypes::MainMenuPanel);
}

}  // namespace crayon
