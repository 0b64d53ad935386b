#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Info, Warning, Error };

// Whom a line is for: everyone who runs the program, or the system's developers (the log file,
// the listeners and a verbose terminal, never a quiet one).
enum class LogAudience { Everyone, Developer };

// The engine's log with its three channels. Lines go to every installed sink: standard error
// by default, a log file when one is opened, and any listener (tests capture lines this way).
// The terminal and the file fold a line repeated within a second into one
// "… repeated N times" line; listeners get every line.
class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void Write(LogType type, std::string_view message, LogAudience audience = LogAudience::Everyone);
    // A warning meant for developers: written with its "Warning: " label, but not to a quiet
    // terminal.
    static void LogDeveloperWarning(std::string_view message);
    // A developer's debug line: "[DEBUG] " + message on the information channel, never on a
    // quiet terminal.
    static void LogDebug(std::string_view message);
    // An information line for the log file and the listeners but not standard error: for the
    // lines the program also prints on standard output, so a terminal shows them once.
    static void LogBesideOutput(std::string_view message);

    using Listener = std::function<void(LogType, std::string_view)>;
    // Returns an id for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // Every line also goes to this file, prefixed by the real time since the process started,
    // in seconds. A run starts a new file: a regular file already at `path` is first renamed to
    // OldLogPath(path) (replacing the one there). While the file grows past the cap its oldest
    // lines are dropped, so it stays under it. Anything else at `path` (a terminal, a pipe) is
    // appended to as it is. False when the file cannot be opened.
    static bool OpenLogFile(const std::string& path);
    static void CloseLogFile();
    // The file's cap in bytes (default kDefaultLogFileCap); for tests and long runs.
    static void SetLogFileCap(size_t bytes);
    static constexpr size_t kDefaultLogFileCap = 4u << 20;
    // "crayon.log" -> "crayon.old.log", "log.txt" -> "log.old.txt", "log" -> "log.old".
    static std::string OldLogPath(const std::string& path);

    static void SetConsoleEnabled(bool enabled);
    // A quiet terminal shows errors, warnings for everyone and the information lines that
    // `isStatusLine` accepts; a verbose one (the default) shows every line.
    static void SetQuietConsole(std::function<bool(std::string_view)> isStatusLine);
    static void SetVerboseConsole();
};

// Collects log lines while alive (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogType type;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return _lines; }
    bool Contains(std::string_view text) const;
    bool Contains(LogType type, std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    int _id;
};

}  // namespace engine
