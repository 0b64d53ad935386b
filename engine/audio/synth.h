#pragma once

#include <cstdint>

#include "engine/audio/sound_clip.h"

namespace engine {

enum class Wave { Sine, Triangle, Square, Noise };

// One layer of a synthesised sound: a wave whose pitch glides from `startHz` to `endHz`
// (exponentially), shaped by a linear attack and an exponential decay to silence at its end.
struct ToneLayer {
    float at = 0;           // start, seconds into the clip
    float duration = 0.1f;  // seconds
    float startHz = 440;
    float endHz = 440;
    Wave wave = Wave::Sine;
    float gain = 1;
    float attack = 0.004f;  // seconds
    // How fast the decay falls: 0 holds the level to the end, larger values fall sooner.
    float decay = 4;
    // Noise only: a one-pole smoothing factor in (0, 1]; lower is duller.
    float brightness = 1;
};

// Builds clips by summing layers into a buffer, deterministically (the noise is seeded).
class Synth {
public:
    explicit Synth(uint32_t seed = 1) : _noise(seed ? seed : 1) {}
    Synth& Add(const ToneLayer& layer);
    // Scales the clip so its peak is `peak`, with short fades at both ends against clicks.
    SoundClip Finish(float peak);

private:
    float NextNoise();
    SoundClip _clip;
    uint32_t _noise;
};

}  // namespace engine
