#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace engine;

// Counts the contacts it is told about, so the callbacks are not optimised away.
class ContactCounter : public Behaviour {
public:
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
    long enters = 0, exits = 0;
};

// 500 colliders (a mix of boxes, spheres and capsules, a third of them triggers) on a track-like
// strip, every one moving each step; one fixed step of contact finding and delivery per
// iteration.
void BM_PhysicsStep500Moving(benchmark::State& state) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Instance();
    world.Reset();
    std::vector<Transform*> movers;
    long* enters = nullptr;
    for (int i = 0; i < 500; ++i) {
        GameObject& go = scene.CreateGameObject("C");
        go.GetTransform().SetPosition({static_cast<float>(i % 5) * 1.2f - 2.4f, 0, static_cast<float>(i / 5) * 1.5f});
        Collider* c = nullptr;
        switch (i % 3) {
            case 0: c = &go.AddComponent<BoxCollider>(); break;
            case 1: c = &go.AddComponent<SphereCollider>(); break;
            default: c = &go.AddComponent<CapsuleCollider>(); break;
        }
        c->SetTrigger(i % 3 == 1);
        auto& counter = go.AddComponent<ContactCounter>();
        if (!enters) enters = &counter.enters;
        movers.push_back(&go.GetTransform());
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < movers.size(); ++i) {
            Vector3 p = movers[i]->GetPosition();
            p.x = static_cast<float>(i % 5) * 1.2f - 2.4f +
                  0.8f * std::sin(0.05f * static_cast<float>(frame) + static_cast<float>(i));
            movers[i]->SetPosition(p);
        }
        world.Step();
    }
    state.counters["contacts"] = static_cast<double>(world.ContactCount());
    benchmark::DoNotOptimize(enters);
    world.Reset();
}
BENCHMARK(BM_PhysicsStep500Moving)->Unit(benchmark::kMicrosecond);

// The game's own load: stacks of touching box triggers (a crayon's parts, pick-ups of two or
// three parts over their box) that turn and bob every step, so every shape is rebuilt and
// every stacked pair tested, and stays in contact. 20 stacks of four.
void BM_PhysicsStepSpinningStacks(benchmark::State& state) {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Instance();
    world.Reset();
    std::vector<Transform*> roots;
    for (int s = 0; s < 20; ++s) {
        GameObject& root = scene.CreateGameObject("Stack");
        root.GetTransform().SetPosition({static_cast<float>(s % 2) * 3.f, 0, static_cast<float>(s) * 4.f});
        BoxCollider& base = root.AddComponent<BoxCollider>();
        base.SetTrigger(true);
        base.SetCenter({0, 0.42f, 0});
        base.SetSize({0.9f, 0.84f, 0.9f});
        for (int p = 0; p < 3; ++p) {
            GameObject& part = scene.CreateGameObject("Part");
            part.GetTransform().SetParent(&root.GetTransform());
            part.GetTransform().SetLocalPosition({0, 0.84f + 0.42f * static_cast<float>(p), 0});
            BoxCollider& box = part.AddComponent<BoxCollider>();
            box.SetTrigger(true);
            box.SetCenter({0, -0.21f, 0});
            box.SetSize({0.5f, 0.42f, 0.5f});
        }
        roots.push_back(&root.GetTransform());
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < roots.size(); ++i) {
            const float phase = 0.05f * static_cast<float>(frame) + static_cast<float>(i);
            roots[i]->SetLocalEulerAngles({0, 72.f * phase, 0});
            Vector3 p = roots[i]->GetLocalPosition();
            p.y = 0.125f * std::sin(phase);
            roots[i]->SetLocalPosition(p);
        }
        world.Step();
    }
    state.counters["contacts"] = static_cast<double>(world.ContactCount());
    world.Reset();
}
BENCHMARK(BM_PhysicsStepSpinningStacks)->Unit(benchmark::kMicrosecond);

}  // namespace
