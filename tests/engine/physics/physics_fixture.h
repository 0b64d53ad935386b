/*
 * Gives physics tests a running application without a window and a way to read trigger callbacks
 * as text. A test makes objects, adds colliders and recorders, moves things and steps; the
 * recorders share one log, so its lines show the order of delivery across objects.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "tests/support/test_app.h"

// Writes every trigger callback it receives as "<own object> enter <other object>".
class TriggerRecorder : public engine::Behaviour {
public:
    explicit TriggerRecorder(std::vector<std::string>* log) : _log(log) {}
    std::function<void(engine::Collider&)> onEnter;

    void OnTriggerEnter(engine::Collider& other) override {
        // Logged before onEnter runs, so the line is there even if the handler destroys or
        // deactivates an object.
        _log->push_back(GetGameObject().GetName() + " enter " + other.GetGameObject().GetName());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(engine::Collider& other) override {
        _log->push_back(GetGameObject().GetName() + " exit " + other.GetGameObject().GetName());
    }

private:
    std::vector<std::string>* _log;
};

// A headless application on the test clock: every Step runs exactly one fixed step.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : app(testing_support::HeadlessTestConfig()) { app.Step(); }

    engine::GameObject& Object(const std::string& name, const engine::Vector3& position = engine::Vector3(0)) {
        engine::GameObject& go = app.GetScene().CreateGameObject(name);
        go.GetTransform().SetPosition(position);
        return go;
    }
    template <class C>
    C& WithCollider(engine::GameObject& go, bool trigger = true) {
        C& c = go.AddComponent<C>();
        c.SetTrigger(trigger);
        return c;
    }
    TriggerRecorder& Record(engine::GameObject& go) { return go.AddComponent<TriggerRecorder>(&log); }
    engine::PhysicsWorld& World() { return engine::PhysicsWorld::Instance(); }

    // Must stay above app: members are destroyed in reverse order, so the log outlives the
    // recorders that point to it.
    std::vector<std::string> log;
    engine::Application app;
};
