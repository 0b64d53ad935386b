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

}  // namespace
