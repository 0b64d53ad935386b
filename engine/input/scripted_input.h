#pragma once

#include <vector>

#include "engine/core/mathf.h"
#include "engine/input/input.h"

namespace engine {

// A timeline of pointer and key actions played on the engine clock, for tests and bots. Times
// are seconds after the timeline's start (the clock's time when it was made, or Restart).
// Each frame the actions that are due are pushed to Input; a finger pressed and lifted in the
// same frame is still seen down for one frame. Finger kMouse drives the mouse instead (which
// also acts as finger 0 while Input simulates touches with it).
class ScriptedInput final : public IInputSource {
public:
    static constexpr int kMouse = -1;

    ScriptedInput();  // registers with Input
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    ScriptedInput& Press(double time, const Vector2& position, int finger = 0);
    ScriptedInput& MoveTo(double time, const Vector2& position, int finger = 0);
    // Lifts the finger where it last was.
    ScriptedInput& Release(double time, int finger = 0);
    // Press, then lift one step later.
    ScriptedInput& Tap(double time, const Vector2& position, int finger = 0, double hold = 0.05);
    // Press at `from` at `time`, then `steps` evenly spaced moves reaching `to` at time + duration;
    // lifts there when `release`.
    ScriptedInput& Drag(double time, const Vector2& from, const Vector2& to, double duration, int steps, int finger = 0,
                        bool release = true);
    ScriptedInput& MoveMouse(double time, const Vector2& position);
    // Key down at `time`, up `hold` later.
    ScriptedInput& Key(double time, KeyCode key, double hold = 0.02);

    // Starts the timeline again from now (keeps the actions that have not been played).
    void Restart();
    void Clear();
    bool Finished() const { return _next >= _actions.size(); }
    // Clock time at which the timeline starts.
    double StartTime() const { return _start; }
    // Time after the timeline's start of the last action.
    double EndTime() const;

    void Poll(double now) override;

private:
    struct Action {
        double time;
        RawInputEvent event;
        size_t order;
    };
    void Add(double time, RawInputEvent::Kind kind, int id, const Vector2& position);
    Vector2 LastPosition(int finger) const;

    std::vector<Action> _actions;  // sorted by time, then by insertion
    size_t _next = 0;
    double _start = 0;
    size_t _order = 0;
};

}  // namespace engine
