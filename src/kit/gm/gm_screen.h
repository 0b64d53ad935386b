#pragma once

namespace crayon {

// The screen operations the client needs (resolution, vertical sync): the engine's screen,
// unless a test puts hooks in front of it to watch the requests.
struct GmScreen {
    using SetResolutionFn = void (*)(int width, int height, bool fullScreen);
    using SetVSyncCountFn = void (*)(int count);
    using SizeFn = int (*)();

    static inline SetResolutionFn SetResolutionHook = nullptr;
    static inline SetVSyncCountFn SetVSyncCountHook = nullptr;
    static inline SizeFn WidthHook = nullptr;
    static inline SizeFn HeightHook = nullptr;

    // The current drawing size.
    static int Width();
    static int Height();
    static void SetResolution(int width, int height, bool fullScreen);
    static void SetVSyncCount(int count);
    static int VSyncCount();

    // Tests: no hooks.
    static void ResetForTests();
};

}  // namespace crayon
