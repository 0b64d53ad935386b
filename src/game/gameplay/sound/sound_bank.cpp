/*
 * Renders one clip per GameSound from layered tones and noise, and gives the gain and pitch factor
 * to play it with. The constructor runs Make for each enumerator and stores the result at the
 * enumerator's index, where Clip looks it up. Clips do not change after that; a step alters only
 * the playback pitch, through StepPitch. The names, the cases in Make and the clip array all
 * follow the order of GameSound, so a new sound has to be added to each.
 */
#include "src/game/gameplay/sound/sound_bank.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/synth.h"

namespace crayon {

using engine::Synth;
using engine::ToneLayer;
using engine::Wave;

// The table is indexed by the enumerator's value, so its order must match GameSound exactly. Count
// and anything above it give an empty view.
std::string_view GameSoundName(GameSound sound) {
    static constexpr std::string_view kNames[] = {
        "PickUp", "BlockerHit", "CutterSlice", "ObstacleSmash", "Dot",           "Boost",      "Plane",
        "Win",    "Lose",       "Claim",       "CoinLanded",    "UpgradeBought", "ButtonPress"};
    const size_t i = static_cast<size_t>(sound);
    return i < std::size(kNames) ? kNames[i] : std::string_view();
}

namespace {

// Note frequencies.
constexpr float C5 = 523.25f, E5 = 659.25f, G5 = 783.99f, A5 = 880.f, C6 = 1046.5f, D6 = 1174.66f, E6 = 1318.51f,
                G6 = 1567.98f, C7 = 2093.f;

// Equal start and end frequencies give a steady note, different ones a glide. Fields not set here,
// such as attack and brightness, keep the defaults of ToneLayer.
ToneLayer Tone(float at, float duration, float startHz, float endHz, Wave wave, float gain, float decay = 4) {
    ToneLayer t;
    t.at = at;
    t.duration = duration;
    t.startHz = startHz;
    t.endHz = endHz;
    t.wave = wave;
    t.gain = gain;
    t.decay = decay;
    return t;
}

// A noise layer is told apart by its brightness, so both frequencies are a fixed 1. The very short
// attack makes it start almost at once, which the knocks and clicks rely on.
ToneLayer Noise(float at, float duration, float brightness, float gain, float decay = 6) {
    ToneLayer t = Tone(at, duration, 1, 1, Wave::Noise, gain, decay);
    t.brightness = brightness;
    t.attack = 0.001f;
    return t;
}

engine::SoundClip Make(GameSound sound) {
    // Each sound passes its own number, and never 0: PickUp gives 1, ButtonPress gives 13.
    Synth s(static_cast<uint32_t>(sound) + 1);
    switch (sound) {
        case GameSound::PickUp:  // a bright upward pop
            s.Add(Tone(0, 0.12f, 620, 1240, Wave::Triangle, 1, 3))
                .Add(Tone(0.02f, 0.1f, 1240, 2480, Wave::Sine, 0.4f, 4));
            return s.Finish(0.55f);
        case GameSound::BlockerHit:  // a soft thump with a knock on top
            s.Add(Tone(0, 0.2f, 220, 70, Wave::Sine, 1, 5)).Add(Noise(0, 0.07f, 0.35f, 0.6f, 8));
            return s.Finish(0.7f);
        case GameSound::CutterSlice:  // a swish and a metal ring
            s.Add(Noise(0, 0.16f, 0.9f, 0.5f, 3)).Add(Tone(0.03f, 0.18f, 2600, 2300, Wave::Sine, 0.45f, 6));
            return s.Finish(0.55f);
        case GameSound::ObstacleSmash:  // a crunchy burst
            s.Add(Noise(0, 0.26f, 0.5f, 1, 5)).Add(Tone(0, 0.18f, 160, 60, Wave::Sine, 0.8f, 5));
            return s.Finish(0.65f);
        case GameSound::Dot:  // a tiny bell; its step climbs a scale
            // Rendered at the pitch of step 0; later dots reuse this clip, raised by StepPitch.
            // The fainter second layer lies an octave above and stops sooner.
            s.Add(Tone(0, 0.11f, E6, E6, Wave::Sine, 1, 6)).Add(Tone(0, 0.06f, E6 * 2, E6 * 2, Wave::Sine, 0.25f, 8));
            return s.Finish(0.4f);
        case GameSound::Boost:  // a rising whoosh with a sparkle
            // The three sparkle notes start 0.08 apart, at 0.18, 0.26 and 0.34, so they follow one
            // another over the end of the sweep, which stops at 0.45.
            s.Add(Tone(0, 0.45f, 300, 1500, Wave::Square, 0.5f, 1.5f))
                .Add(Noise(0, 0.4f, 0.6f, 0.25f, 1))
                .Add(Tone(0.18f, 0.08f, C6, C6, Wave::Sine, 0.35f, 4))
                .Add(Tone(0.26f, 0.08f, E6, E6, Wave::Sine, 0.35f, 4))
                .Add(Tone(0.34f, 0.14f, G6, G6, Wave::Sine, 0.35f, 4));
            return s.Finish(0.6f);
        case GameSound::Plane:  // a chime; each plane a step higher
            s.Add(Tone(0, 0.2f, A5, A5, Wave::Triangle, 1, 4)).Add(Tone(0, 0.12f, A5 * 3, A5 * 3, Wave::Sine, 0.2f, 6));
            return s.Finish(0.5f);
        case GameSound::Win:  // a quick major arpeggio ending on a held chord
            // Notes start every 0.1 but last 0.14, so each runs 0.04 into the next. The last three
            // layers share the start 0.3 and form the chord.
            s.Add(Tone(0, 0.14f, C5, C5, Wave::Triangle, 0.8f, 3))
                .Add(Tone(0.1f, 0.14f, E5, E5, Wave::Triangle, 0.8f, 3))
                .Add(Tone(0.2f, 0.14f, G5, G5, Wave::Triangle, 0.8f, 3))
                .Add(Tone(0.3f, 0.5f, C6, C6, Wave::Triangle, 0.8f, 2.5f))
                .Add(Tone(0.3f, 0.5f, E6, E6, Wave::Sine, 0.3f, 3))
                .Add(Tone(0.3f, 0.5f, G6, G6, Wave::Sine, 0.25f, 3));
            return s.Finish(0.6f);
        case GameSound::Lose:  // two soft falling notes
            // The second note starts at 0.2, just before the first ends at 0.22, so no gap is
            // heard. It slides from about 494 Hz to 461 Hz.
            s.Add(Tone(0, 0.22f, G5, G5 * 0.97f, Wave::Triangle, 0.8f, 3))
                .Add(Tone(0.2f, 0.4f, E5 * 0.75f, E5 * 0.7f, Wave::Triangle, 0.8f, 3));
            return s.Finish(0.5f);
        case GameSound::Claim:  // a bright chord with a shimmer
            s.Add(Tone(0, 0.35f, C6, C6, Wave::Triangle, 0.6f, 3))
                .Add(Tone(0, 0.35f, E6, E6, Wave::Sine, 0.5f, 3))
                .Add(Tone(0.05f, 0.3f, G6, G6, Wave::Sine, 0.4f, 3))
                .Add(Tone(0.1f, 0.25f, C7, C7, Wave::Sine, 0.3f, 4));
            return s.Finish(0.6f);
        case GameSound::CoinLanded:  // a short metallic tick
            s.Add(Tone(0, 0.05f, 2400, 2400, Wave::Sine, 1, 6)).Add(Tone(0, 0.04f, 3600, 3600, Wave::Sine, 0.5f, 8));
            return s.Finish(0.35f);
        case GameSound::UpgradeBought:  // two rising notes and a sparkle
            s.Add(Tone(0, 0.1f, G5, G5, Wave::Triangle, 0.8f, 3))
                .Add(Tone(0.08f, 0.18f, D6, D6, Wave::Triangle, 0.8f, 3))
                .Add(Tone(0.12f, 0.14f, G6, G6, Wave::Sine, 0.3f, 4));
            return s.Finish(0.55f);
        case GameSound::ButtonPress:  // a soft click
            s.Add(Tone(0, 0.035f, 1400, 900, Wave::Sine, 1, 6)).Add(Noise(0, 0.01f, 0.8f, 0.3f, 4));
            return s.Finish(0.4f);
        // There is no default label, so a compiler that checks switches over enums can point out a
        // new sound without a case.
        case GameSound::Count: break;
    }
    return {};
}

}  // namespace

// The first call renders every clip and bears the whole cost; later calls just return the same
// bank.
const SoundBank& SoundBank::Instance() {
    // Made on first use and never freed: the audio thread may read a clip until the process ends.
    static const SoundBank* bank = new SoundBank();
    return *bank;
}

SoundBank::SoundBank() {
    // The array has Count entries, so the loop covers each real sound and stops before Count
    // itself.
    for (size_t i = 0; i < _clips.size(); ++i) _clips[i] = Make(static_cast<GameSound>(i));
}

// Dots and coins come in quick runs whose clips overlap, so they play softer than the default
// 0.85.
float SoundBank::Gain(GameSound sound) const {
    switch (sound) {
        case GameSound::Dot:
        case GameSound::CoinLanded: return 0.7f;
        case GameSound::ButtonPress: return 0.6f;
        default: return 0.85f;
    }
}

// Five scale notes make an octave. Step 7 gives 12 * 1 + kScale[2] = 16 semitones, a factor of
// about 2.52; step 10 and above give 24 semitones, a factor of 4. The clamp also keeps a negative
// step from indexing before the table; it plays at factor 1.
float SoundBank::StepPitch(int step) {
    static constexpr int kScale[] = {0, 2, 4, 7, 9};
    step = std::clamp(step, 0, 10);
    const int semitones = 12 * (step / 5) + kScale[step % 5];
    return std::pow(2.f, static_cast<float>(semitones) / 12.f);
}

}  // namespace crayon
