#include "engine/input/sdl_input.h"

#include <SDL2/SDL.h>

#include <array>

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace engine::SdlInput {

namespace {

constexpr int kMaxFingers = 10;
std::array<SDL_FingerID, kMaxFingers> g_fingers{};
std::array<bool, kMaxFingers> g_fingerUsed{};

int FingerSlot(SDL_FingerID id, bool create) {
    for (int i = 0; i < kMaxFingers; ++i)
        if (g_fingerUsed[i] && g_fingers[i] == id) return i;
    if (!create) return -1;
    for (int i = 0; i < kMaxFingers; ++i)
        if (!g_fingerUsed[i]) {
            g_fingerUsed[i] = true;
            g_fingers[i] = id;
            return i;
        }
    return -1;
}

// The one place where SDL's top-left window coordinates become the screen pixels from the
// bottom-left that input and the UI use. A position is taken as a fraction of the window and
// scaled to the UI's screen, which in window and offscreen mode follows the drawing resolution:
// the same as window points -> drawable pixels -> Screen::WindowToScreen, so a lowered render
// resolution or a high-density display maps right.
Vector2 WindowFractionToScreen(float fx, float fy) {
    UiSystem& ui = UiSystem::Instance();
    return {fx * static_cast<float>(ui.ScreenWidth()), (1.f - fy) * static_cast<float>(ui.ScreenHeight())};
}

// Mouse positions are whole window points (the pixel's top-left corner); the pixel's centre is
// what was pointed at.
Vector2 MouseToScreen(Uint32 windowId, int x, int y) {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) {
        UiSystem& ui = UiSystem::Instance();
        w = ui.ScreenWidth();
        h = ui.ScreenHeight();
    }
    return WindowFractionToScreen((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                                  (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
}

// Touch positions are already fractions of the window.
Vector2 TouchToScreen(float x, float y) { return WindowFractionToScreen(x, y); }

int MapKey(SDL_Keycode key) {
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return static_cast<int>(key);
    switch (key) {
        case SDLK_SPACE: return static_cast<int>(KeyCode::Space);
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return static_cast<int>(KeyCode::Escape);
        case SDLK_RETURN: return static_cast<int>(KeyCode::Return);
        case SDLK_BACKSPACE: return static_cast<int>(KeyCode::Backspace);
        case SDLK_TAB: return static_cast<int>(KeyCode::Tab);
        case SDLK_DELETE: return static_cast<int>(KeyCode::Delete);
        case SDLK_BACKQUOTE: return static_cast<int>(KeyCode::BackQuote);
        case SDLK_UP: return static_cast<int>(KeyCode::UpArrow);
        case SDLK_DOWN: return static_cast<int>(KeyCode::DownArrow);
        case SDLK_RIGHT: return static_cast<int>(KeyCode::RightArrow);
        case SDLK_LEFT: return static_cast<int>(KeyCode::LeftArrow);
        case SDLK_LSHIFT: return static_cast<int>(KeyCode::LeftShift);
        case SDLK_LCTRL: return static_cast<int>(KeyCode::LeftControl);
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<int>(KeyCode::F1) + static_cast<int>(key - SDLK_F1);
    return 0;
}

int MouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

void ShowCursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace

void Install() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Input::SetCursorHandler(&ShowCursor);
}

void Reset() { g_fingerUsed.fill(false); }

bool HandleEvent(const SDL_Event& e) {
    using Kind = RawInputEvent::Kind;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            Input::Push({Kind::MouseMove, 0, MouseToScreen(e.motion.windowID, e.motion.x, e.motion.y)});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            int button = MouseButton(e.button.button);
            if (button < 0) return true;
            Input::Push({e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp, button,
                         MouseToScreen(e.button.windowID, e.button.x, e.button.y)});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) return true;  // more fingers than we track, or a finger we never saw go down
            Kind kind = e.type == SDL_FINGERDOWN ? Kind::PointerDown
                        : e.type == SDL_FINGERUP ? Kind::PointerUp
                                                 : Kind::PointerMove;
            Input::Push({kind, slot, TouchToScreen(e.tfinger.x, e.tfinger.y)});
            if (e.type == SDL_FINGERUP) g_fingerUsed[slot] = false;
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            int key = MapKey(e.key.keysym.sym);
            if (key) Input::Push({e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp, key, Vector2(0)});
            return true;
        }
        default: return false;
    }
}

}  // namespace engine::SdlInput
