/*
 * Builds log lines and picks the engine channel by level. The header's inline methods test the
 * switch and threshold first, so WriteLine formats without checking again.
 */
#include "src/kit/utils/log/tal_log.h"

#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace crayon {

TalLog::TalLog(std::string componentName, DebugLevels debugLevel)
    : DebugLevel(debugLevel), _componentName(std::move(componentName)) {}

std::string TalLog::ComponentName() const {
    if (_componentName.empty()) return {};
    return "[" + _componentName + "] ";
}

// With component "Shop", prefix "net" and text "x" this gives "[Shop] [net]: x"; without a prefix,
// "[Shop] : x".
std::string TalLog::Format(std::string_view log, std::string_view prefix) const {
    std::string line = ComponentName();
    if (!prefix.empty()) {
        line += '[';
        line += prefix;
        line += ']';
    }
    line += ": ";
    line += log;
    return line;
}

void TalLog::WriteLine(DebugLevels level, std::string_view log, std::string_view prefix) const {
    std::string line = Format(log, prefix);
    switch (level) {
        case DebugLevels::Debug: engine::Debug::LogWarning("[DEBUG] " + line); break;
        case DebugLevels::Info: engine::Debug::Log(line); break;
        case DebugLevels::Warning: engine::Debug::LogWarning(line); break;
        // Error lands here, as would Exception, Special and None.
        default: engine::Debug::LogError(line); break;
    }
}

ENGINE_PROCESS_STATE_RESET(TalLog, engine::ProcessState::kDefault) { TalLog::IsDebugModeOn = false; }

}  // namespace crayon
