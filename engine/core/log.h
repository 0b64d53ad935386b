#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Info, Warning, Error };

// The engine's log with its three channels. Lines go to every installed sink: standard error
// by default, a log file when one is opened, and any listener (tests capture lines this way).
class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void Write(LogType type, std::string_view message);
    // An information line for the log file and the listeners but not standard error: for the
    // lines the program also prints on standard output, so a terminal shows them once.
    static void LogBesideOutput(std::string_view message);

    using Listener = std::function<void(LogType, std::string_view)>;
    // Returns an id for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // Every line also goes to this file, prefixed by the real time since the process started,
    // in seconds.
    // False when the file cannot be opened.
    static bool OpenLogFile(const std::string& path);
    static void CloseLogFile();
    static void SetConsoleEnabled(bool enabled);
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
