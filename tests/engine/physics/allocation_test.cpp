#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/physics/physics_fixture.h"

// The replacement pair below is matched (malloc/free); GCC cannot see that once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts every allocation of this test program while counting is on.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

TEST_F(PhysicsTest, SteadyStateStepsAllocateNothing) {
    // Objects sweep back and forth through each other, so contacts begin and end every cycle.
    std::vector<GameObject*> movers;
    for (int i = 0; i < 40; ++i) {
        GameObject& go = Object("M" + std::to_string(i), {static_cast<float>(i % 8), 0, static_cast<float>(i / 8)});
        if (i % 3 == 0) WithCollider<BoxCollider>(go);
        else if (i % 3 == 1) WithCollider<SphereCollider>(go);
        else WithCollider<CapsuleCollider>(go, false);
        Record(go);
        movers.push_back(&go);
    }
    log.reserve(100000);
    auto cycle = [&] {
        for (int f = 0; f < 20; ++f) {
            for (size_t i = 0; i < movers.size(); ++i) {
                Vector3 p = movers[i]->GetTransform().GetPosition();
                p.x = static_cast<float>(i % 8) + 1.5f * std::sin(0.314159f * f + static_cast<float>(i));
                movers[i]->GetTransform().SetPosition(p);
            }
            World().Step();
        }
    };
    cycle();  // warm-up: the buffers reach their size
    size_t logged = log.size();
    g_allocations = 0;
    g_counting = true;
    cycle();
    g_counting = false;
    EXPECT_GT(log.size(), logged) << "contacts came and went";
    EXPECT_EQ(g_allocations.load(), 0);
}
