#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace crayon {

// A run's input as a file: the random seed, then every input event with the frame it was given
// in, one JSON object a line:
//   {"seed":1234,"version":1}
//   {"frame":57,"kind":"down","id":0,"x":360,"y":576}
// Under the fixed step the same seed and the same events give the same run, frame for frame.
struct RecordedInputEvent {
    int frame = 0;
    engine::RawInputEvent event;
};

// Writes every event pushed to the input layer (by the window, the bot or anything else).
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // False with the reason when the file cannot be written.
    bool Open(const std::string& path, uint32_t seed, std::string& error);
    void Close();
    int EventsWritten() const { return _written; }

private:
    static void OnPush(const engine::RawInputEvent& event, void* self);
    std::FILE* _file = nullptr;
    int _written = 0;
};

// Plays a recorded file back: each event is pushed at the frame it was recorded in.
class InputReplayer final : public engine::IInputSource {
public:
    InputReplayer() = default;
    ~InputReplayer() override;
    InputReplayer(const InputReplayer&) = delete;
    InputReplayer& operator=(const InputReplayer&) = delete;

    // Reads the file; false with the reason (the line number) when it is not a replay.
    bool Load(const std::string& path, std::string& error);
    uint32_t Seed() const { return _seed; }
    const std::vector<RecordedInputEvent>& Events() const { return _events; }
    bool Finished() const { return _next >= _events.size(); }
    // Registers with the input layer.
    void Start();

    void Poll(double now) override;

private:
    std::vector<RecordedInputEvent> _events;
    size_t _next = 0;
    uint32_t _seed = 0;
    bool _started = false;
};

const char* InputEventKindName(engine::RawInputEvent::Kind kind);
bool ParseInputEventKind(const std::string& name, engine::RawInputEvent::Kind& out);

}  // namespace crayon
