#pragma once

namespace crayon {

// The screen operations the client needs (resolution, vertical sync), behind hooks that the
// application wires to its display. Without a hook the request is only remembered, so the
// client's arithmetic still works headless.
struct GmScreen {
    using SetResolutionFn = void (*)(int width, int height, bool fullScreen);
    using SetVSyncCountFn = void (*)(int count);
    using SizeFn = int (*)();

    static inline SetResolutionFn SetResolutionHook = nullptr;
    static inline SetVSyncCountFn SetVSyncCountHook = nullptr;
    static inline SizeFn WidthHook = nullptr;
    static inline SizeFn HeightHook = nullptr;

    // The current size: the hook's, else the last size set here, else the UI system's screen.
    static int Width();
    static int Height();
    static void SetResolution(int width, int height, bool fullScreen);
    static void SetVSyncCount(int count);
    static int VSyncCount() { return s_vSyncCount; }

    // Tests: no hooks, nothing remembered.
    static void ResetForTests();

private:
    static inline int s_width = 0;
    static inline int s_height = 0;
    static inline int s_vSyncCount = 1;
};

}  // namespace crayon
