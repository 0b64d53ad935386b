// The crayon stack on a straight track built in code, with the shipped crayon and pick-ups.
#include <gtest/gtest.h>

#include "src/gameplay/behaviours/collectable_part_behaviour.h"
#include "src/gameplay/behaviours/crayon_part_behaviour.h"
#include "src/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/gameplay/controllers/crayon_trail_particle_controller.h"
#include "tests/gameplay/crayon_fixture.h"

namespace crayon {
namespace {

using testing_crayon::CrayonWorld;
using testing_crayon::TestLevel;

class CrayonStackTest : public CrayonWorld {
protected:
    void SetUp() override {
        CrayonWorld::SetUp();
        t = BuildLevel();
        app->Step();
        ASSERT_NE(t.stack, nullptr);
    }
    size_t Count() const { return t.stack->Parts().size(); }
    CrayonPartBehaviour* Part(size_t i) const { return t.stack->Parts()[i].Get(); }
    TestLevel t;
};

TEST_F(CrayonStackTest, StartCrayonAtPencilPieceLevelOneHasATipThreePartsAndACap) {
    ASSERT_EQ(Count(), 5u);
    EXPECT_NE(Part(0)->GetGameObject().GetName().find("CrayonTip"), std::string::npos);
    EXPECT_NE(Part(4)->GetGameObject().GetName().find("CrayonBack"), std::string::npos);
    for (size_t i = 1; i < 4; ++i) EXPECT_NE(Part(i)->GetGameObject().GetName().find("CrayonPart"), std::string::npos);
    // The parts stand on each other, each its height above the one below.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_NEAR(Part(i)->GetTransform().GetLocalPosition().y - Part(i - 1)->GetTransform().GetLocalPosition().y, 0.42f, 1e-3f);
    EXPECT_TRUE(log.Contains("Pencil piece level: 1"));
}

}  // namespace
}  // namespace crayon
