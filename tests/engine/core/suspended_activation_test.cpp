#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "tests/support/test_app.h"

namespace {

class Counter : public engine::Behaviour {
public:
    void Awake() override { ++awake; }
    void OnEnable() override { ++enabled; }
    int awake = 0, enabled = 0;
};

// A component added to an object that is already active, while activation is suspended, gets
// its Awake and OnEnable once at resume.
TEST(SuspendedActivationTest, ComponentAddedToActiveObjectWakesAtResume) {
    engine::Application app(testing_support::HeadlessTestConfig());
    engine::Scene& scene = app.GetScene();
    auto& go = scene.CreateGameObject("Active");
    scene.SuspendActivation();
    auto& c = go.AddComponent<Counter>();
    EXPECT_EQ(c.awake, 0);
    scene.ResumeActivation(&go);
    EXPECT_EQ(c.awake, 1);
    EXPECT_EQ(c.enabled, 1);
    go.SetActive(true);  // no change: nothing delivered twice
    EXPECT_EQ(c.enabled, 1);
}

}  // namespace
