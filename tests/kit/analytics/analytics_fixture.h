#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/process_state.h"
#include "engine/platform/analytics_service.h"
#include "engine/platform/player_prefs.h"
#include "src/kit/analytics/facebook_sdk.h"
#include "src/kit/analytics/game_analytics_sdk.h"
#include "src/kit/analytics/tal_analytics_controller.h"
#include "src/kit/analytics/tal_analytics_gm_link.h"
#include "src/kit/analytics/tal_facebook_controller.h"
#include "src/kit/utils/log/tal_log.h"
#include "tests/support/test_app.h"

namespace analytics_test {

// A stand-in for the game-management client as the analytics link sees it: actions queue until
// Initialize, then run in order; later actions run at once.
struct FakeClient {
    bool initialized = false;
    int64_t playerId = 0;
    bool firstSession = false;
    std::vector<std::function<void()>> pending;

    void Install() {
        crayon::TalAnalyticsGmLink::DoAfterInitialized = [this](std::function<void()> action) {
            if (initialized) action();
            else pending.push_back(std::move(action));
        };
        crayon::TalAnalyticsGmLink::PlayerId = [this] { return playerId; };
        crayon::TalAnalyticsGmLink::IsFirstSession = [this] { return firstSession; };
    }
    void Initialize(int64_t id) {
        initialized = true;
        playerId = id;
        auto actions = std::move(pending);
        pending.clear();
        for (auto& action : actions) action();
    }
};

// Fresh preference store and event file in a temporary folder, a headless application, and
// every static of the subsystem reset.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        ASSERT_TRUE(engine::PlayerPrefs::Open(_dir.Str()));
        ASSERT_TRUE(engine::AnalyticsService::Open(_dir.Str()));
        crayon::TalLog::IsDebugModeOn = true;
        _app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        client.Install();
    }
    void TearDown() override {
        _app.reset();
        engine::ResetProcessState();
    }

    crayon::TalAnalyticsController& AddController() {
        engine::GameObject& object = _app->GetScene().CreateGameObject("TalAnalyticsController");
        return object.AddComponent<crayon::TalAnalyticsController>();
    }
    // Simulates a restart: the controller's object goes, the statics are cleared, the stored
    // preferences stay.
    void Restart() {
        _app.reset();
        crayon::TalAnalyticsController::ResetForTests();
        crayon::GameAnalyticsSdk::ResetForTests();
        client = FakeClient{};
        _app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        client.Install();
    }

    // The event names written to the engine's analytics file, in order.
    std::vector<std::string> EngineLines() const {
        std::vector<std::string> lines;
        std::ifstream in(_dir.Path() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    engine::Application& App() { return *_app; }
    const testing_support::TempDir& Dir() const { return _dir; }

    FakeClient client;

private:
    testing_support::TempDir _dir;
    std::unique_ptr<engine::Application> _app;
};

inline std::string Line(const std::string& name) { return "{\"name\":\"" + name + "\",\"parameters\":null}"; }

}  // namespace analytics_test
