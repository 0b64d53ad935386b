// The praise word: which word it picks, the grow-stay-shrink timing on the test clock, a new
// word cutting the previous one short, a text destroyed mid-animation, and a picture mid-pop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/assets/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "src/game/screens/elements/success_words_element.h"
#include "src/game/screens/register_game_components.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// Runs the praise word in a small scene built in code and follows its scale, visibility and
// callbacks step by step. Make clears the process-wide state before it builds the application, the
// canvas and the element, and TearDown destroys the application before clearing that state again.
// The tests shoot a word, advance the clock and check what is left, down to the number of active
// tweens.
class SuccessWordsTest : public ::testing::Test {
protected:
    void SetUp() override { Make(testing_support::HeadlessTestConfig()); }
    void Make(engine::AppConfig config) {
        engine::ResetProcessState();
        engine::Tweens::KillAll();
        // A fixed seed makes the picked words the same on every run.
        engine::Random::InitState(1234);
        app = std::make_unique<engine::Application>(config);
        engine::Scene& scene = app->GetScene();
        auto& canvas = engine::UiBuilder::CreateCanvas(scene, "Canvas");
        element = &CreateSuccessWordsElement(scene, canvas.GetTransform());
        word = element->GetSuccessWord();
        app->Step();
    }
    void TearDown() override {
        app.reset();
        engine::Tweens::KillAll();
        engine::ResetProcessState();
    }
    float Scale() const { return word->GetTransform().GetLocalScale().x; }
    bool Shown() const { return word->GetGameObject().ActiveSelf(); }

    std::unique_ptr<engine::Application> app;
    SuccessWordsElement* element = nullptr;
    engine::Text* word = nullptr;
};

TEST_F(SuccessWordsTest, IsRegisteredAndListsItsFields) {
    RegisterGameComponents();
    const auto* registration = engine::ComponentRegistry::Find("SuccessWordsElement");
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(registration->accepts(*element));
    // The order counts too, and "VeryGood" is listed without a space.
    EXPECT_EQ(element->SuccessWords(),
              (std::vector<std::string>{"Great", "Excellent", "Perfect", "Amazing", "VeryGood"}));
}

TEST_F(SuccessWordsTest, StartsHiddenAndPicksEveryWordOfTheList) {
    EXPECT_FALSE(Shown());
    std::set<std::string> seen;
    // If the five words are equally likely, 60 draws miss a given one with a chance of 0.8^60,
    // about 1 in 650,000. No time passes between the shots, so the text has to change within the
    // call itself.
    for (int i = 0; i < 60; ++i) {
        element->ShootRandomWord();
        const std::string shown = word->GetText();
        EXPECT_NE(std::find(element->SuccessWords().begin(), element->SuccessWords().end(), shown),
                  element->SuccessWords().end())
            << shown;
        // Every layer of the word (the face over the shadow) shows the same word.
        auto* face = word->GetTransform().GetChild(0)->GetGameObject().GetComponent<engine::Text>();
        EXPECT_EQ(face->GetText(), shown);
        seen.insert(shown);
    }
    EXPECT_EQ(seen.size(), 5u);

    element->SetSuccessWords({"Wow"});
    element->ShootRandomWord();
    EXPECT_EQ(word->GetText(), "Wow");
}

TEST_F(SuccessWordsTest, AnEmptyListOrAMissingTextShowsNothing) {
    engine::LogCapture log;
    // With nothing to pick from, the call warns and leaves the word switched off.
    element->SetSuccessWords({});
    element->ShootRandomWord();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "no words"));
}

// The two seconds are about 0.5 of growth, 1.0 of stay and 0.5 of shrinking; the sample windows
// below follow from that.
TEST_F(SuccessWordsTest, GrowsStaysAndShrinksAwayInTwoSeconds) {
    int started = 0, completed = 0;
    double completedAt = -1;
    double t = 0;
    element->ShootRandomWord([&] { ++started; },
                             [&] {
                                 ++completed;
                                 // The callback runs inside Step, before t is advanced, so this
                                 // time lags by one step of 0.02. The tolerance of 0.041 allows
                                 // for two.
                                 completedAt = t;
                                 EXPECT_TRUE(Shown());  // switched off only after the callback
                             });
    EXPECT_TRUE(Shown());
    // Right after the call the word is switched on at size zero, and the start callback waits for
    // the first animation step.
    EXPECT_EQ(Scale(), 0.f);
    EXPECT_EQ(started, 0);

    float peak = 0;
    std::vector<std::pair<double, float>> samples;
    while (t < 2.5) {
        app->Step();
        t += 0.02;
        peak = std::max(peak, Scale());
        samples.emplace_back(t, Scale());
        if (samples.size() == 1) {
            EXPECT_EQ(started, 1);
        }  // the first animation step
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(completedAt, 2.0, 0.041);
    EXPECT_GT(peak, 1.05f);  // out-back overshoots
    // The windows leave gaps around 0.5 and 1.5 seconds, where a step may fall on either side of a
    // change of phase.
    for (const auto& [time, scale] : samples) {
        if (time > 0.2 && time < 0.48) {
            EXPECT_GT(scale, 0.8f) << time;
        }
        if (time >= 0.54 && time <= 1.5) {
            EXPECT_FLOAT_EQ(scale, 1.f) << time;  // the stay
        }
        if (time > 1.56 && time < 1.7) {
            EXPECT_GT(scale, 1.f) << time;  // in-back pulls out first
        }
    }
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Scale(), 0.f);
    EXPECT_FALSE(element->SuccessWordTween().IsActive());
}

TEST_F(SuccessWordsTest, ASecondWordCutsTheFirstShort) {
    struct Case {
        const char* name;
        double secondAfter;
    };
    // The three moments fall into the phases 0 to 0.5, 0.5 to 1.5 and 1.5 to 2 seconds.
    const Case cases[] = {{"during the growth", 0.3}, {"during the stay", 1.0}, {"during the shrink", 1.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int firstCompleted = 0, secondStarted = 0, secondCompleted = 0;
        element->ShootRandomWord(nullptr, [&] { ++firstCompleted; });
        app->StepSeconds(c.secondAfter);
        element->ShootRandomWord([&] { ++secondStarted; }, [&] { ++secondCompleted; });
        EXPECT_EQ(Scale(), 0.f);  // the new word grows from nothing
        EXPECT_TRUE(Shown());
        app->Step();
        EXPECT_EQ(secondStarted, 1);
        EXPECT_LT(Scale(), 0.5f);
        // The second word is now about 1.52 seconds old and still showing. In the later two cases
        // the first word's end at 2 seconds falls within this span: 1.0 + 1.52 = 2.52.
        app->StepSeconds(1.5);
        EXPECT_TRUE(Shown());  // the first word's end does not hide the second
        app->StepSeconds(0.6);
        // A word that is cut short does not report completion, so callers cannot count on one
        // callback per shot.
        EXPECT_EQ(firstCompleted, 0);
        EXPECT_EQ(secondCompleted, 1);
        EXPECT_FALSE(Shown());
        // Also gives the next case a start without leftover tweens.
        EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
    }
}

TEST_F(SuccessWordsTest, ATextDestroyedMidAnimationEndsItQuietly) {
    int completed = 0;
    element->ShootRandomWord(nullptr, [&] { ++completed; });
    app->StepSeconds(0.7);
    // At 0.7 seconds the word is in its stay, with the shrink and the completion still to come.
    app->GetScene().Destroy(word->GetGameObject());
    app->StepSeconds(2.5);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
    engine::LogCapture log;
    element->ShootRandomWord();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "no text"));
}

TEST_F(SuccessWordsTest, AnElementDestroyedMidAnimationLeavesNothingRunning) {
    int completed = 0;
    element->ShootRandomWord(nullptr, [&] { ++completed; });
    app->StepSeconds(0.3);
    // Here the element goes while its text remains, so the animation has to end with the element
    // and not just with the text.
    app->GetScene().Destroy(*element);
    app->StepSeconds(2.5);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

TEST_F(SuccessWordsTest, ScreenshotMidPop) {
    engine::AppConfig config = testing_support::OffscreenTestConfig(540, 960);
    // The headless application from SetUp has to go before Make resets the process-wide state and
    // builds one that draws.
    app.reset();
    Make(config);
    // Machines without a graphics context skip the test instead of failing it.
    if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
    element->SetSuccessWords({"Excellent"});
    element->ShootRandomWord();
    app->StepSeconds(0.3);  // growing, past its overshoot point
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(app->CaptureFrame(rgba, width, height));
    ASSERT_TRUE(app->SaveScreenshot((testing_support::TestOutputDir() / "success_word_mid_pop.png").string()));
    // The yellow face shows in the band where the word sits (68% up the screen).
    int yellow = 0, shadow = 0;
    // Here y counts from the bottom. At a height of 960 the centre is 652, and the band runs from
    // 592 up to 712.
    const int yTop = static_cast<int>(height * 0.68f) + 60, yBottom = static_cast<int>(height * 0.68f) - 60;
    for (int y = yBottom; y < yTop; ++y) {
        for (int x = 0; x < width; ++x) {
            // The captured rows start at the top, so y is flipped: 592 reads row 960 - 1 - 592 =
            // 367. Four bytes make one pixel.
            size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
            int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            if (r > 200 && g > 160 && b < 90) ++yellow;
            if (r < 110 && g < 60 && b > 70) ++shadow;
        }
    }
    // The limits are far below the size of the band, so small differences in edge smoothing do not
    // matter.
    EXPECT_GT(yellow, 500);
    EXPECT_GT(shadow, 100);
}

}  // namespace
}  // namespace crayon
