// The label counter: it counts a text towards a value on the test clock and lands exactly on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/scientific/scientific_number_animator.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// These tests drive a number animator that writes its value into a UI text, using a headless
// application stepped by hand, so time moves only when a test asks for it. The fixture builds a
// canvas with one text label, and each test puts its own animator on that label. A count is
// started with UpdateValue, carried forward by application steps, and observed through the label's
// text, the animator's value and its completion callbacks. The later tests end a count early by
// replacing it, disposing or destroying the animator, or destroying the label.
class ScientificAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        engine::Scene& scene = app->GetScene();
        auto& canvas = engine::UiBuilder::CreateCanvas(scene, "Canvas");
        auto& label = engine::UiBuilder::CreateElement(scene, "Coins", canvas.GetTransform());
        text = &label.AddComponent<engine::Text>();
        app->Step();
    }
    // Mirrors SetUp in reverse: the application and its scene go first, then the process-wide
    // state is reset. From here on the raw text pointer no longer refers to a live label.
    void TearDown() override {
        app.reset();
        engine::ResetProcessState();
    }

    std::unique_ptr<engine::Application> app;
    engine::Text* text = nullptr;
};

TEST_F(ScientificAnimatorTest, ShowsTheValueAtOnceWithTheDefaultFormat) {
    // No step is taken in this test, so both texts must be written synchronously, the first by the
    // constructor and the second by SetFormat.
    ScientificNumberAnimator animator(*text, ScientificFloat(1.5f, 3));
    EXPECT_EQ(text->GetText(), "1.5k");
    animator.SetFormat([](const ScientificFloat& v) { return v.ToString(); });
    EXPECT_EQ(text->GetText(), "1.5E+3");
}

TEST_F(ScientificAnimatorTest, CountsUpAndLandsExactlyOnTheValue) {
    ScientificNumberAnimator animator(*text, ScientificFloat(1, 2));
    int completed = 0;
    int raised = 0;
    animator.UpdateComplete.Add([&] { ++raised; });
    animator.UpdateValue(ScientificFloat(1.1f, 3), 1.f, [&] { ++completed; });

    std::vector<double> shown;
    // The cap of 80 frames (1.6 s) makes a count that never ends fail the checks below instead of
    // hanging. Each value is recorded before its step, so the list starts at 100 and leaves out
    // the final 1100.
    for (int i = 0; i < 80 && completed == 0; ++i) {
        shown.push_back(static_cast<double>(animator.GetValue()));
        app->Step();
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(raised, 1);
    // 0.02 s a frame over 1 s: about 50 steps, rising all the way.
    EXPECT_GE(shown.size(), 49u);
    EXPECT_LE(shown.size(), 52u);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
    // Compared exactly, without a tolerance: the end value must be the target itself, not the sum
    // of many small steps.
    EXPECT_EQ(animator.GetValue().Prefix(), ScientificFloat(1.1f, 3).Prefix());
    EXPECT_EQ(animator.GetValue().Power(), 3);
    EXPECT_EQ(text->GetText(), "1.1k");
    EXPECT_FALSE(animator.IsCounting());

    app->StepSeconds(0.5);
    EXPECT_EQ(completed, 1);  // the handler removed itself
}

TEST_F(ScientificAnimatorTest, ANewCountReplacesTheRunningOneAndCountsDown) {
    ScientificNumberAnimator animator(*text, ScientificFloat(5, 3));
    int first = 0, second = 0;
    animator.UpdateValue(ScientificFloat(9, 3), 1.f, [&] { ++first; });
    app->StepSeconds(0.5);
    // Starts halfway through the first count, so it falls from somewhere between 5k and 9k to 1k.
    // At 0.3 s of its 0.4 s it is still running; the next 0.2 s takes it past the end.
    animator.UpdateValue(ScientificFloat(1, 3), 0.4f, [&] { ++second; });
    app->StepSeconds(0.3);
    EXPECT_EQ(second, 0);
    app->StepSeconds(0.2);
    // Both waiting handlers run when the one count ends.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(text->GetText(), "1k");
    // A full second more would let a leftover of the first count pull the label back towards 9k.
    app->StepSeconds(1);
    EXPECT_EQ(text->GetText(), "1k");
}

TEST_F(ScientificAnimatorTest, DisposeRaisesAndADestroyedAnimatorStopsItsCount) {
    auto animator = std::make_unique<ScientificNumberAnimator>(*text, ScientificFloat());
    int completed = 0;
    animator->UpdateValue(ScientificFloat(1, 6), 1.f, [&] { ++completed; });
    app->StepSeconds(0.2);
    // Only 0.2 s of the 1 s count has passed, so the completion comes from Dispose and not from
    // reaching the value.
    animator->Dispose();
    EXPECT_EQ(completed, 1);
    const std::string shown = text->GetText();
    animator.reset();
    app->StepSeconds(2);  // the label's routine is gone with the animator
    EXPECT_EQ(text->GetText(), shown);
}

TEST_F(ScientificAnimatorTest, ADestroyedLabelEndsTheCountSafely) {
    ScientificNumberAnimator animator(*text, ScientificFloat());
    int completed = 0;
    animator.UpdateValue(ScientificFloat(1, 6), 1.f, [&] { ++completed; });
    app->StepSeconds(0.2);
    // The animator outlives its label here. After this the text pointer must not be used, so the
    // checks below read only the animator.
    app->GetScene().Destroy(text->GetGameObject());
    app->Step();
    // The count stopped with its label, part of the way, and never finished.
    const ScientificFloat stopped = animator.GetValue();
    EXPECT_GT(static_cast<double>(stopped), 0.0);
    EXPECT_LT(static_cast<double>(stopped), 1e6);
    EXPECT_FALSE(animator.IsCounting());
    app->StepSeconds(2);
    EXPECT_EQ(static_cast<double>(animator.GetValue()), static_cast<double>(stopped));
    EXPECT_EQ(completed, 0);

    // No label: nothing runs, nothing breaks.
    animator.UpdateValue(ScientificFloat(2, 6), 1.f, [&] { ++completed; });
    // Setting a format normally rewrites the label at once, as the first test shows; with the
    // label gone there is nothing to write to.
    animator.SetFormat(nullptr);
    app->StepSeconds(1.5);
    // A count started without a label does not jump to its target of 2e6 either: the value stays
    // where the earlier count stopped, and the callback is not run.
    EXPECT_EQ(static_cast<double>(animator.GetValue()), static_cast<double>(stopped));
    EXPECT_FALSE(animator.IsCounting());
    EXPECT_EQ(completed, 0);
}

}  // namespace
}  // namespace crayon
