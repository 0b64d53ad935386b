// The mixer: what it sums, how the limiter holds many overlapping sounds under full scale, what
// happens when voices or requests run out, and that a sound played from the game thread costs
// no allocation. The device itself: a machine without one opens nothing and stays harmless, and
// SDL's disk driver records what the mixer plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_app.h"

namespace engine {
namespace {

SoundClip Constant(float value, int samples) {
    SoundClip clip;
    clip.samples.assign(static_cast<size_t>(samples), value);
    return clip;
}

std::vector<float> Render(Mixer& mixer, int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    mixer.Render(out.data(), frames);
    return out;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(MixerTest, AQuietSoundPassesUnchangedCentredAndEndsWithItsClip) {
    Mixer mixer;
    const SoundClip clip = Constant(0.25f, 100);
    ASSERT_TRUE(mixer.Play(clip));
    const std::vector<float> out = Render(mixer, 200);
    // Linear interpolation stops one sample short of the end.
    for (int f = 0; f < 99; ++f) {
        EXPECT_NEAR(out[2 * f], 0.25f, 1e-5f) << f;
        EXPECT_NEAR(out[2 * f + 1], 0.25f, 1e-5f) << f;
    }
    for (int f = 100; f < 200; ++f) EXPECT_EQ(out[2 * f], 0.f) << f;
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(MixerTest, PitchAndPanShapeTheVoice) {
    Mixer mixer;
    const SoundClip clip = Constant(0.2f, 1000);
    mixer.Play(clip, 1, 2.f, 1.f);  // an octave up, fully right
    const std::vector<float> out = Render(mixer, 1000);
    EXPECT_NEAR(out[1], 0.2f * std::sqrt(2.f), 1e-4f);
    EXPECT_NEAR(out[0], 0.f, 1e-4f);
    // Twice the speed: the clip is used up in half the frames.
    EXPECT_GT(std::abs(out[2 * 490 + 1]), 0.1f);
    EXPECT_EQ(out[2 * 510 + 1], 0.f);
}

TEST(MixerTest, ManyLoudSoundsTogetherNeverClip) {
    // A row of dots and a burst of coins at once: every voice busy with a full-scale tone.
    Synth synth;
    ToneLayer tone;
    tone.duration = 0.3f;
    tone.decay = 0;
    synth.Add(tone);
    const SoundClip loud = synth.Finish(1.f);
    Mixer mixer;
    for (int i = 0; i < Mixer::kVoices; ++i) ASSERT_TRUE(mixer.Play(loud, 1, 1 + 0.01f * static_cast<float>(i)));
    const std::vector<float> out = Render(mixer, 48000 / 4);
    EXPECT_LE(Peak(out), Mixer::kCeiling + 1e-6f);
    EXPECT_GT(Peak(out), 0.5f) << "the limiter ducks, it does not silence";
    // Once the crowd is over a lone quiet sound comes back at its own level.
    Render(mixer, 48000);
    const SoundClip quiet = Constant(0.1f, 2000);
    mixer.Play(quiet);
    EXPECT_NEAR(Render(mixer, 1000)[500], 0.1f, 1e-3f);
}

TEST(MixerTest, AFullMixerStealsTheVoiceNearestItsEnd) {
    Mixer mixer;
    const SoundClip longClip = Constant(0.01f, 48000);
    const SoundClip shortClip = Constant(0.3f, 1000);
    for (int i = 0; i < Mixer::kVoices - 1; ++i) mixer.Play(longClip);
    mixer.Play(shortClip);
    Render(mixer, 10);
    ASSERT_EQ(mixer.ActiveVoices(), Mixer::kVoices);
    const SoundClip newcomer = Constant(0.05f, 48000);
    mixer.Play(newcomer);
    // The short sound gave way: the long ones and the newcomer remain.
    EXPECT_NEAR(Render(mixer, 10)[0], 0.01f * (Mixer::kVoices - 1) + 0.05f, 1e-4f);
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kVoices);
}

TEST(MixerTest, RequestsBeyondTheRingAreDroppedAndStopAllSilences) {
    Mixer mixer;
    const SoundClip clip = Constant(0.01f, 48000);
    for (int i = 0; i < Mixer::kQueue; ++i) ASSERT_TRUE(mixer.Play(clip));
    EXPECT_FALSE(mixer.Play(clip)) << "the ring is full until the audio thread mixes";
    EXPECT_FALSE(mixer.Play(SoundClip{})) << "an empty clip plays nothing";
    Render(mixer, 16);
    EXPECT_TRUE(mixer.Play(clip));
    mixer.StopAll();
    EXPECT_EQ(Peak(Render(mixer, 64)), 0.f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(MixerTest, PlayingAllocatesNothing) {
    Mixer mixer;
    const SoundClip clip = Constant(0.1f, 480);
    std::vector<float> out(2 * 256);
    testing_support::AllocationWatch watch;
    for (int i = 0; i < 200; ++i) {
        mixer.Play(clip, 0.5f, 1.5f, -0.3f);
        mixer.Render(out.data(), 256);
    }
    EXPECT_EQ(watch.Count(), 0);
}

// SDL reads its driver from the environment when its audio starts.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_had) setenv(_name, _old.c_str(), 1);
        else unsetenv(_name);
    }

private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

TEST(AudioOutputTest, WithoutADeviceNothingOpensAndPlayingIsHarmless) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Mixer mixer;
    AudioOutput output;
    EXPECT_FALSE(output.Open(mixer));
    EXPECT_FALSE(output.IsOpen());
    EXPECT_FALSE(output.Error().empty());
    const SoundClip clip = Constant(0.1f, 100);
    for (int i = 0; i < 3 * Mixer::kQueue; ++i) mixer.Play(clip);  // fills the ring, then drops
    output.Close();
}

TEST(AudioOutputTest, TheDiskDriverRecordsWhatIsPlayed) {
    testing_support::TempDir dir;
    const std::string file = (dir.Path() / "out.raw").string();
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv target("SDL_DISKAUDIOFILE", file);
    Mixer mixer;
    {
        AudioOutput output;
        ASSERT_TRUE(output.Open(mixer)) << output.Error();
        EXPECT_EQ(output.DriverName(), "disk");
        ToneLayer tone;
        tone.duration = 0.2f;
        Synth synth;
        const SoundClip beep = synth.Add(tone).Finish(0.5f);
        mixer.Play(beep);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    ASSERT_GT(samples.size(), 4800u);
    EXPECT_GT(Peak(samples), 0.3f);
    EXPECT_LE(Peak(samples), Mixer::kCeiling);
}

}  // namespace
}  // namespace engine
