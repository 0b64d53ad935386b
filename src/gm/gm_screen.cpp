/*
 * Answers size queries and passes display requests on through optional hooks. Requests are stored
 * before their hook runs, so a hook that reads VSyncCount already sees the new value.
 */
#include "src/gm/gm_screen.h"

#include "engine/ui/ui_system.h"

namespace crayon {

int GmScreen::Width() {
    if (WidthHook) return WidthHook();
    // Zero or less counts as not set: after SetResolution(800, 600, false) this gives 800 when no
    // width hook is wired.
    return s_width > 0 ? s_width : engine::UiSystem::Instance().ScreenWidth();
}

int GmScreen::Height() {
    if (HeightHook) return HeightHook();
    return s_height > 0 ? s_height : engine::UiSystem::Instance().ScreenHeight();
}

void GmScreen::SetResolution(int width, int height, bool fullScreen) {
    s_width = width;
    s_height = height;
    if (SetResolutionHook) SetResolutionHook(width, height, fullScreen);
}

void GmScreen::SetVSyncCount(int count) {
    s_vSyncCount = count;
    if (SetVSyncCountHook) SetVSyncCountHook(count);
}

void GmScreen::ResetForTests() {
    SetResolutionHook = nullptr;
    SetVSyncCountHook = nullptr;
    WidthHook = nullptr;
    HeightHook = nullptr;
    s_width = s_height = 0;
    s_vSyncCount = 1;
}

}  // namespace crayon
