#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/main_scene.h"
#include "engine/app/application.h"
#include "engine/assets/resources.h"
#include "engine/core/process_state.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "tests/support/test_app.h"

namespace crayon::testing_main_scene {

// The game's main scene as the app loads it, in a test: a fresh preference store in a temporary
// folder and all process-wide state reset before and after. The steps are separate so that a
// test can seed the store or subscribe before the scene wakes:
//     Prepare();  (seed the store)  Launch(config);  (subscribe)  LoadScene();
template <class Base = ::testing::Test>
class MainSceneFixture : public Base {
protected:
    // Resets the process and opens the store; offline, the network is unreachable, so the
    // client starts from its stored settings and every run is the same.
    void Prepare(bool offline = true) {
        engine::ResetProcessState();
        ASSERT_TRUE(engine::PlayerPrefs::Open(data.Str()));
        if (offline) engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    }
    void Launch(engine::AppConfig config = testing_support::HeadlessTestConfig()) {
        app = std::make_unique<engine::Application>(config);
    }
    // Loads the main scene and steps its first frame.
    void LoadScene() {
        ASSERT_TRUE(LoadMainScene(app->GetScene()));
        app->Step();
    }
    void TearDown() override {
        engine::HttpClient::Shared().CancelAll();
        app.reset();
        engine::ResetProcessState();
        // Shared assets keep state for the run (the palette's colour bag): each test starts fresh.
        engine::Resources::UnloadAll();
    }

    testing_support::TempDir data;
    std::unique_ptr<engine::Application> app;
};

}  // namespace crayon::testing_main_scene
