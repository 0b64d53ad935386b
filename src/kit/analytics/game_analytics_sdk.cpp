/*
 * Keeps one process-wide record of the GameAnalytics calls, gated by an initialized flag. The user
 * id is accepted at any time, but design events count only after Initialize, so callers set the id
 * first, then initialise, then send. DesignEvents filters the shared call list.
 */
#include "src/kit/analytics/game_analytics_sdk.h"

#include "engine/core/process_state.h"

namespace crayon {

TalLog& GameAnalyticsSdk::Log() {
    static TalLog log("GameAnalytics", DebugLevels::Debug);
    return log;
}

void GameAnalyticsSdk::SetCustomId(const std::string& userId) {
    s_customId = userId;
    s_calls.push_back({Call::Kind::SetCustomId, userId});
    Log().Debug("custom user id " + userId, "SetCustomId");
}

// A repeated call only logs a warning, so the list holds at most one Initialize entry between
// resets.
void GameAnalyticsSdk::Initialize() {
    if (s_initialized) {
        Log().Warning("already initialized", "Initialize");
        return;
    }
    s_initialized = true;
    s_calls.push_back({Call::Kind::Initialize, {}});
    Log().Debug("initialized with user id " + s_customId, "Initialize");
}

// An event that comes too early is not kept for later; Initialize does not replay it.
void GameAnalyticsSdk::NewDesignEvent(const std::string& eventId) {
    if (!s_initialized) {
        Log().Warning("not initialized; dropped design event " + eventId, "NewDesignEvent");
        return;
    }
    s_calls.push_back({Call::Kind::DesignEvent, eventId});
    Log().Debug("design event " + eventId, "NewDesignEvent");
}

std::vector<std::string> GameAnalyticsSdk::DesignEvents() {
    std::vector<std::string> out;
    for (const Call& call : s_calls)
        if (call.kind == Call::Kind::DesignEvent) out.push_back(call.text);
    return out;
}

void GameAnalyticsSdk::ResetForTests() {
    s_initialized = false;
    s_customId.clear();
    s_calls.clear();
}

ENGINE_PROCESS_STATE_RESET(GameAnalyticsSdk, engine::ProcessState::kDefault) { GameAnalyticsSdk::ResetForTests(); }

}  // namespace crayon
