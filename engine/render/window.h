#pragma once

#include <string>

#include "engine/core/event.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

// The SDL window and its OpenGL ES 3.0 context: a real window, or with offscreen set, SDL's
// offscreen video driver (EGL on Mesa's software renderer, no display needed). The frame driver
// opens it, pumps its events once a frame and swaps it after drawing; kits that want raw SDL
// events (pointer sources) subscribe to EventReceived on PlatformWindow::Current().
class PlatformWindow {
public:
    PlatformWindow() = default;
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // The open window, or null (headless, or not opened yet).
    static PlatformWindow* Current();

    // False with Error() set when SDL cannot give a window or a GLES 3 context.
    bool Open(const std::string& title, int width, int height, bool offscreen);
    void Close();
    bool IsOpen() const { return _window != nullptr; }
    bool IsOffscreen() const { return _offscreen; }
    const std::string& Error() const { return _error; }

    // Polls every pending SDL event and raises EventReceived for each, in order.
    void PumpEvents();
    // Every SDL event of the window, raised from PumpEvents.
    Event<const SDL_Event&> EventReceived;

    void SwapBuffers();
    void ApplyVSync(int count);
    // Whether swaps wait for the display's refresh (vsync asked for and granted).
    bool VSyncActive() const { return _vSyncActive; }
    int DrawableWidth() const { return _drawableWidth; }
    int DrawableHeight() const { return _drawableHeight; }
    float Dpi() const { return _dpi; }
    SDL_Window* Handle() const { return _window; }
    void* GlContext() const { return _context; }

private:
    void RefreshDrawableSize();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _offscreen = false;
    bool _sdlStarted = false;
    std::string _error;
    int _drawableWidth = 0;
    int _drawableHeight = 0;
    float _dpi = 0;
    int _vSync = -1;
    bool _vSyncActive = false;
};

}  // namespace engine
