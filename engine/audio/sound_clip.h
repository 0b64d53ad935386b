#pragma once

#include <vector>

namespace engine {

// A short mono sound held in memory, samples in [-1, 1]. Clips are built once at start-up and
// never change while a mixer may read them.
struct SoundClip {
    static constexpr int kSampleRate = 48000;
    std::vector<float> samples;
    int sampleRate = kSampleRate;

    float Seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }
    // The largest absolute sample.
    float Peak() const;
};

}  // namespace engine
