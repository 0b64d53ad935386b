#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "tests/support/test_app.h"

// A headless application on the test clock. The very first frame has no elapsed time, so the
// fixture runs it before each test: every later frame then advances 0.02 s.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() : app(testing_support::HeadlessTestConfig()) { app.Step(); }
    ~TweenTest() override { engine::Time::SetTimeScale(1); }

    void Frames(int n) { app.StepFrames(n); }
    engine::Transform& NewTransform(const char* name = "Object") {
        return app.GetScene().CreateGameObject(name).GetTransform();
    }

    // Records callbacks in order.
    std::vector<std::string> log;
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }

    engine::Application app;
};
