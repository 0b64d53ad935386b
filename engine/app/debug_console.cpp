/*
 * Keeps a registry of debug options and shows them in an ImGui panel over the game. Options live
 * in shared containers, and their values are read and written through callbacks, so the console
 * stores no copy of the game's state. Events pass through HandleEvent first, which decides whether
 * console or game gets each one and records pointer state; Draw later feeds that state to ImGui
 * and builds the panel. Attach must succeed before events or drawing have any effect, and Detach
 * must run while the window and its GL context still exist. The registry works without a window.
 */
#include "engine/app/debug_console.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstdio>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "engine/render/font.h"
#include "engine/render/window.h"

namespace engine {

namespace {

// A tap: every finger lifted this soon after the first went down.
constexpr double kTapSeconds = 0.6;
// A minimum: a tap with four fingers toggles the console as well.
constexpr int kTapFingers = 3;
// The console covers the top of the screen and leaves the bottom of the game in view.
constexpr float kMarginFraction = 0.02f;
constexpr float kHeightFraction = 0.62f;
// Text height against the screen height: readable on a phone held upright.
constexpr float kFontFraction = 1.f / 40.f;
// The pixel size of ImGui's built-in font, for which its default style is laid out. It serves as
// the smallest text height and as the base for scaling the style.
constexpr float kImGuiDefaultFont = 13.f;

// The packaged OpenGL3 backend is built for desktop GL as well: on a GL ES context a few of its
// state queries (polygon mode) are invalid enums that change nothing. Their errors are
// dropped here so that the renderer's own error checks (frame read-back) stay meaningful.
void RenderImGui(ImDrawData* data) {
    ImGui_ImplOpenGL3_RenderDrawData(data);
    // The bound keeps this loop finite even if the context goes on reporting an error at each
    // query.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
}

bool IsToggleKey(const SDL_Event& e) { return e.key.keysym.sym == SDLK_F1 || e.key.keysym.sym == SDLK_BACKQUOTE; }

// Six significant digits without trailing zeros: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
std::string FormatFloat(float v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

}  // namespace

// ---- options ----

bool DebugOption::IsReadOnly() const {
    // An option is read-only because its setter is missing, not because of a flag. A button has no
    // value, so its action is what counts.
    switch (kind) {
        case DebugOptionKind::ReadOnlyText: return true;
        case DebugOptionKind::Int: return !setInt;
        case DebugOptionKind::Float: return !setFloat;
        case DebugOptionKind::Bool: return !setBool;
        case DebugOptionKind::String: return !setText;
        case DebugOptionKind::Button: return !invoke;
    }
    return true;
}

// The value is fetched through the getter on each call. A missing getter gives an empty text, as a
// button does.
std::string DebugOption::ValueText() const {
    switch (kind) {
        case DebugOptionKind::ReadOnlyText:
        case DebugOptionKind::String: return getText ? getText() : std::string();
        case DebugOptionKind::Int: return getInt ? std::to_string(getInt()) : std::string();
        case DebugOptionKind::Float: return getFloat ? FormatFloat(getFloat()) : std::string();
        case DebugOptionKind::Bool: return getBool ? (getBool() ? "true" : "false") : std::string();
        case DebugOptionKind::Button: return {};
    }
    return {};
}

// Compares both names exactly and returns a pointer into the container's own storage, or null when
// nothing matches.
const DebugOption* DebugOptionContainer::Find(const std::string& category, const std::string& name) const {
    for (const DebugOption& o : _options)
        if (o.category == category && o.name == name) return &o;
    return nullptr;
}

// The uniqueness check is an assert and so exists only in debug builds. The panel also relies on
// it, since ImGui tells widgets apart by category and name. The returned reference is to the
// stored option, not to the argument.
DebugOption& DebugOptionContainer::Add(DebugOption option) {
    assert(!Find(option.category, option.name) && "A debug option's category and name must be unique in its container");
    _options.push_back(std::move(option));
    return _options.back();
}

DebugOption& DebugOptionContainer::AddText(std::string category, std::string name, std::function<std::string()> get,
                                           std::optional<int> sort) {
    DebugOption o{std::move(category), std::move(name), DebugOptionKind::ReadOnlyText, sort};
    o.getText = std::move(get);
    return Add(std::move(o));
}

// Passing an empty setter is how a value is shown without being editable; IsReadOnly then reports
// true. The float, bool and string forms work alike.
DebugOption& DebugOptionContainer::AddInt(std::string category, std::string name, std::function<int()> get,
                                          std::function<void(int)> set, std::optional<int> sort) {
    DebugOption o{std::move(category), std::move(name), DebugOptionKind::Int, sort};
    o.getInt = std::move(get);
    o.setInt = std::move(set);
    return Add(std::move(o));
}

DebugOption& DebugOptionContainer::AddFloat(std::string category, std::string name, std::function<float()> get,
                                            std::function<void(float)> set, std::optional<int> sort) {
    DebugOption o{std::move(category), std::move(name), DebugOptionKind::Float, sort};
    o.getFloat = std::move(get);
    o.setFloat = std::move(set);
    return Add(std::move(o));
}

DebugOption& DebugOptionContainer::AddBool(std::string category, std::string name, std::function<bool()> get,
                                           std::function<void(bool)> set, std::optional<int> sort) {
    DebugOption o{std::move(category), std::move(name), DebugOptionKind::Bool, sort};
    o.getBool = std::move(get);
    o.setBool = std::move(set);
    return Add(std::move(o));
}

DebugOption& DebugOptionContainer::AddString(std::string category, std::string name, std::function<std::string()> get,
                                             std::function<void(const std::string&)> set, std::optional<int> sort) {
    DebugOption o{std::move(category), std::move(name), DebugOptionKind::String, sort};
    o.getText = std::move(get);
    o.setText = std::move(set);
    return Add(std::move(o));
}

DebugOption& DebugOptionContainer::AddButton(std::string category, std::string name, std::function<void()> invoke,
                                             std::optional<int> sort) {
    DebugOption o{std::move(category), std::move(name), DebugOptionKind::Button, sort};
    o.invoke = std::move(invoke);
    return Add(std::move(o));
}

// ---- registry ----

DebugConsole& DebugConsole::Instance() {
    static DebugConsole console;
    return console;
}

// Shares ownership with the caller, so the options live at least as long as they are registered.
// Adding the same container twice has no effect, which keeps its options from showing up twice.
// The order of registration decides the order of categories and which container Find searches
// first.
void DebugConsole::AddContainer(std::shared_ptr<DebugOptionContainer> container) {
    assert(container && "DebugConsole::AddContainer needs a container");
    for (const auto& c : _containers)
        if (c == container) return;
    _containers.push_back(std::move(container));
}

// Matches by address and drops the console's share of the container; an unknown or null pointer
// removes nothing.
void DebugConsole::RemoveContainer(const DebugOptionContainer* container) {
    std::erase_if(_containers, [container](const auto& c) { return c.get() == container; });
}

void DebugConsole::ClearContainers() { _containers.clear(); }

// Merges options of the same category from different containers into one entry, with categories in
// the order they first appear. The result holds pointers to the registered options, so use it
// before containers or their options change.
std::vector<DebugCategory> DebugConsole::Categories() const {
    std::vector<DebugCategory> categories;
    for (const auto& container : _containers) {
        for (const DebugOption& option : container->Options()) {
            auto it = std::find_if(categories.begin(), categories.end(),
                                   [&](const DebugCategory& c) { return c.name == option.category; });
            if (it == categories.end()) {
                categories.push_back({option.category, {}});
                // push_back may have moved the vector's storage, which makes the old iterator
                // invalid, so it is taken anew from the end.
                it = categories.end() - 1;
            }
            it->options.push_back(&option);
        }
    }
    for (DebugCategory& category : categories) {
        // Options with a priority come first, lowest number first; those without keep their order
        // of registration, which is why the sort must be stable. Options A (none), B (5), C (1), D
        // (none) come out as C, B, A, D.
        std::stable_sort(category.options.begin(), category.options.end(),
                         [](const DebugOption* a, const DebugOption* b) {
                             if (a->sortPriority.has_value() != b->sortPriority.has_value())
                                 return a->sortPriority.has_value();
                             // With both priorities missing this gives false in either direction,
                             // so the two count as equal and the values are not read.
                             return a->sortPriority.has_value() && *a->sortPriority < *b->sortPriority;
                         });
    }
    return categories;
}

// The same category and name may occur in two containers; the one registered first wins.
const DebugOption* DebugConsole::Find(const std::string& category, const std::string& name) const {
    for (const auto& container : _containers)
        if (const DebugOption* o = container->Find(category, name)) return o;
    return nullptr;
}

// ---- host ----

bool DebugConsole::Attach(PlatformWindow& window) {
    // Attaching again first tears down the old ImGui context, so the backends are not set up
    // twice. When a backend fails to start, only what was already set up is undone, in reverse
    // order, and the console stays detached.
    if (_attached) Detach();
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written next to the game
    io.LogFilename = nullptr;
    // The game owns the system cursor (Input::SetCursorVisible).
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    if (!ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.GlContext())) {
        Debug::LogError("[DebugConsole] the SDL side of the console could not start");
        ImGui::DestroyContext();
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 300 es")) {
        Debug::LogError("[DebugConsole] the OpenGL ES 3 side of the console could not start");
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    _window = &window;
    _attached = true;
    // A height of zero differs from any height the font code computes, so the first Draw is forced
    // to build the fonts and style of the new context.
    _fontHeight = 0;
    _drewLastFrame = false;
    return true;
}

// Does nothing when not attached. The GL backend frees its objects here, so the context must still
// exist. Pointer and finger state is cleared, so a later Attach does not start in the middle of a
// gesture. _open is left alone: a console that was open is open again after the next Attach.
void DebugConsole::Detach() {
    if (!_attached) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    _attached = false;
    _window = nullptr;
    _rect = {};
    _drewLastFrame = false;
    _pointerCaptured = false;
    _capturedFinger = -1;
    _mouseHeld = _mousePressedThisFrame = false;
    _gameMouseHeld = false;
    _consoleFingers.clear();
    _fingersDown = _gestureMaxFingers = 0;
}

// Works out the panel's area from the window instead of using _rect, which is filled in only by
// Draw and so is not yet set for events that arrive right after opening. In a 720x1280 window the
// margin is 14.4 and the panel is 691.2 wide and 793.6 high. Draw uses the same formula, and the
// two must stay in step.
bool DebugConsole::TakesPointerAt(float x, float y) const {
    if (!_open || !_attached) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(_window->Handle(), &w, &h);
    float margin = kMarginFraction * static_cast<float>(std::min(w, h));
    Rect layout{margin, margin, static_cast<float>(w) - 2 * margin, static_cast<float>(h) * kHeightFraction};
    return layout.Contains(x, y);
}

// Returning true keeps the event from the game. While detached, the console passes on each event
// untouched.
bool DebugConsole::HandleEvent(const SDL_Event& e) {
    if (!_attached) return false;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Handled before the test for an open console, since the key must also open it.
            // Repeats are swallowed without toggling, or a held key would make the console
            // flicker, and the release is swallowed so that the game does not see half a key
            // press.
            if (IsToggleKey(e)) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) Toggle();
                return true;
            }
            if (!_open) return false;
            ImGui_ImplSDL2_ProcessEvent(&e);
            // ImGui receives each such key while the console is open, but the game loses it only
            // when ImGui wants the keyboard. That wish dates from the last drawn frame.
            return ImGui::GetIO().WantCaptureKeyboard;
        case SDL_TEXTINPUT:
            if (!_open) return false;
            ImGui_ImplSDL2_ProcessEvent(&e);
            return ImGui::GetIO().WantTextInput;
        // A pointer's whole gesture (press, moves, release) goes to whoever took its press: a
        // drag that began in the game stays in the game when it crosses the console.
        case SDL_MOUSEMOTION:
            // SDL can also report a touch as mouse events. The finger events below already cover
            // touches, so these copies are not used here.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            _mouseX = static_cast<float>(e.motion.x);
            _mouseY = static_cast<float>(e.motion.y);
            // A _capturedFinger below zero means the mouse holds the capture. Its drag stays with
            // the console even outside the panel.
            if (_pointerCaptured && _capturedFinger < 0) return true;
            return !_gameMouseHeld && TakesPointerAt(_mouseX, _mouseY);
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            _mouseX = static_cast<float>(e.button.x);
            _mouseY = static_cast<float>(e.button.y);
            // While the game holds the left button, another button pressed over the panel goes to
            // the game too, so a drag that began there is not split between the two.
            if (!TakesPointerAt(_mouseX, _mouseY) || (_gameMouseHeld && e.button.button != SDL_BUTTON_LEFT)) {
                if (e.button.button == SDL_BUTTON_LEFT) _gameMouseHeld = true;
                return false;
            }
            if (e.button.button == SDL_BUTTON_LEFT && !_pointerCaptured) {
                // The second flag outlives a release that comes before the next Draw, so a very
                // short click is still seen by ImGui.
                _mouseHeld = _mousePressedThisFrame = true;
                _pointerCaptured = true;
                _capturedFinger = -1;
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            // The release goes to whichever side took the press, wherever the pointer is now. A
            // release in the game clears only the game's hold and leaves the console's state
            // alone.
            if (e.button.button == SDL_BUTTON_LEFT && _gameMouseHeld) {
                _gameMouseHeld = false;
                return false;
            }
            if (e.button.button == SDL_BUTTON_LEFT && _pointerCaptured && _capturedFinger < 0) {
                _mouseHeld = false;
                _pointerCaptured = false;
                return true;
            }
            // Releases that belong to no left-button hold, such as those of the other buttons, go
            // by position alone.
            return TakesPointerAt(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        case SDL_MOUSEWHEEL:
            // The last known pointer position decides who scrolls. The event is passed to ImGui's
            // own handler because Draw does not supply wheel movement itself.
            if (!_open || !TakesPointerAt(_mouseX, _mouseY)) return false;
            ImGui_ImplSDL2_ProcessEvent(&e);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            SDL_GetWindowSize(_window->Handle(), &w, &h);
            // Finger positions arrive as fractions of the window, so 0.5 in a window 720 wide
            // becomes 360. This puts them in the same units as mouse positions and the panel's
            // area.
            float x = e.tfinger.x * static_cast<float>(w), y = e.tfinger.y * static_cast<float>(h);
            long long finger = static_cast<long long>(e.tfinger.fingerId);
            // Two kinds of ownership: _consoleFingers lists the fingers that were pressed on the
            // panel, and _capturedFinger is the one of them that moves the pointer.
            auto owned = std::find(_consoleFingers.begin(), _consoleFingers.end(), finger);
            bool onConsole = owned != _consoleFingers.end();
            bool mine = _pointerCaptured && _capturedFinger == finger;
            if (e.type == SDL_FINGERDOWN) {
                // The first finger down starts a new gesture: its time is noted and the highest
                // finger count starts over.
                if (_fingersDown == 0) {
                    _gestureStart = Time::RealtimeSinceStartup();
                    _gestureMaxFingers = 0;
                }
                // Counted before the position is tested, because the tap works anywhere on the
                // screen and also while the console is closed.
                ++_fingersDown;
                _gestureMaxFingers = std::max(_gestureMaxFingers, _fingersDown);
                if (!TakesPointerAt(x, y)) return false;
                if (!onConsole) _consoleFingers.push_back(finger);
                // Only the first finger on the panel drives the pointer. Further ones are kept
                // from the game but do not make the pointer jump.
                if (!_pointerCaptured) {
                    _pointerCaptured = true;
                    _capturedFinger = finger;
                    _mouseX = x;
                    _mouseY = y;
                    _mouseHeld = _mousePressedThisFrame = true;
                }
                return true;
            }
            if (e.type == SDL_FINGERMOTION) {
                if (mine) {
                    _mouseX = x;
                    _mouseY = y;
                }
                return onConsole;
            }
            // Clamped at zero, because a finger already down when the console was attached sends a
            // release without a counted press.
            _fingersDown = std::max(0, _fingersDown - 1);
            if (mine) {
                _mouseX = x;
                _mouseY = y;
                _mouseHeld = false;
                _pointerCaptured = false;
                _capturedFinger = -1;
            }
            // The iterator is still valid here: the list is changed after the search only in the
            // press branch, which has returned by now.
            if (onConsole) _consoleFingers.erase(owned);
            if (_fingersDown == 0) {
                // Judged when the last finger lifts, by the highest count reached. Three fingers
                // down at 0, 0.1 and 0.15 seconds and all up by 0.4 toggle the console; still
                // holding one at 0.7 does not.
                if (_gestureMaxFingers >= kTapFingers && Time::RealtimeSinceStartup() - _gestureStart <= kTapSeconds)
                    Toggle();
                _gestureMaxFingers = 0;
            }
            // Uses the ownership found before the erase, so the release goes where the press went,
            // even when this very event has just opened or closed the console.
            return onConsole;
        }
        default: return false;
    }
}

bool DebugConsole::IsEditing() const { return _attached && ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput; }

// Rebuilds fonts and style only when the wanted text height changes, since baking an atlas is
// costly. A window 1280 high gives 32; one 400 high would give 10 and is raised to 13. Must run
// before the frame begins, because the atlas cannot change during an ImGui frame.
void DebugConsole::RebuildFontIfNeeded() {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window->Handle(), &w, &h);
    float fontHeight = std::max(kImGuiDefaultFont, std::round(static_cast<float>(h) * kFontFraction));
    if (fontHeight == _fontHeight) return;
    _fontHeight = fontHeight;
    // Glyphs are baked at the drawable's density, so a high-density screen stays sharp.
    float density = h > 0 ? static_cast<float>(_window->DrawableHeight()) / static_cast<float>(h) : 1.f;
    // Guards the divisions below: a drawable with no height would otherwise give a density of
    // zero.
    if (density <= 0) density = 1;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    std::string path = Font::DefaultFontPath(false);
    ImFont* font = nullptr;
    // The file is checked first because ImGui treats a font file it cannot open as a programming
    // error. A missing file falls back to the built-in font at the same size.
    if (std::filesystem::exists(path)) font = io.Fonts->AddFontFromFileTTF(path.c_str(), fontHeight * density);
    if (!font) {
        ImFontConfig config;
        config.SizePixels = fontHeight * density;
        io.Fonts->AddFontDefault(&config);
    }
    // Undoes the larger baking size on screen. At density 2 a height of 32 is baked at 64 and
    // shown at half scale, so it has 32 units of height and the full detail.
    io.FontGlobalScale = 1.f / density;
    // The texture on the GPU still holds the old atlas, so it is replaced to match the new glyphs.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();

    ImGuiStyle& style = ImGui::GetStyle();
    // Back to the defaults before scaling, because ScaleAllSizes multiplies the present values and
    // repeated rebuilds would add up. A height of 32 scales by 32 / 13, about 2.46.
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(fontHeight / kImGuiDefaultFont);
    style.WindowRounding = 0;
    style.Colors[ImGuiCol_WindowBg].w = 0.92f;
    // Fingers need more than a mouse: a wider scrollbar and taller rows.
    style.ScrollbarSize = std::max(style.ScrollbarSize, fontHeight * 1.2f);
    style.TouchExtraPadding = ImVec2(fontHeight * 0.2f, fontHeight * 0.2f);
}

// Runs once per frame, over everything already drawn. When closed or detached it clears _rect and
// leaves _drewLastFrame false, so RedrawLast repeats nothing. Otherwise it builds a whole ImGui
// frame; callbacks of the options run inside it.
void DebugConsole::Draw() {
    _drewLastFrame = false;
    if (!_attached || !_open) {
        _rect = {};
        _mousePressedThisFrame = false;  // a press is not kept for a later opening
        return;
    }
    RebuildFontIfNeeded();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The pointer comes from the console's own event handling (mouse or first finger), not from
    // SDL's global mouse state, which touches and injected events do not move.
    ImGuiIO& io = ImGui::GetIO();
    // Written after the SDL backend's NewFrame, which sets mouse values of its own, and before
    // ImGui::NewFrame, which reads them. A negative _mouseX stands for no pointer; -FLT_MAX is how
    // ImGui is told so.
    io.MousePos = _mouseX >= 0 ? ImVec2(_mouseX, _mouseY) : ImVec2(-FLT_MAX, -FLT_MAX);
    // A press and release that both arrive between two frames would leave _mouseHeld false. The
    // extra flag shows the button as down for this one frame, and the next frame shows it up,
    // which ImGui takes as a click.
    io.MouseDown[0] = _mouseHeld || _mousePressedThisFrame;
    io.MouseDown[1] = io.MouseDown[2] = false;
    _mousePressedThisFrame = false;
    // A finger that went away leaves no hover behind.
    if (_capturedFinger < 0 && !_mouseHeld && _fingersDown > 0) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    ImGui::NewFrame();

    float w = io.DisplaySize.x, h = io.DisplaySize.y;
    float margin = kMarginFraction * std::min(w, h);
    _rect = {margin, margin, w - 2 * margin, h * kHeightFraction};
    // Set on each frame and not only the first, so the panel follows changes of the window's size.
    ImGui::SetNextWindowPos(ImVec2(_rect.x, _rect.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(_rect.w, _rect.h), ImGuiCond_Always);
    bool open = true;
    if (ImGui::Begin("Debug Console", &open,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings)) {
        // Gathered anew each frame, so options added or removed since the last one show up without
        // any notice to the console.
        for (const DebugCategory& category : Categories()) {
            if (!ImGui::CollapsingHeader(category.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
            // Option names need to be unique only within a category. The category's name on the ID
            // stack keeps two options both called "Speed" in different categories from acting as
            // one widget.
            ImGui::PushID(category.name.c_str());
            for (const DebugOption* option : category.options) DrawOption(*option);
            ImGui::PopID();
        }
    }
    // ImGui requires End after each Begin, also when Begin returned false, so it stands outside
    // the condition.
    ImGui::End();
    // The close button clears the local flag. The frame is still finished and drawn, and the
    // console is gone from the next one.
    if (!open) _open = false;
    ImGui::Render();
    RenderImGui(ImGui::GetDrawData());
    _drewLastFrame = true;
}

// Renders the draw data of the last Draw again, which ImGui keeps until its next NewFrame. No new
// frame is begun, so no input is used up and no option callback runs; a screen capture can
// therefore include the panel without side effects.
void DebugConsole::RedrawLast() {
    if (!_attached || !_drewLastFrame) return;
    if (ImDrawData* data = ImGui::GetDrawData()) RenderImGui(data);
}

// Reads the option's value afresh through its getter and calls the setter only when ImGui reports
// an edit. If the setter rejects or clamps a value, the next frame shows what the getter then
// returns.
void DebugConsole::DrawOption(const DebugOption& option) {
    ImGui::PushID(option.name.c_str());
    const char* label = option.name.c_str();
    bool readOnly = option.IsReadOnly();
    float fieldWidth = ImGui::GetContentRegionAvail().x * 0.5f;
    switch (option.kind) {
        case DebugOptionKind::Button:
            if (ImGui::Button(label, ImVec2(ImGui::GetContentRegionAvail().x, 0)) && option.invoke) option.invoke();
            break;
        case DebugOptionKind::ReadOnlyText: {
            ImGui::TextDisabled("%s", label);
            std::string text = option.getText ? option.getText() : std::string();
            ImGui::TextWrapped("%s", text.c_str());
            break;
        }
        case DebugOptionKind::Int: {
            int v = option.getInt ? option.getInt() : 0;
            ImGui::SetNextItemWidth(fieldWidth);
            // Disabling greys the field out and blocks input. The readOnly test beside the setter
            // call also matters, because calling an empty std::function throws.
            if (readOnly) ImGui::BeginDisabled();
            // Like the float fields, a typed number applies on Enter: typing 250 must not write 2
            // and 25 first. The step buttons still apply at once.
            if (ImGui::InputInt(label, &v, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue) && !readOnly) option.setInt(v);
            if (readOnly) ImGui::EndDisabled();
            break;
        }
        case DebugOptionKind::Float: {
            float v = option.getFloat ? option.getFloat() : 0.f;
            ImGui::SetNextItemWidth(fieldWidth);
            if (readOnly) ImGui::BeginDisabled();
            // Steps of zero leave out the plus and minus buttons, so a float changes only by
            // typing and pressing Enter.
            if (ImGui::InputFloat(label, &v, 0.f, 0.f, "%g", ImGuiInputTextFlags_EnterReturnsTrue) && !readOnly)
                option.setFloat(v);
            if (readOnly) ImGui::EndDisabled();
            break;
        }
        case DebugOptionKind::Bool: {
            bool v = option.getBool && option.getBool();
            if (readOnly) ImGui::BeginDisabled();
            if (ImGui::Checkbox(label, &v) && !readOnly) option.setBool(v);
            if (readOnly) ImGui::EndDisabled();
            break;
        }
        case DebugOptionKind::String: {
            // One buffer serves all string options, refilled before each is drawn. ImGui holds the
            // text being typed on its own while a field is active, so the refill does not wipe it.
            _editBuffer = option.getText ? option.getText() : std::string();
            ImGui::SetNextItemWidth(fieldWidth);
            if (readOnly) ImGui::BeginDisabled();
            if (ImGui::InputText(label, &_editBuffer, ImGuiInputTextFlags_EnterReturnsTrue) && !readOnly)
                option.setText(_editBuffer);
            if (readOnly) ImGui::EndDisabled();
            break;
        }
    }
    ImGui::PopID();
}

// Empties the registry only. The ImGui context, the window link and the open state are not touched
// here; Detach handles the first two.
ENGINE_PROCESS_STATE_RESET(DebugConsole, ProcessState::kDefault) { DebugConsole::Instance().ClearContainers(); }

}  // namespace engine
