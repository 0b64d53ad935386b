#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The range test of values a component or data asset has just read from content: each check
// that fails records the field and why, and the load of the asset fails with those messages.
// Types list their checks in CheckContent(ContentCheck&) const.
class ContentCheck {
public:
    struct Problem {
        std::string field;
        std::string message;
    };

    const std::vector<Problem>& Problems() const { return _problems; }
    bool Empty() const { return _problems.empty(); }

    void Fail(std::string_view field, std::string message) {
        _problems.push_back({std::string(field), std::move(message)});
    }

    // value > 0
    bool Positive(std::string_view field, double value) {
        if (value > 0) return true;
        Fail(field, "must be greater than 0, found " + Text(value));
        return false;
    }
    // value >= 0
    bool NotNegative(std::string_view field, double value) {
        if (value >= 0) return true;
        Fail(field, "must not be negative, found " + Text(value));
        return false;
    }
    // value >= min
    bool AtLeast(std::string_view field, double value, double min) {
        if (value >= min) return true;
        Fail(field, "must be at least " + Text(min) + ", found " + Text(value));
        return false;
    }
    // min <= value <= max
    bool Within(std::string_view field, double value, double min, double max) {
        if (value >= min && value <= max) return true;
        Fail(field, "must lie between " + Text(min) + " and " + Text(max) + ", found " + Text(value));
        return false;
    }
    // Every element an index below `count` (0 .. count - 1); `what` names what is indexed.
    template <class List>
    bool Indexes(std::string_view field, const List& values, int count, std::string_view what) {
        bool ok = true;
        for (size_t i = 0; i < values.size(); ++i) {
            const int v = static_cast<int>(values[i]);
            if (v >= 0 && v < count) continue;
            Fail(std::string(field) + "[" + std::to_string(i) + "]",
                 std::to_string(v) + " is no " + std::string(what) + " (0 to " + std::to_string(count - 1) + ")");
            ok = false;
        }
        return ok;
    }

    // Shortest readable form of a number for messages: 2.5, -3, 1e+39.
    static std::string Text(double value) {
        if (std::isnan(value)) return "NaN";
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.7g", value);
        return buffer;
    }

private:
    std::vector<Problem> _problems;
};

}  // namespace engine
