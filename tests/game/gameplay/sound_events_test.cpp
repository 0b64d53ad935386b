// What the player hears and feels over a whole level: the fixture level played by a finger
// through the UI event system, with the sounds and vibration taps recorded as they happen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "src/game/gameplay/behaviours/upgrade_button_behaviour.h"
#include "src/game/gameplay/sound/game_feedback.h"
#include "src/game/gameplay/sound/sound_bank.h"
#include "tests/game/gameplay/crayon_fixture.h"

namespace crayon {
namespace {

class SoundEventsTest : public testing_crayon::CrayonWorld {
protected:
    void SetUp() override {
        CrayonWorld::SetUp();
        _soundToken =
            GameFeedback::SoundPlayed.Add([this](GameSound sound, int step) { sounds.emplace_back(sound, step); });
        _tapToken = GameFeedback::Vibrated.Add([this](int ms) { taps.push_back(ms); });
    }
    void TearDown() override { CrayonWorld::TearDown(); }

    // Press in the middle and keep the finger down; slide right into the blocker once the
    // pick-up is taken, then back to the middle for the dots.
    void PlayTheLevel() {
        ListenForCompletion();
        // A seed under which the blocker stands up as the crayon comes by.
        engine::Random::InitState(6);
        level = LoadLevel("TestLevels/Level_Straight");
        ASSERT_NE(level.stack, nullptr);
        app->Step();
        const float w = static_cast<float>(Config().width), h = static_cast<float>(Config().height);
        const engine::Vector2 middle(w / 2, h * 0.35f), right = middle + engine::Vector2(w * 0.3f, 0);
        script = std::make_unique<engine::ScriptedInput>();
        script->Press(0.2, middle)
            .Drag(1.6, middle, right, 0.4, 20, 0, false)
            .Drag(3.4, right, middle, 0.5, 25, 0, false);
        for (int frame = 0; frame < 40 * 50 && completions.empty(); ++frame) app->Step();
        ASSERT_EQ(completions, std::vector<bool>{true});
    }

    // The sounds in order, a run of the same sound written once ("Dot x5").
    std::vector<std::string> Runs() const {
        std::vector<std::string> runs;
        GameSound previous = GameSound::Count;
        int count = 0;
        auto flush = [&] {
            if (count == 0) return;
            std::string name(GameSoundName(previous));
            runs.push_back(count > 1 ? name + " x" + std::to_string(count) : name);
        };
        for (const auto& [sound, step] : sounds) {
            if (sound == previous) {
                ++count;
                continue;
            }
            flush();
            previous = sound;
            count = 1;
        }
        flush();
        return runs;
    }
    std::vector<int> Steps(GameSound wanted) const {
        std::vector<int> steps;
        for (const auto& [sound, step] : sounds)
            if (sound == wanted) steps.push_back(step);
        return steps;
    }

    testing_crayon::TestLevel level;
    std::vector<std::pair<GameSound, int>> sounds;
    std::vector<int> taps;

private:
    engine::EventToken _soundToken, _tapToken;
};

TEST_F(SoundEventsTest, TheFixtureLevelSoundsEveryEventInOrder) {
    PlayTheLevel();
    if (HasFatalFailure()) return;
    const std::vector<std::string> runs = Runs();
    std::string all;
    for (const std::string& r : runs) all += r + ", ";
    SCOPED_TRACE(all);
    // The boosting crayon breaks the cutter; the platform is crossed plane by plane.
    EXPECT_EQ(runs, (std::vector<std::string>{"PickUp", "BlockerHit", "Dot x12", "Boost", "ObstacleSmash", "Plane x7",
                                              "Win"}));
    // The dots of the row and the planes climb in pitch, one step each.
    for (GameSound climbing : {GameSound::Dot, GameSound::Plane}) {
        const std::vector<int> steps = Steps(climbing);
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], static_cast<int>(i)) << GameSoundName(climbing);
    }
    // The blocker and the boost buzz; nothing else of the run does.
    EXPECT_EQ(taps, (std::vector<int>{GameFeedback::VibrationMilliseconds(GameSound::BlockerHit),
                                      GameFeedback::VibrationMilliseconds(GameSound::Boost)}));
}

TEST_F(SoundEventsTest, EachSettingSilencesOnlyItsOwnFeedback) {
    struct Case {
        bool sound, vibration;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(std::string("sound ") + (c.sound ? "on" : "off") + ", vibration " + (c.vibration ? "on" : "off"));
        sounds.clear();
        taps.clear();
        PlayerData::Instance().SetSound(c.sound);
        PlayerData::Instance().SetVibration(c.vibration);
        GameFeedback::ApplyStoredSettings();
        GameFeedback::Play(GameSound::BlockerHit);
        app->Step();
        GameFeedback::Play(GameSound::Dot, 2);
        EXPECT_EQ(sounds.size(), c.sound ? 2u : 0u);
        EXPECT_EQ(taps.size(), c.vibration ? 1u : 0u);
    }
}

TEST_F(SoundEventsTest, OneMomentPlaysASoundOnce) {
    // Several parts meeting one blade in the same step slice once; the next coin of a burst in
    // the same frame still ticks.
    GameFeedback::Play(GameSound::CutterSlice);
    GameFeedback::Play(GameSound::CutterSlice);
    GameFeedback::Play(GameSound::CoinLanded, 0);
    GameFeedback::Play(GameSound::CoinLanded, 1);
    app->Step();
    GameFeedback::Play(GameSound::CutterSlice);
    EXPECT_EQ(sounds, (std::vector<std::pair<GameSound, int>>{{GameSound::CutterSlice, 0},
                                                              {GameSound::CoinLanded, 0},
                                                              {GameSound::CoinLanded, 1},
                                                              {GameSound::CutterSlice, 0}}));
    EXPECT_EQ(taps.size(), 2u);
}

TEST_F(SoundEventsTest, AnUpgradeSoundsOnlyWhenBought) {
    engine::Scene& scene = GetScene();
    engine::Canvas& canvas = engine::UiBuilder::CreateCanvas(scene, "Upgrades", 5);
    scene.SuspendActivation();
    engine::GameObject& root =
        engine::UiBuilder::CreateElement(scene, "Upgrade", canvas.GetTransform(), {0, -600}, {400, 300});
    engine::GameObject& face =
        engine::UiBuilder::CreateElement(scene, "Button", root.GetTransform(), {0, 0}, {400, 300});
    face.AddComponent<engine::Image>();
    engine::Button& button = face.AddComponent<engine::Button>();
    auto& upgrade = root.AddComponent<UpgradeButtonBehaviour>();
    upgrade._button.Reset(&button);
    upgrade._type = UpgradeTypes::Income;
    scene.ResumeActivation(&root);
    PlayerData::Instance().SetCurrencyAmount(100);
    Run(0.6);
    ASSERT_TRUE(button.Press());
    app->Step();
    button.SetInteractable(true);  // pressed again although it can no longer be paid
    button.Press();
    EXPECT_EQ(sounds, (std::vector<std::pair<GameSound, int>>{{GameSound::UpgradeBought, 0}}));
}

}  // namespace
}  // namespace crayon

namespace crayon {
namespace {

// Every sound exists, is short and leaves headroom for others to overlap it.
TEST(SoundBankTest, EverySoundIsShortAndLight) {
    const SoundBank& bank = SoundBank::Instance();
    for (int i = 0; i < static_cast<int>(GameSound::Count); ++i) {
        const GameSound sound = static_cast<GameSound>(i);
        SCOPED_TRACE(std::string(GameSoundName(sound)));
        const engine::SoundClip& clip = bank.Clip(sound);
        EXPECT_GT(clip.Seconds(), 0.02f);
        EXPECT_LT(clip.Seconds(), 1.f);
        EXPECT_GT(clip.Peak(), 0.2f);
        EXPECT_LE(clip.Peak() * bank.Gain(sound), 0.7f);
        // No click at either end.
        EXPECT_LT(std::abs(clip.samples.front()) + std::abs(clip.samples.back()), 1e-3f);
    }
    // A run climbs and then holds two octaves up.
    EXPECT_FLOAT_EQ(SoundBank::StepPitch(0), 1.f);
    EXPECT_GT(SoundBank::StepPitch(3), SoundBank::StepPitch(2));
    EXPECT_FLOAT_EQ(SoundBank::StepPitch(10), 4.f);
    EXPECT_FLOAT_EQ(SoundBank::StepPitch(25), 4.f);
}

}  // namespace
}  // namespace crayon
