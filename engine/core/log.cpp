/*
 * Formats each log line and passes it to standard error, to the log file and to the listeners, in
 * that order. The public calls differ only in type and in whether standard error is included;
 * WriteTo does the work for them. One process-wide state holds the sinks, and LogCapture is simply
 * a listener that registers itself for its lifetime.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>

#include "engine/core/time.h"

namespace engine {

namespace {
struct LogState {
    std::map<int, Debug::Listener> listeners;
    int nextId = 1;
    FILE* file = nullptr;
    bool console = true;
};
// The state is built on first use, so code that logs during static initialisation still finds it
// ready.
LogState& State() {
    static LogState state;
    return state;
}
const char* Label(LogType type) {
    switch (type) {
        case LogType::Info: return "";
        case LogType::Warning: return "Warning: ";
        case LogType::Error: return "Error: ";
    }
    return "";
}
}  // namespace

void Debug::Log(std::string_view message) { Write(LogType::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }

namespace {
void WriteTo(LogType type, std::string_view message, bool console) {
    LogState& st = State();
    if (console && st.console) {
        // A string_view need not end in a zero byte, so the length is passed as the precision.
        std::fprintf(stderr, "%s%.*s\n", Label(type), static_cast<int>(message.size()), message.data());
    }
    if (st.file) {
        std::fprintf(st.file, "%.3f %s%.*s\n", Time::RealtimeSinceStartup(), Label(type),
                     static_cast<int>(message.size()), message.data());
        // Flushing after each line keeps the lines already written if the process dies suddenly.
        std::fflush(st.file);
    }
    if (!st.listeners.empty()) {
        // Listeners run from a copy, so one may add or remove listeners without breaking the loop.
        // A listener removed midway still receives the current line.
        auto snapshot = st.listeners;
        for (auto& [id, listener] : snapshot) listener(type, message);
    }
}
}  // namespace

void Debug::Write(LogType type, std::string_view message) { WriteTo(type, message, true); }

void Debug::LogBesideOutput(std::string_view message) { WriteTo(LogType::Info, message, false); }

int Debug::AddListener(Listener listener) {
    LogState& st = State();
    // Ids count up and are not reused, so removing an old id twice cannot hit a newer listener.
    int id = st.nextId++;
    st.listeners.emplace(id, std::move(listener));
    return id;
}

void Debug::RemoveListener(int id) { State().listeners.erase(id); }

bool Debug::OpenLogFile(const std::string& path) {
    // The previous file is closed first, so after a failed open there is no log file at all.
    CloseLogFile();
    State().file = std::fopen(path.c_str(), "a");
    return State().file != nullptr;
}

void Debug::CloseLogFile() {
    if (State().file) std::fclose(State().file);
    State().file = nullptr;
}

void Debug::SetConsoleEnabled(bool enabled) { State().console = enabled; }

LogCapture::LogCapture() {
    // The listener holds this object's address, which is why copying is disabled and the
    // destructor must unregister it.
    _id = Debug::AddListener([this](LogType type, std::string_view text) {
        _lines.push_back({type, std::string(text)});
    });
}

LogCapture::~LogCapture() { Debug::RemoveListener(_id); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Contains(LogType type, std::string_view text) const {
    for (const Line& l : _lines)
        if (l.type == type && l.text.find(text) != std::string::npos) return true;
    return false;
}

// Counts lines that contain the text, so a line with two occurrences adds one.
size_t LogCapture::Count(std::string_view text) const {
    size_t n = 0;
    for (const Line& l : _lines)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
