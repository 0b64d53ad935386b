/*
 * Builds a clip by addition: each Add mixes one layer into the shared buffer _clip, and Finish
 * scales the sum, fades its ends and hands it over, leaving an empty buffer. The noise state runs
 * on through later layers and clips, so reordering noise layers changes their samples.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

float SoundClip::Peak() const {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

float Synth::NextNoise() {
    // xorshift32: the same clip on every run.
    _noise ^= _noise << 13;
    _noise ^= _noise >> 17;
    _noise ^= _noise << 5;
    // Maps the 32-bit state to -1..1. The state never reaches zero, where xorshift would stick,
    // because the constructor replaces a zero seed.
    return static_cast<float>(_noise) / 2147483648.f - 1.f;
}

Synth& Synth::Add(const ToneLayer& layer) {
    const int rate = _clip.sampleRate;
    const size_t first = static_cast<size_t>(std::max(0.f, layer.at) * rate);
    const size_t count = static_cast<size_t>(std::max(0.f, layer.duration) * rate);
    if (count == 0) return *this;
    // Only ever grows the buffer, so layers may overlap or come in any order: at 0.5 s for 0.25 s
    // at 48000 Hz needs 36000 samples.
    if (_clip.samples.size() < first + count) _clip.samples.resize(first + count, 0.f);
    constexpr double kTwoPi = 6.283185307179586;
    double phase = 0;
    float smoothed = 0;
    const double ratio = layer.endHz / std::max(1.f, layer.startHz);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        const double hz = layer.startHz * std::pow(ratio, t);
        // Phase is summed step by step because the pitch moves: gliding from 440 to 880 Hz, it is
        // about 622 Hz halfway. Wrapping to 0..1 keeps precision over long layers.
        phase += hz / rate;
        phase -= std::floor(phase);
        float value = 0;
        switch (layer.wave) {
            case Wave::Sine: value = static_cast<float>(std::sin(kTwoPi * phase)); break;
            case Wave::Triangle: value = static_cast<float>(4 * std::abs(phase - 0.5) - 1); break;
            // A square softened to its first three harmonics: bright without harsh aliasing.
            case Wave::Square:
                value = static_cast<float>(
                    (std::sin(kTwoPi * phase) + std::sin(3 * kTwoPi * phase) / 3 + std::sin(5 * kTwoPi * phase) / 5) *
                    0.8);
                break;
            case Wave::Noise:
                smoothed += std::clamp(layer.brightness, 0.01f, 1.f) * (NextNoise() - smoothed);
                value = smoothed;
                break;
        }
        const float seconds = static_cast<float>(i) / static_cast<float>(rate);
        const float attack = layer.attack > 0 ? std::min(1.f, seconds / layer.attack) : 1.f;
        // The decay reaches silence exactly at the layer's end.
        const float decay = static_cast<float>(std::exp(-layer.decay * t) * (1 - t));
        _clip.samples[first + i] += value * layer.gain * attack * decay;
    }
    return *this;
}

SoundClip Synth::Finish(float peak) {
    SoundClip clip = std::move(_clip);
    _clip = SoundClip{};
    const float current = clip.Peak();
    // An empty or silent clip has no peak to divide by and stays as it is.
    if (current > 0) {
        const float scale = peak / current;
        for (float& s : clip.samples) s *= scale;
    }
    // At 48000 Hz this is 96 samples per end; the cap of half the clip keeps the two fades from
    // overlapping.
    const size_t fade = std::min(clip.samples.size() / 2, static_cast<size_t>(clip.sampleRate / 500));  // 2 ms
    for (size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        clip.samples[i] *= k;
        clip.samples[clip.samples.size() - 1 - i] *= k;
    }
    return clip;
}

}  // namespace engine
