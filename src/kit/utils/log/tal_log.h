#pragma once

#include <string>
#include <string_view>

#include "src/kit/utils/log/debug_levels.h"

namespace crayon {

// The kit's logger: one per class, with the class's component name and its own threshold.
// A line reads "[Component] [prefix]: text" and goes to the engine's log; debug lines go to the
// warning channel with "[DEBUG] " in front. Nothing is written while IsDebugModeOn is false.
class TalLog {
public:
    // Process-wide switch, off at start (the binary's --verbose turns it on).
    static inline bool IsDebugModeOn = false;

    explicit TalLog(std::string componentName = {}, DebugLevels debugLevel = DebugLevels::Debug);

    // Threshold: a message of level L is written only when DebugLevel <= L.
    DebugLevels DebugLevel;

    // "[" + name + "] ", or "" when the name is empty.
    std::string ComponentName() const;
    void SetComponentName(std::string name) { _componentName = std::move(name); }

    // True when a message of this level would be written; lets callers skip building text.
    bool Enabled(DebugLevels level) const {
        return IsDebugModeOn && static_cast<int>(DebugLevel) <= static_cast<int>(level);
    }

    void Debug(std::string_view log, std::string_view prefix = {}) const { Write(DebugLevels::Debug, log, prefix); }
    void Info(std::string_view log, std::string_view prefix = {}) const { Write(DebugLevels::Info, log, prefix); }
    void Warning(std::string_view log, std::string_view prefix = {}) const { Write(DebugLevels::Warning, log, prefix); }
    void Error(std::string_view log, std::string_view prefix = {}) const { Write(DebugLevels::Error, log, prefix); }

    // The line as written, without the "[DEBUG] " mark.
    std::string Format(std::string_view log, std::string_view prefix) const;

private:
    void Write(DebugLevels level, std::string_view log, std::string_view prefix) const {
        if (Enabled(level)) WriteLine(level, log, prefix);
    }
    void WriteLine(DebugLevels level, std::string_view log, std::string_view prefix) const;

    std::string _componentName;
};

}  // namespace crayon
