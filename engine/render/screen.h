#pragma once

#include "engine/core/mathf.h"

namespace engine {

// The screen the game draws to. Width and Height are the drawing resolution: the window size
// until SetResolution picks a smaller one (quality levels), after which the scene and the UI
// are drawn at that size and scaled up to the window. Pointer positions are reported in these
// same pixels (see WindowToScreen). Headless, the values are the configured size.
class Screen {
public:
    static int Width() { return s.width; }
    static int Height() { return s.height; }
    // Dots per inch of the display; a phone-like default when the platform does not say.
    static float Dpi() { return s.dpi; }
    // Drawing resolution; clamped to at least 1x1. `fullScreen` is kept for the caller's sake.
    static void SetResolution(int width, int height, bool fullScreen = true);
    static bool FullScreen() { return s.fullScreen; }

    // The window's own size in pixels (the drawable size).
    static int WindowWidth() { return s.windowWidth; }
    static int WindowHeight() { return s.windowHeight; }
    // Drawing resolution over window size, per axis (1 unless SetResolution made it smaller).
    static Vector2 RenderScale();
    // A position in window pixels (origin bottom-left) to screen pixels.
    static Vector2 WindowToScreen(const Vector2& windowPixels);

    // Vertical sync: 0 off, 1 every refresh. Applied by the window at the next frame.
    static int VSyncCount() { return s.vSyncCount; }
    static void SetVSyncCount(int count) { s.vSyncCount = count < 0 ? 0 : count; }
    // Frame-rate cap; -1 is the platform default (60 frames per second here unless vsync paces).
    static int TargetFrameRate() { return s.targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s.targetFrameRate = fps <= 0 ? -1 : fps; }

    // Platform side: the window reports its size and density; resets everything else.
    static void Initialize(int windowWidth, int windowHeight, float dpi);
    static void OnWindowResized(int windowWidth, int windowHeight);

private:
    struct State {
        int width = 720, height = 1280;
        int windowWidth = 720, windowHeight = 1280;
        bool resolutionSet = false;
        bool fullScreen = true;
        float dpi = 326;
        int vSyncCount = 1;
        int targetFrameRate = -1;
    };
    static State s;
};

}  // namespace engine
