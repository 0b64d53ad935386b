// A crayon in play allocates nothing in a steady frame: grinding, the parts' poses, the camera
// distance, the line on the ground and the boost bar's drain reuse what they have.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/game/gameplay/crayon_fixture.h"
#include "tests/support/allocation_counter.h"

namespace crayon {
namespace {

class CrayonSteadyFrameTest : public testing_crayon::CrayonWorld {
protected:
    // Counts the allocations of each of the next frames. A frame in which a part is ground
    // away is not a steady one (hiding an object walks its children) and is left out.
    void ExpectFramesAllocateNothing(const CrayonStackController& stack, int frames) {
        std::vector<long> counts(static_cast<size_t>(frames));
        testing_support::AllocationWatch watch;
        for (int i = 0; i < frames; ++i) {
            const size_t parts = stack.Parts().size();
            watch.Restart();
            app->Step();
            counts[static_cast<size_t>(i)] = stack.Parts().size() == parts ? watch.Count() : 0;
        }
        std::ostringstream allocating;
        long total = 0;
        for (int i = 0; i < frames; ++i) {
            total += counts[static_cast<size_t>(i)];
            if (counts[static_cast<size_t>(i)])
                allocating << " frame " << i << ": " << counts[static_cast<size_t>(i)] << ";";
        }
        EXPECT_EQ(total, 0) << "allocating frames (run with CRAYON_TRACE_ALLOCATIONS=1 for backtraces):"
                            << allocating.str();
    }
};

TEST_F(CrayonSteadyFrameTest, ACrayonRunningAndBoostingAllocatesNothing) {
    PlayerData::Instance().SetPencilPieceLevel(40);
    testing_crayon::TestLevel t = BuildLevel(400);
    app->Step();
    t.follower->SetSpeed(4);
    // Long enough for the line on the ground to reach its full length and a few parts to be
    // ground away and pooled.
    Run(8);
    ExpectFramesAllocateNothing(*t.stack, 100);
    // A boost: the rainbow trail grows to its length in its first 1.4 s.
    t.stack->StartBoostMode();
    t.follower->SetSpeed(6);
    Run(2);
    ASSERT_TRUE(t.stack->IsBoostOn);
    ExpectFramesAllocateNothing(*t.stack, 75);
}

}  // namespace
}  // namespace crayon
