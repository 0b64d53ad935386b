#include "engine/ui/button.h"
#include "tests/engine/input/input_fixture.h"
#include "tests/support/allocation_counter.h"

// Steady pointer frames (a long drag over a button) allocate nothing.
namespace {
class DragCounter : public engine::Behaviour, public engine::IDragHandler {
public:
    void OnDrag(const engine::PointerEventData&) override { ++drags; }
    int drags = 0;
};
}  // namespace

using namespace engine;

TEST_F(InputFixture, SteadyDragFramesAllocateNothing) {
    Image& catcher = MakeTarget("Catcher", canvas->GetTransform(), {0, 0}, {1080, 1920});
    auto& counter = catcher.GetGameObject().AddComponent<DragCounter>();
    MakeTarget("Button", canvas->GetTransform()).GetGameObject().AddComponent<Button>();
    script->Drag(0.05, {100, 100}, {100, 1800}, 2.0, 100);
    StepUntil(0.5);
    testing_support::AllocationWatch allocations;
    StepUntil(1.5);
    EXPECT_EQ(allocations.Count(), 0);
    Play();
    EXPECT_EQ(counter.drags, 99);  // the last move arrives with the lift
}
