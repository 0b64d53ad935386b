/*
 * Opens an SDL window with an OpenGL ES 3.0 context, feeds its events to the engine and swaps its
 * buffers. Open builds in stages (video subsystem, window, context) and publishes the window
 * through Current only once all of them have succeeded. Close undoes whatever stages were reached,
 * so it serves failed opens, reopening and destruction alike. PumpEvents keeps the drawable size
 * current and passes each event on to subscribers.
 */
#include "engine/render/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/graphics_libraries.h"
#include "engine/render/screen.h"

namespace engine {

namespace {
PlatformWindow* g_window = nullptr;

}

PlatformWindow* PlatformWindow::Current() { return g_window; }

PlatformWindow::~PlatformWindow() { Close(); }

bool PlatformWindow::Open(const std::string& title, int width, int height, bool offscreen) {
    Close();
    _offscreen = offscreen;
    _error.clear();
    // The video driver is chosen when SDL starts; the offscreen one renders through EGL alone.
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        _error = std::string("SDL could not start its video subsystem: ") + SDL_GetError();
        return false;
    }
    _sdlStarted = true;
    if (!offscreen) {
        // With no display SDL quietly falls back to its offscreen or dummy driver; a window that
        // nobody can see is a failure unless that driver was asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        // With SDL_VIDEODRIVER unset, a "dummy" driver makes Open fail; with SDL_VIDEODRIVER=dummy
        // the same driver is accepted.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        std::string name = driver ? driver : "";
        if ((name == "offscreen" || name == "dummy" || name.empty()) && !(asked && name == asked)) {
            _error = "no display is available (SDL found only its '" + name + "' video driver)";
            Close();
            return false;
        }
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!offscreen) flags |= SDL_WINDOW_RESIZABLE;
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        // The error text is taken before Close, whose SDL calls could replace it. Close leaves
        // _error alone, so the caller can still read it.
        _error = std::string("SDL could not open a window: ") + SDL_GetError();
        Close();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        _error = std::string("SDL could not create an OpenGL ES 3.0 context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(_window, _context);
    PinGraphicsLibraries();
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) _dpi = ddpi;
    RefreshDrawableSize();
    g_window = this;
    return true;
}

// Each stage is tested on its own, so this works after a partial Open and when called twice. The
// order is the reverse of Open: the context goes before its window, and the window before the
// subsystem.
void PlatformWindow::Close() {
    if (g_window == this) g_window = nullptr;
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    _context = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _sdlStarted = false;
    // -1 matches neither 0 nor a positive count, so the first ApplyVSync after reopening reaches
    // SDL and sets up the new context.
    _vSync = -1;
    _vSyncActive = false;
}

void PlatformWindow::PumpEvents() {
    if (!_window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)) {
            // The size is refreshed first, so Screen and the EventReceived subscribers both see
            // the new one.
            RefreshDrawableSize();
            Screen::OnWindowResized(_drawableWidth, _drawableHeight);
        }
        EventReceived(event);
    }
}

void PlatformWindow::SwapBuffers() {
    if (_window) SDL_GL_SwapWindow(_window);
}

void PlatformWindow::ApplyVSync(int count) {
    if (!_window || count == _vSync) return;
    // Stored before the outcome is known, so a refused request is not repeated on every call with
    // the same count.
    _vSync = count;
    // Counts above 1 are treated as 1: a count of 2 still asks for an interval of one refresh.
    bool ok = SDL_GL_SetSwapInterval(count > 0 ? 1 : 0) == 0;
    _vSyncActive = ok && count > 0 && !_offscreen;
    if (!ok && count > 0) Debug::LogDebug(std::string("[Window] vertical sync is not available: ") + SDL_GetError());
}

void PlatformWindow::RefreshDrawableSize() {
    SDL_GL_GetDrawableSize(_window, &_drawableWidth, &_drawableHeight);
    if (_drawableWidth <= 0 || _drawableHeight <= 0) SDL_GetWindowSize(_window, &_drawableWidth, &_drawableHeight);
}

}  // namespace engine
