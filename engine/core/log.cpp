/*
 * Sends each log line to standard error, to an optional file and to listeners, from one shared
 * LogState. The Debug calls end in WriteTo, which asks a Folder per sink whether the line is due
 * or only counted as a repeat. File lines then pass through WriteFileLine, which counts bytes and
 * calls TrimFile once a regular file outgrows its cap. Trimming can leave the sink without a file,
 * so callers test the handle again after a write. LogCapture is a listener that lives as long as
 * its object.
 */
#include "engine/core/log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "engine/core/time.h"

namespace engine {

namespace {

// A line repeated within this many seconds of its last occurrence is folded into a count...
constexpr double kFoldGap = 1.0;
// ...which is written out at least this often while the repeats go on.
constexpr double kFoldFlush = 10.0;

const char* Label(LogType type) {
    switch (type) {
        case LogType::Info: return "";
        case LogType::Warning: return "Warning: ";
        case LogType::Error: return "Error: ";
    }
    return "";
}

// Folds runs of one line, for one sink.
class Folder {
public:
    // Whether the line is to be written; when a count of folded repeats is due first, `repeats`
    // says how many (else 0).
    bool Take(LogType type, std::string_view text, double now, long& repeats) {
        repeats = 0;
        // The gap runs from the last sighting and the flush from the last writing. A line written
        // at 0 s and repeated each half second is folded 19 times up to 9.5 s; at 10 s the flush
        // limit is reached, so it is written again after a count of 19.
        if (_has && type == _type && text == _text && now - _lastSeen <= kFoldGap && now - _writtenAt < kFoldFlush) {
            ++_repeats;
            _lastSeen = now;
            return false;
        }
        repeats = std::exchange(_repeats, 0);
        _has = true;
        _type = type;
        _text.assign(text);
        _lastSeen = _writtenAt = now;
        return true;
    }
    // Forgetting the line as well means the next one is written even if it has the same text.
    long TakePending() {
        _has = false;
        return std::exchange(_repeats, 0);
    }

private:
    bool _has = false;
    LogType _type = LogType::Info;
    std::string _text;
    double _lastSeen = 0;
    double _writtenAt = 0;
    long _repeats = 0;
};

// "… repeated N times", written into a buffer kept for it: folding a repeated line in play
// allocates nothing.
std::string_view RepeatedText(long repeats) {
    // The returned view points into this buffer, so it holds only until the next call on the same
    // thread.
    thread_local char text[64];
    const int n = std::snprintf(text, sizeof text, "\u2026 repeated %ld %s", repeats, repeats == 1 ? "time" : "times");
    // snprintf returns the length the full text would have had, so it is capped at the 63
    // characters that fit before the terminator.
    return std::string_view(text, n > 0 ? std::min(static_cast<size_t>(n), sizeof text - 1) : 0);
}

struct FileSink {
    FILE* file = nullptr;
    std::string path;
    bool regular = false;  // only a regular file is capped (and rotated at open)
    size_t bytes = 0;
    Folder folder;
};

// Console and file fold separately, because a line hidden from one may still be written to the
// other.
struct LogState {
    std::map<int, Debug::Listener> listeners;
    int nextId = 1;
    FileSink sink;
    size_t cap = Debug::kDefaultLogFileCap;
    bool console = true;
    bool quiet = false;
    std::function<bool(std::string_view)> isStatusLine;
    Folder consoleFolder;
};
LogState& State() {
    // Built on first use, so logging works even from another file's static initialisers.
    static LogState state;
    return state;
}

bool IsRegularFile(const std::string& path, bool& exists) {
    struct stat st {};
    exists = ::stat(path.c_str(), &st) == 0;
    return exists && S_ISREG(st.st_mode);
}

// Drops the oldest part of the file, keeping about the newest half of the cap from a line's start.
void TrimFile(LogState& st) {
    FileSink& s = st.sink;
    // The stream is closed first because the file is read again by its path and then replaced.
    std::fclose(s.file);
    s.file = nullptr;
    std::string kept;
    size_t dropped = 0;
    if (FILE* in = std::fopen(s.path.c_str(), "rb")) {
        std::string all;
        char buffer[1 << 16];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) all.append(buffer, n);
        std::fclose(in);
        size_t from = all.size() > st.cap / 2 ? all.size() - st.cap / 2 : 0;
        if (from > 0) {
            // The search starts one byte early so that a cut falling exactly on a line's start
            // keeps that line. With a cap of 1024 and 1030 bytes, `from` is 518 and the search
            // begins at byte 517: a newline there leaves the cut at 518. With no newline left,
            // nothing is kept.
            size_t newline = all.find('\n', from - 1);
            from = newline == std::string::npos ? all.size() : newline + 1;
        }
        dropped = from;
        kept = all.substr(from);
    }
    char header[160];
    std::snprintf(header, sizeof header,
                  "%.3f \u2026 the oldest %zu bytes of this log were dropped to keep it under %zu bytes\n",
                  Time::RealtimeSinceStartup(), dropped, st.cap);
    // The kept part goes to a second file that takes over the log's name only once it is
    // completely written and closed.
    const std::string temporary = s.path + ".trim";
    bool ok = false;
    if (FILE* out = std::fopen(temporary.c_str(), "wb")) {
        ok = std::fputs(header, out) >= 0 && std::fwrite(kept.data(), 1, kept.size(), out) == kept.size();
        // fclose stands first in the condition so that the stream is closed even after a failed
        // write; it can also report an error of its own when the last buffered bytes go out.
        ok = std::fclose(out) == 0 && ok;
        ok = ok && std::rename(temporary.c_str(), s.path.c_str()) == 0;
        if (!ok) std::remove(temporary.c_str());
    }
    if (ok) {
        s.file = std::fopen(s.path.c_str(), "ab");
        s.bytes = std::string_view(header).size() + kept.size();
    } else {
        // Could not keep the newest part: start the file again rather than let it grow.
        s.file = std::fopen(s.path.c_str(), "wb");
        s.bytes = 0;
        if (s.file) s.bytes = static_cast<size_t>(std::max(0, std::fprintf(s.file, "%s", header)));
    }
}

// Needs an open sink file, and may return with none if trimming could not open it again.
void WriteFileLine(LogState& st, const char* label, std::string_view message) {
    FileSink& s = st.sink;
    const int n = std::fprintf(s.file, "%.3f %s%.*s\n", Time::RealtimeSinceStartup(), label,
                               static_cast<int>(message.size()), message.data());
    // Flushing after each line hands it to the system at once, so a crash of the process does not
    // lose it.
    std::fflush(s.file);
    if (n > 0) s.bytes += static_cast<size_t>(n);
    if (s.regular && s.bytes > st.cap) TrimFile(st);
}

void WriteConsoleLine(const char* label, std::string_view message) {
    std::fprintf(stderr, "%s%.*s\n", label, static_cast<int>(message.size()), message.data());
}

bool ShownOnConsole(const LogState& st, LogType type, std::string_view message, LogAudience audience) {
    if (!st.console) return false;
    if (!st.quiet) return true;
    // Audience is tested before type, so on a quiet console even an error is hidden when it is
    // meant for developers.
    if (audience == LogAudience::Developer) return false;
    if (type != LogType::Info) return true;
    return st.isStatusLine && st.isStatusLine(message);
}

void WriteTo(LogType type, std::string_view message, bool console, LogAudience audience) {
    LogState& st = State();
    const double now = Time::RealtimeSinceStartup();
    long repeats = 0;
    // Take must come last in this condition because it changes the folder: a line that is not
    // shown must neither count as a repeat nor end a run.
    if (console && ShownOnConsole(st, type, message, audience) && st.consoleFolder.Take(type, message, now, repeats)) {
        if (repeats > 0) WriteConsoleLine("", RepeatedText(repeats));
        WriteConsoleLine(Label(type), message);
    }
    if (st.sink.file && st.sink.folder.Take(type, message, now, repeats)) {
        if (repeats > 0) WriteFileLine(st, "", RepeatedText(repeats));
        // Writing the count may have trimmed the file and failed to open it again, hence the
        // second test.
        if (st.sink.file) WriteFileLine(st, Label(type), message);
    }
    if (!st.listeners.empty()) {
        // Listeners are called from a copy, so one may add or remove listeners while it runs. One
        // removed during this round is still called for the current line.
        auto snapshot = st.listeners;
        for (auto& [id, listener] : snapshot) listener(type, message);
    }
}
}  // namespace

void Debug::Log(std::string_view message) { Write(LogType::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }
void Debug::LogDeveloperWarning(std::string_view message) { Write(LogType::Warning, message, LogAudience::Developer); }
void Debug::LogDebug(std::string_view message) {
    Write(LogType::Info, "[DEBUG] " + std::string(message), LogAudience::Developer);
}

void Debug::Write(LogType type, std::string_view message, LogAudience audience) {
    WriteTo(type, message, true, audience);
}

void Debug::LogBesideOutput(std::string_view message) { WriteTo(LogType::Info, message, false, LogAudience::Everyone); }

int Debug::AddListener(Listener listener) {
    LogState& st = State();
    // Ids only count up, so an old id does not come to mean a newer listener.
    int id = st.nextId++;
    st.listeners.emplace(id, std::move(listener));
    return id;
}

void Debug::RemoveListener(int id) { State().listeners.erase(id); }

std::string Debug::OldLogPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // The dot must belong to the file name and not be its first character. "a.b/log" becomes
    // "a.b/log.old" and "logs/.log" becomes "logs/.log.old".
    const bool hasExtension = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    if (!hasExtension) return path + ".old";
    return path.substr(0, dot) + ".old" + path.substr(dot);
}

bool Debug::OpenLogFile(const std::string& path) {
    // Closing first writes the pending repeat count to the old file, before the sink is pointed at
    // the new one.
    CloseLogFile();
    FileSink& s = State().sink;
    bool exists = false;
    const bool regular = IsRegularFile(path, exists);
    if (exists && !regular) {
        s.file = std::fopen(path.c_str(), "a");
    } else {
        // The previous run's log is kept once; if it cannot be moved it is started again.
        if (exists) std::rename(path.c_str(), OldLogPath(path).c_str());
        s.file = std::fopen(path.c_str(), "w");
    }
    s.path = path;
    // A path that did not exist has just been created as a regular file, so it is capped too.
    s.regular = !exists || regular;
    s.bytes = 0;
    return s.file != nullptr;
}

void Debug::CloseLogFile() {
    LogState& st = State();
    if (st.sink.file) {
        if (const long repeats = st.sink.folder.TakePending(); repeats > 0)
            WriteFileLine(st, "", RepeatedText(repeats));
        if (st.sink.file) std::fclose(st.sink.file);
    }
    st.sink.file = nullptr;
    // Clears the folder even when no file was open, so the first line of the next log is not
    // folded into a run from before.
    st.sink.folder.TakePending();
}

// The floor of 1024 leaves room after a trim: at most 512 bytes are kept, plus a header of under
// 160. A new cap takes effect at the next line written to the file.
void Debug::SetLogFileCap(size_t bytes) { State().cap = bytes < 1024 ? 1024 : bytes; }

void Debug::SetConsoleEnabled(bool enabled) { State().console = enabled; }

// With an empty function a quiet console shows no information lines at all.
void Debug::SetQuietConsole(std::function<bool(std::string_view)> isStatusLine) {
    State().quiet = true;
    State().isStatusLine = std::move(isStatusLine);
}

void Debug::SetVerboseConsole() {
    State().quiet = false;
    State().isStatusLine = nullptr;
}

LogCapture::LogCapture() {
    // The listener holds `this`, which is why the class cannot be copied and the destructor must
    // remove it.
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

// Counts lines, not occurrences: a line holding the text twice adds one.
size_t LogCapture::Count(std::string_view text) const {
    size_t n = 0;
    for (const Line& l : _lines)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
