/*
 * Keeps the window size and the drawing resolution in one static state, each side at least 1 so
 * RenderScale never divides by zero. The resolution follows the window until SetResolution fixes
 * it, and Initialize lifts that again.
 */
#include "engine/render/screen.h"

#include <algorithm>

namespace engine {

Screen::State Screen::s;

void Screen::Initialize(int windowWidth, int windowHeight, float dpi) {
    s = State{};
    s.windowWidth = std::max(1, windowWidth);
    s.windowHeight = std::max(1, windowHeight);
    s.width = s.windowWidth;
    s.height = s.windowHeight;
    if (dpi > 0) s.dpi = dpi;
}

void Screen::OnWindowResized(int windowWidth, int windowHeight) {
    s.windowWidth = std::max(1, windowWidth);
    s.windowHeight = std::max(1, windowHeight);
    if (!s.resolutionSet) {
        s.width = s.windowWidth;
        s.height = s.windowHeight;
    }
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    s.fullScreen = fullScreen;
    s.resolutionSet = true;
}

// A 1280 by 720 window drawn at 640 by 360 gives {0.5, 0.5}, so window position (100, 50) becomes
// (50, 25).
Vector2 Screen::RenderScale() {
    return {static_cast<float>(s.width) / static_cast<float>(s.windowWidth),
            static_cast<float>(s.height) / static_cast<float>(s.windowHeight)};
}

Vector2 Screen::WindowToScreen(const Vector2& windowPixels) { return windowPixels * RenderScale(); }

}  // namespace engine
