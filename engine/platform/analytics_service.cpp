/*
 * Turns named events into single JSON lines and appends them to one file, flushing after each.
 * State() holds the handle, path and counter that the static methods share. CustomEvent goes
 * through the lazy Open if nothing was tried yet, then FormatLine, then the write. Once Open has
 * been tried, a missing file means events are dropped until Open is called again.
 */
#include "engine/platform/analytics_service.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/core/process_state.h"
#include "engine/platform/data_dir.h"

namespace engine {

namespace {

struct ServiceState {
    std::FILE* file = nullptr;
    std::string path;
    bool opened = false;  // Open was called (or the lazy open was tried)
    int64_t written = 0;
};

ServiceState& State() {
    static ServiceState s;
    return s;
}

nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(v)>;
            // The branches are picked at compile time, so an absent value becomes JSON null and
            // the others keep their own JSON type.
            if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
            else return v;
        },
        value.Value());
}

}  // namespace

std::string AnalyticsValue::Text() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return {};
            else if constexpr (std::is_same_v<T, bool>) return v ? "True" : "False";
            else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(v);
            else if constexpr (std::is_same_v<T, double>) return ShortestText(v);
            else return v;
        },
        _value);
}

std::string AnalyticsService::FormatLine(std::string_view eventName,
                                         const std::optional<AnalyticsParameters>& parameters) {
    nlohmann::ordered_json line;
    line["name"] = std::string(eventName);
    if (parameters) {
        // Starting from an explicit object makes an empty parameter list print as {} and not as
        // null, which is kept for no list at all.
        nlohmann::ordered_json map = nlohmann::ordered_json::object();
        // A repeated key keeps its first position but takes the last value.
        for (const auto& [key, value] : *parameters) map[key] = ToJson(value);
        line["parameters"] = std::move(map);
    } else {
        line["parameters"] = nullptr;
    }
    // Invalid UTF-8 in a caller's text is replaced rather than losing the event.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool AnalyticsService::Open(const std::string& dataDir) {
    Close();
    ServiceState& s = State();
    // Set before anything can fail, so a failed open is not tried again for each later event.
    s.opened = true;
    std::string error;
    if (!EnsureDataDir(dataDir, error)) {
        Debug::LogError("AnalyticsService: " + error);
        return false;
    }
    std::string path = (std::filesystem::path(dataDir) / "analytics.jsonl").string();
    s.file = std::fopen(path.c_str(), "ab");
    if (!s.file) {
        Debug::LogError("AnalyticsService: cannot open '" + path + "' for appending");
        return false;
    }
    s.path = std::move(path);
    return true;
}

// Leaves `opened` and `written` alone: an event after Close does not reopen the file, and the
// count runs on across files.
void AnalyticsService::Close() {
    ServiceState& s = State();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
}

const std::string& AnalyticsService::FilePath() { return State().path; }
int64_t AnalyticsService::EventsWritten() { return State().written; }

bool AnalyticsService::CustomEvent(std::string_view eventName, const std::optional<AnalyticsParameters>& parameters) {
    ServiceState& s = State();
    if (!s.opened) Open(DefaultDataDir());
    if (!s.file) {
        Debug::LogWarning("AnalyticsService: no event file; dropped custom event " + std::string(eventName));
        return false;
    }
    std::string line = FormatLine(eventName, parameters);
    line.push_back('\n');
    // A short write skips the flush, and the event counts as written only when both succeed.
    if (std::fwrite(line.data(), 1, line.size(), s.file) != line.size() || std::fflush(s.file) != 0) {
        Debug::LogError("AnalyticsService: failed to write custom event " + std::string(eventName) + " to '" + s.path +
                        "'");
        return false;
    }
    ++s.written;
    return true;
}

void AnalyticsService::ResetForTests() {
    // The handle must be closed before the state is overwritten, or it would leak.
    Close();
    State() = ServiceState{};
}

ENGINE_PROCESS_STATE_RESET(AnalyticsService, ProcessState::kDefault) { AnalyticsService::ResetForTests(); }

}  // namespace engine
