#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// One value of an analytics parameter: nothing, a flag, a whole number, a decimal or text.
class AnalyticsValue {
public:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string>;

    AnalyticsValue() = default;
    AnalyticsValue(std::nullptr_t) {}
    AnalyticsValue(bool v) : _value(v) {}
    AnalyticsValue(int v) : _value(int64_t{v}) {}
    AnalyticsValue(int64_t v) : _value(v) {}
    AnalyticsValue(double v) : _value(v) {}
    AnalyticsValue(float v) : _value(double{v}) {}
    AnalyticsValue(const char* v) : _value(std::string(v)) {}
    AnalyticsValue(std::string v) : _value(std::move(v)) {}

    bool IsAbsent() const { return std::holds_alternative<std::monostate>(_value); }
    const Storage& Value() const { return _value; }
    bool operator==(const AnalyticsValue&) const = default;

    // The value as text: "" when absent, "True"/"False", decimal digits, the shortest decimal
    // that reads back as the same double, or the text itself.
    std::string Text() const;

private:
    Storage _value;
};

// Parameters of an analytics event, in the order the caller added them.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

// The engine's own analytics service. Custom events are appended to "analytics.jsonl" in the data
// directory, one JSON object per line, {"name":..., "parameters":{...} or null}, parameters in
// the caller's order, and flushed at once so nothing sent is lost if the process dies.
//
// If Open is never called, the first event opens the file in DefaultDataDir(). A file that cannot
// be opened or written is logged once per failure and the event is dropped; the game goes on.
// Main thread only.
class AnalyticsService {
public:
    // The service's name as shown in logs.
    static std::string_view DisplayName() { return "Engine Analytics"; }

    // True when the event was written.
    static bool CustomEvent(std::string_view eventName, const std::optional<AnalyticsParameters>& parameters);

    // Opens (creating the directory when missing) dataDir/analytics.jsonl for appending, closing
    // any file already open. False when it cannot be opened.
    static bool Open(const std::string& dataDir);
    static void Close();
    // The file in use (empty when none).
    static const std::string& FilePath();
    static int64_t EventsWritten();

    // One event as the line written for it (without the line end).
    static std::string FormatLine(std::string_view eventName, const std::optional<AnalyticsParameters>& parameters);

    // Tests: closes the file and forgets that Open was called.
    static void ResetForTests();
};

}  // namespace engine
