/*
 * Writes input events to a text file as one JSON object a line, and reads such a file back to push
 * the same events again. The recorder hangs on the input layer's push observer and stamps each
 * event with the current frame count. The replayer loads and checks the whole file first, then,
 * once started, acts as an input source that hands out events when their frame comes. Both sides
 * go through one table of kind names, so what is written can be read.
 */
#include "src/game/gameplay/bot/input_replay.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/time.h"

namespace crayon {

namespace {
using Kind = engine::RawInputEvent::Kind;
struct KindName {
    Kind kind;
    const char* name;
};
// These names are part of the file format: changing one makes recordings that hold the former name
// fail to load.
constexpr KindName kKinds[] = {
    {Kind::PointerDown, "down"},     {Kind::PointerMove, "move"},    {Kind::PointerUp, "up"},
    {Kind::PointerCancel, "cancel"}, {Kind::MouseDown, "mousedown"}, {Kind::MouseUp, "mouseup"},
    {Kind::MouseMove, "mousemove"},  {Kind::KeyDown, "keydown"},     {Kind::KeyUp, "keyup"},
};
}  // namespace

// The result is not null even for a kind outside the table, so OnPush can hand it straight to
// printf's %s.
const char* InputEventKindName(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.name;
    return "move";
}

// An unknown name leaves out as it was.
bool ParseInputEventKind(const std::string& name, Kind& out) {
    for (const KindName& k : kKinds)
        if (name == k.name) {
            out = k.kind;
            return true;
        }
    return false;
}

// Recorder

InputRecorder::~InputRecorder() { Close(); }

bool InputRecorder::Open(const std::string& path, uint32_t seed, std::string& error) {
    // Opening again first ends the recording under way, so the earlier file is closed and not
    // leaked.
    Close();
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = "cannot write the record file '" + path + "'";
        return false;
    }
    std::fprintf(_file, "{\"seed\":%u,\"version\":1}\n", seed);
    // Observing starts after the header is written, because Load takes the first line that is not
    // blank as the seed line.
    engine::Input::SetPushObserver(&InputRecorder::OnPush, this);
    return true;
}

void InputRecorder::Close() {
    if (!_file) return;
    // The observer goes before the file, so no event is sent to a closed one. A second call finds
    // no file and does nothing.
    engine::Input::SetPushObserver(nullptr, nullptr);
    std::fclose(_file);
    _file = nullptr;
}

void InputRecorder::OnPush(const engine::RawInputEvent& event, void* context) {
    auto* self = static_cast<InputRecorder*>(context);
    if (!self->_file) return;
    // Positions are written with enough digits to read back the same float.
    std::fprintf(self->_file, "{\"frame\":%d,\"kind\":\"%s\",\"id\":%d,\"x\":%.9g,\"y\":%.9g}\n",
                 engine::Time::FrameCount(), InputEventKindName(event.kind), event.id,
                 static_cast<double>(event.position.x), static_cast<double>(event.position.y));
    ++self->_written;
}

// Replayer

InputReplayer::~InputReplayer() {
    if (_started) engine::Input::RemoveSource(this);
}

bool InputReplayer::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the replay file '" + path + "'";
        return false;
    }
    // Starts over from an empty list. After a failure the events read up to the bad line stay, so
    // callers must go by the result.
    _events.clear();
    _next = 0;
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // Returns false so that each check below can report and leave in one statement. Blank
        // lines are counted too, which keeps the number in step with a text editor.
        auto fail = [&](const std::string& why) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        // With exceptions turned off, malformed text gives a discarded value, which the next line
        // tests.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        if (!header) {
            // The range is tested before the cast, so 4294967296 is refused and does not wrap to
            // 0.
            if (!j.contains("seed") || !j["seed"].is_number_unsigned() || j["seed"].get<uint64_t>() > UINT32_MAX)
                return fail("the first line must give the seed (a number from 0 to 4294967295)");
            _seed = static_cast<uint32_t>(j["seed"].get<uint64_t>());
            header = true;
            continue;
        }
        RecordedInputEvent e;
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<int64_t>() < 0 ||
            j["frame"].get<int64_t>() > INT32_MAX)
            return fail("\"frame\" must be a whole number >= 0");
        e.frame = static_cast<int>(j["frame"].get<int64_t>());
        if (!j.contains("kind") || !j["kind"].is_string() ||
            !ParseInputEventKind(j["kind"].get<std::string>(), e.event.kind))
            return fail(
                "\"kind\" must be one of down, move, up, cancel, mousedown, mouseup, mousemove, keydown, keyup");
        if (!j.contains("id") || !j["id"].is_number_integer()) return fail("\"id\" must be a whole number");
        e.event.id = j["id"].get<int>();
        if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number())
            return fail("\"x\" and \"y\" must be numbers");
        e.event.position = {j["x"].get<float>(), j["y"].get<float>()};
        // Tested after the conversion to float: 1e39 is finite as a double but too large for a
        // float.
        if (!std::isfinite(e.event.position.x) || !std::isfinite(e.event.position.y))
            return fail("a position is not finite");
        // Equal frames are fine, as one frame may hold several events. Poll stops at the first
        // later frame, so the order must hold.
        if (!_events.empty() && e.frame < _events.back().frame) return fail("frames must not go backwards");
        _events.push_back(e);
    }
    if (!header) {
        error = path + ": empty (no seed line)";
        return false;
    }
    return true;
}

void InputReplayer::Start() {
    if (_started) return;
    _started = true;
    engine::Input::AddSource(this);
}

// Pushes everything due by now, in file order. With events at frames 3, 3 and 7, frame 3 pushes
// two, and a first poll at frame 8 would push all three.
void InputReplayer::Poll(double) {
    const int frame = engine::Time::FrameCount();
    while (_next < _events.size() && _events[_next].frame <= frame) engine::Input::Push(_events[_next++].event);
}

}  // namespace crayon
