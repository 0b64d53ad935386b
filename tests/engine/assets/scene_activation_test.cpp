#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "tests/support/test_app.h"

namespace {

using namespace engine;

class Probe : public Behaviour {
public:
    void Awake() override { log += "A"; }
    void OnEnable() override { log += "E"; }
    void OnDisable() override { log += "D"; }
    std::string log;
};

// Loading fills objects in while activation is suspended; the last resume must deliver every
// callback that was held back, also on objects that were already active.
TEST(SceneActivationTest, ResumeDeliversWhatWasHeldBack) {
    Application app(testing_support::HeadlessTestConfig());
    Scene& scene = app.GetScene();
    GameObject& live = scene.CreateGameObject("Live");
    Probe& existing = live.AddComponent<Probe>();
    EXPECT_EQ(existing.log, "AE");

    scene.SuspendActivation();
    Probe& added = live.AddComponent<Probe>();  // on an object that is already active
    existing.SetEnabled(false);
    GameObject& other = scene.CreateGameObject("Other");  // not under the resumed root
    Probe& otherProbe = other.AddComponent<Probe>();
    scene.SuspendActivation();  // nested
    GameObject& inner = scene.CreateGameObject("Inner");
    Probe& innerProbe = inner.AddComponent<Probe>();
    scene.ResumeActivation(&inner);
    EXPECT_EQ(innerProbe.log, "");  // still suspended by the outer caller
    EXPECT_EQ(added.log, "");
    scene.ResumeActivation(&live);

    EXPECT_EQ(added.log, "AE");
    EXPECT_EQ(existing.log, "AED");
    EXPECT_EQ(otherProbe.log, "AE");
    EXPECT_EQ(innerProbe.log, "AE");
}

}  // namespace
