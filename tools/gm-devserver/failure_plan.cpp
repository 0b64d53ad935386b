#include "tools/gm-devserver/failure_plan.h"

#include <charconv>

namespace gmdev {

namespace {
struct ModeName {
    FailureMode mode;
    const char* name;
    bool needsValue;
};
constexpr ModeName kModes[] = {
    {FailureMode::Delay, "delay", true},          {FailureMode::Status, "status", true},
    {FailureMode::Malformed, "malformed", false}, {FailureMode::Empty, "empty", false},
    {FailureMode::ReturnCode, "code", true},      {FailureMode::Drop, "drop", false},
    {FailureMode::Hold, "hold", false},           {FailureMode::Silent, "silent", false},
};

// Modes that only change when the answer goes out; they combine with one that changes it.
bool IsTiming(FailureMode mode) { return mode == FailureMode::Delay || mode == FailureMode::Hold; }

// The number must fill the whole text. "5x" is refused although out already holds 5 by then, so
// callers must drop out on false.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool NeedsValue(FailureMode mode) {
    for (const auto& m : kModes)
        if (m.mode == mode) return m.needsValue;
    return false;
}
}  // namespace

std::optional<FailureMode> ParseFailureMode(std::string_view name) {
    for (const auto& m : kModes)
        if (name == m.name) return m.mode;
    return std::nullopt;
}

const char* FailureModeName(FailureMode mode) {
    for (const auto& m : kModes)
        if (m.mode == mode) return m.name;
    return "?";
}

std::optional<FailureRule> ParseFailureRule(std::string_view text, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<FailureRule> {
        if (error) *error = std::move(message) + " in failure rule '" + std::string(text) + "'";
        return std::nullopt;
    };
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return fail("expected path:mode");
    FailureRule rule;
    rule.path = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    std::string_view countText;
    // The count is cut off before the value is looked for. "initialize:status=500:2" leaves
    // "status=500" with count "2", and then mode "status" with value "500".
    if (size_t c = rest.find(':'); c != std::string_view::npos) {
        countText = rest.substr(c + 1);
        rest = rest.substr(0, c);
    }
    std::string_view valueText;
    if (size_t eq = rest.find('='); eq != std::string_view::npos) {
        valueText = rest.substr(eq + 1);
        rest = rest.substr(0, eq);
    }
    auto mode = ParseFailureMode(rest);
    if (!mode) return fail("unknown mode '" + std::string(rest) + "'");
    rule.mode = *mode;
    if (NeedsValue(rule.mode)) {
        // ParseInt refuses empty text, so "status" and "status=" both fail here.
        if (!ParseInt(valueText, rule.value)) return fail("mode needs a whole number value");
    } else if (!valueText.empty()) {
        return fail("mode takes no value");
    }
    if (rule.mode == FailureMode::Status && (rule.value < 100 || rule.value > 599))
        return fail("status must be 100 to 599");
    if (rule.mode == FailureMode::Delay && rule.value < 0) return fail("delay must not be negative");
    // A missing count keeps the default of 1 from FailureRule.
    if (!countText.empty() && (!ParseInt(countText, rule.count) || rule.count < 0))
        return fail("count must be a whole number, 0 for until cleared");
    return rule;
}

std::string DescribeFailureRule(const FailureRule& rule) {
    std::string text = rule.path + ":" + FailureModeName(rule.mode);
    if (NeedsValue(rule.mode)) text += "=" + std::to_string(rule.value);
    text += rule.count == 0 ? std::string(" (until cleared)") : " (next " + std::to_string(rule.count) + ")";
    return text;
}

std::string PlannedFailure::Describe() const {
    std::string text;
    if (delayMs > 0) text = "delay=" + std::to_string(delayMs);
    if (hold) text += text.empty() ? "hold" : ", hold";
    if (answer) {
        if (!text.empty()) text += ", ";
        text += FailureModeName(answer->mode);
        if (NeedsValue(answer->mode)) text += "=" + std::to_string(answer->value);
    }
    return text;
}

void FailurePlan::Add(FailureRule rule) {
    std::lock_guard lock(_mutex);
    _rules.push_back(std::move(rule));
}

void FailurePlan::Clear() {
    std::lock_guard lock(_mutex);
    _rules.clear();
}

PlannedFailure FailurePlan::Take(std::string_view path) {
    std::lock_guard lock(_mutex);
    PlannedFailure planned;
    for (auto it = _rules.begin(); it != _rules.end();) {
        bool matches = it->path == "*" || it->path == path;
        bool usable = matches && (IsTiming(it->mode) || !planned.answer);
        if (!usable) {
            ++it;
            continue;
        }
        if (it->mode == FailureMode::Delay) planned.delayMs += it->value;
        else if (it->mode == FailureMode::Hold) planned.hold = true;
        else planned.answer = *it;
        if (it->count > 0 && --it->count == 0) it = _rules.erase(it);
        else ++it;
    }
    return planned;
}

// Returns a copy, so the caller can read it without the lock while other threads change the plan.
std::vector<FailureRule> FailurePlan::Rules() const {
    std::lock_guard lock(_mutex);
    return _rules;
}

}  // namespace gmdev
