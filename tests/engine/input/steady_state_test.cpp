#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/ui/button.h"
#include "tests/engine/input/input_fixture.h"

// Counts heap allocations of this test program, so that steady pointer frames can be shown to
// allocate nothing.
namespace {
std::atomic<long> g_allocations{0};

class DragCounter : public engine::Behaviour, public engine::IDragHandler {
public:
    void OnDrag(const engine::PointerEventData&) override { ++drags; }
    int drags = 0;
};
}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

TEST_F(InputFixture, SteadyDragFramesAllocateNothing) {
    Image& catcher = MakeTarget("Catcher", canvas->GetTransform(), {0, 0}, {1080, 1920});
    auto& counter = catcher.GetGameObject().AddComponent<DragCounter>();
    MakeTarget("Button", canvas->GetTransform()).GetGameObject().AddComponent<Button>();
    script->Drag(0.05, {100, 100}, {100, 1800}, 2.0, 100);
    StepUntil(0.5);
    long before = g_allocations.load();
    StepUntil(1.5);
    EXPECT_EQ(g_allocations.load() - before, 0);
    Play();
    EXPECT_EQ(counter.drags, 99);  // the last move arrives with the lift
}
