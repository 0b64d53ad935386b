#pragma once

#include <string>
#include <vector>

#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// The GameAnalytics client as this platform has it: no network, each call is logged and kept,
// in order, so the game's tooling and tests can see exactly what would have been sent.
class GameAnalyticsSdk {
public:
    struct Call {
        enum class Kind { SetCustomId, Initialize, DesignEvent };
        Kind kind;
        std::string text;  // the user id or the design-event id; empty for Initialize
        bool operator==(const Call&) const = default;
    };

    static TalLog& Log();

    static void SetCustomId(const std::string& userId);
    static void Initialize();
    // A design event without a value. The client drops events sent before Initialize.
    static void NewDesignEvent(const std::string& eventId);

    static bool IsInitialized() { return s_initialized; }
    static const std::string& CustomId() { return s_customId; }
    // Every call accepted, in order.
    static const std::vector<Call>& Calls() { return s_calls; }
    // The ids of the design events accepted, in order.
    static std::vector<std::string> DesignEvents();

    static void ResetForTests();

private:
    static inline bool s_initialized = false;
    static inline std::string s_customId;
    static inline std::vector<Call> s_calls;
};

}  // namespace crayon
