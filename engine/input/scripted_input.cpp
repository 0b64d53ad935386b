/*
 * Plays a timeline of input events, with times counted from a start moment on the engine clock.
 * The builder calls turn gestures into single events, which Add keeps sorted behind those already
 * sent. The object registers itself with Input, whose BeginFrame calls Poll to push whatever is
 * due.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine {

using Kind = RawInputEvent::Kind;

ScriptedInput::ScriptedInput() : _start(Time::GetClock().Now()) { Input::AddSource(this); }
ScriptedInput::~ScriptedInput() { Input::RemoveSource(this); }

void ScriptedInput::Add(double time, Kind kind, int id, const Vector2& position) {
    Action action{time, {kind, id, position}, _order++};
    // Searching from _next keeps a late addition out of the part already sent; it goes out at the
    // next poll. Equal times keep the order of adding, so a release stays behind a move at the
    // same time.
    auto it = std::upper_bound(_actions.begin() + static_cast<std::ptrdiff_t>(_next), _actions.end(), action,
                               [](const Action& a, const Action& b) { return a.time < b.time; });
    _actions.insert(it, action);
}

// Takes the last matching action on the whole timeline, sent or not, or (0, 0) if there is none.
Vector2 ScriptedInput::LastPosition(int finger) const {
    Vector2 position(0);
    bool mouse = finger == kMouse;
    for (const Action& a : _actions) {
        bool mine = mouse ? (a.event.kind == Kind::MouseDown || a.event.kind == Kind::MouseMove ||
                             a.event.kind == Kind::MouseUp)
                          : (a.event.kind == Kind::PointerDown || a.event.kind == Kind::PointerMove ||
                             a.event.kind == Kind::PointerUp) &&
                                a.event.id == finger;
        if (mine) position = a.event.position;
    }
    return position;
}

ScriptedInput& ScriptedInput::Press(double time, const Vector2& position, int finger) {
    if (finger == kMouse) Add(time, Kind::MouseDown, 0, position);
    else Add(time, Kind::PointerDown, finger, position);
    return *this;
}

ScriptedInput& ScriptedInput::MoveTo(double time, const Vector2& position, int finger) {
    if (finger == kMouse) Add(time, Kind::MouseMove, 0, position);
    else Add(time, Kind::PointerMove, finger, position);
    return *this;
}

ScriptedInput& ScriptedInput::Release(double time, int finger) {
    Vector2 position = LastPosition(finger);
    if (finger == kMouse) Add(time, Kind::MouseUp, 0, position);
    else Add(time, Kind::PointerUp, finger, position);
    return *this;
}

ScriptedInput& ScriptedInput::Tap(double time, const Vector2& position, int finger, double hold) {
    Press(time, position, finger);
    return Release(time + hold, finger);
}

ScriptedInput& ScriptedInput::Drag(double time, const Vector2& from, const Vector2& to, double duration, int steps,
                                   int finger, bool release) {
    // At least one step avoids dividing by zero and guarantees a move that ends on the target.
    steps = std::max(1, steps);
    Press(time, from, finger);
    for (int k = 1; k <= steps; ++k) {
        float f = static_cast<float>(k) / static_cast<float>(steps);
        MoveTo(time + duration * f, from + (to - from) * f, finger);
    }
    if (release) Release(time + duration, finger);
    return *this;
}

ScriptedInput& ScriptedInput::MoveMouse(double time, const Vector2& position) { return MoveTo(time, position, kMouse); }

ScriptedInput& ScriptedInput::Key(double time, KeyCode key, double hold) {
    Add(time, Kind::KeyDown, static_cast<int>(key), Vector2(0));
    Add(time + hold, Kind::KeyUp, static_cast<int>(key), Vector2(0));
    return *this;
}

void ScriptedInput::Restart() {
    double now = Time::GetClock().Now();
    // Waiting actions keep their moment on the clock while new ones count from now. With a start
    // of 10 and now 12, an action at 5 becomes 3 and is still due at 15.
    for (size_t i = _next; i < _actions.size(); ++i) _actions[i].time -= now - _start;
    _start = now;
}

void ScriptedInput::Clear() {
    _actions.clear();
    _next = 0;
}

double ScriptedInput::EndTime() const { return _actions.empty() ? 0 : _actions.back().time; }

void ScriptedInput::Poll(double now) {
    // Absorbs rounding in the sum, so an action due exactly now does not slip a frame.
    constexpr double kEpsilon = 1e-9;
    while (_next < _actions.size() && _start + _actions[_next].time <= now + kEpsilon)
        Input::Push(_actions[_next++].event);
}

}  // namespace engine
