#include "src/kit/gm/gm_screen.h"

#include "engine/core/process_state.h"
#include "engine/render/screen.h"

namespace crayon {

int GmScreen::Width() { return WidthHook ? WidthHook() : engine::Screen::Width(); }

int GmScreen::Height() { return HeightHook ? HeightHook() : engine::Screen::Height(); }

void GmScreen::SetResolution(int width, int height, bool fullScreen) {
    if (SetResolutionHook) SetResolutionHook(width, height, fullScreen);
    else engine::Screen::SetResolution(width, height, fullScreen);
}

void GmScreen::SetVSyncCount(int count) {
    if (SetVSyncCountHook) SetVSyncCountHook(count);
    else engine::Screen::SetVSyncCount(count);
}

int GmScreen::VSyncCount() { return engine::Screen::VSyncCount(); }

void GmScreen::ResetForTests() {
    SetResolutionHook = nullptr;
    SetVSyncCountHook = nullptr;
    WidthHook = nullptr;
    HeightHook = nullptr;
}

ENGINE_PROCESS_STATE_RESET(GmScreen, engine::ProcessState::kDefault) { GmScreen::ResetForTests(); }

}  // namespace crayon
