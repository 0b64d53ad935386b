#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

class PlatformWindow;

// What an option shows and how it is edited.
enum class DebugOptionKind { ReadOnlyText, Int, Float, Bool, String, Button };

// One entry of the console: a read-out, a typed field or a button. Values are read through the
// getter on every draw and written through the setter when the tester edits them; a field
// without a setter is shown read-only.
struct DebugOption {
    std::string category;
    std::string name;
    DebugOptionKind kind = DebugOptionKind::ReadOnlyText;
    // Options that have one are ordered by it within their category; the rest follow in the
    // order they were added.
    std::optional<int> sortPriority;

    std::function<std::string()> getText;  // ReadOnlyText, String
    std::function<void(const std::string&)> setText;
    std::function<int()> getInt;
    std::function<void(int)> setInt;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<bool()> getBool;
    std::function<void(bool)> setBool;
    std::function<void()> invoke;  // Button

    bool IsReadOnly() const;
    // The current value as the console shows it ("" for a button).
    std::string ValueText() const;
};

// A set of options that one owner registers with the console as a unit.
class DebugOptionContainer {
public:
    explicit DebugOptionContainer(std::string name = {}) : _name(std::move(name)) {}
    virtual ~DebugOptionContainer() = default;

    const std::string& Name() const { return _name; }
    const std::vector<DebugOption>& Options() const { return _options; }
    const DebugOption* Find(const std::string& category, const std::string& name) const;

    DebugOption& AddText(std::string category, std::string name, std::function<std::string()> get,
                         std::optional<int> sort = std::nullopt);
    DebugOption& AddInt(std::string category, std::string name, std::function<int()> get, std::function<void(int)> set,
                        std::optional<int> sort = std::nullopt);
    DebugOption& AddFloat(std::string category, std::string name, std::function<float()> get,
                          std::function<void(float)> set, std::optional<int> sort = std::nullopt);
    DebugOption& AddBool(std::string category, std::string name, std::function<bool()> get,
                         std::function<void(bool)> set, std::optional<int> sort = std::nullopt);
    DebugOption& AddString(std::string category, std::string name, std::function<std::string()> get,
                           std::function<void(const std::string&)> set, std::optional<int> sort = std::nullopt);
    DebugOption& AddButton(std::string category, std::string name, std::function<void()> invoke,
                           std::optional<int> sort = std::nullopt);

private:
    DebugOption& Add(DebugOption option);

    std::string _name;
    std::vector<DebugOption> _options;
};

// The options of one category in the order the console lists them.
struct DebugCategory {
    std::string name;
    std::vector<const DebugOption*> options;
};

// The in-game debug console: the registry of option containers and, in drawn frames, a Dear
// ImGui window over the game that lists them by category (collapsible headers). F1 or the
// back-quote key, or a three-finger tap, opens and closes it. While it is open, pointer
// events on it, and keys while one of its fields is being edited, go to the console only.
//
// The registry works without drawing (headless); the frame driver attaches the window when it
// draws, hands it every SDL event first and calls Draw after the UI.
class DebugConsole {
public:
    static DebugConsole& Instance();

    // Registry. Containers are shown in registration order; adding one twice does nothing.
    void AddContainer(std::shared_ptr<DebugOptionContainer> container);
    void RemoveContainer(const DebugOptionContainer* container);
    void ClearContainers();
    const std::vector<std::shared_ptr<DebugOptionContainer>>& Containers() const { return _containers; }
    // Categories in the order they first appear; within each, options with a sort priority
    // first (ascending, ties in registration order), then the others in registration order.
    std::vector<DebugCategory> Categories() const;
    const DebugOption* Find(const std::string& category, const std::string& name) const;

    bool IsOpen() const { return _open; }
    // A text or number field of the drawn console has the keyboard.
    bool IsEditing() const;
    void SetOpen(bool open) { _open = open; }
    void Toggle() { _open = !_open; }

    // Host side (frame driver). Attach sets up ImGui on the window's GL ES 3 context; false
    // (logged) when that fails, and the console then stays registry-only.
    bool Attach(PlatformWindow& window);
    void Detach();
    bool IsAttached() const { return _attached; }
    // Every SDL event of the window, before the game's input sees it. True when the console
    // takes it (the toggle keys and gesture, pointer events on its window, keys while it
    // edits), in which case the game must not see it.
    bool HandleEvent(const SDL_Event& event);
    // Builds and draws this frame's console (only when attached and open).
    void Draw();
    // Draws the last built console again (frame captures redraw the scene without a new frame).
    void RedrawLast();
    // The drawn window's rectangle in window coordinates (x, y from the top-left, w, h); zero
    // when nothing was drawn.
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
        bool Contains(float px, float py) const { return w > 0 && px >= x && py >= y && px < x + w && py < y + h; }
    };
    Rect WindowRect() const { return _rect; }

private:
    DebugConsole() = default;
    void RebuildFontIfNeeded();
    void DrawOption(const DebugOption& option);
    bool TakesPointerAt(float x, float y) const;

    std::vector<std::shared_ptr<DebugOptionContainer>> _containers;
    bool _open = false;
    bool _attached = false;
    bool _drewLastFrame = false;
    PlatformWindow* _window = nullptr;
    Rect _rect;
    float _fontHeight = 0;
    // The pointer as the console sees it: one mouse or the first finger.
    float _mouseX = -1, _mouseY = -1;
    bool _mouseHeld = false, _mousePressedThisFrame = false;
    bool _pointerCaptured = false;  // a press began on the console; its drag and release stay here
    long long _capturedFinger = -1;
    std::vector<long long> _consoleFingers;  // fingers whose press landed on the console
    bool _gameMouseHeld = false;             // the left button went down in the game
    // Three-finger tap.
    int _fingersDown = 0;
    int _gestureMaxFingers = 0;
    double _gestureStart = 0;
    std::string _editBuffer;
};

}  // namespace engine
