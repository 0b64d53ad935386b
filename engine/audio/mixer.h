#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/sound_clip.h"

namespace engine {

// A small software mixer: a fixed set of voices summed into stereo, then through a limiter so
// that any number of overlapping sounds never clips.
//
// Two threads meet here and nothing is locked. The game thread calls Play, StopAll and
// SetMasterGain: they write into a fixed ring of requests and atomics, so they never block and
// never allocate. The audio thread calls Render, which takes the requests and mixes. A clip
// given to Play must outlive the mixer's use of it (the game's clips live for the process).
class Mixer {
public:
    static constexpr int kVoices = 24;
    static constexpr int kQueue = 64;
    // The limiter's ceiling: the loudest output sample.
    static constexpr float kCeiling = 0.89f;

    explicit Mixer(int outputRate = SoundClip::kSampleRate) : _outputRate(outputRate) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Game thread. `pitch` scales the playback speed (2 is an octave up), `pan` runs from -1
    // (left) to 1 (right). False when the request ring is full (the sound is dropped).
    bool Play(const SoundClip& clip, float gain = 1, float pitch = 1, float pan = 0);
    // Game thread: every voice falls silent at the next mix, and sounds not yet started are
    // dropped.
    void StopAll();
    void SetMasterGain(float gain) { _master.store(gain, std::memory_order_relaxed); }
    float MasterGain() const { return _master.load(std::memory_order_relaxed); }

    // Set before the audio thread starts.
    void SetOutputRate(int rate) { _outputRate = rate > 0 ? rate : SoundClip::kSampleRate; }
    int OutputRate() const { return _outputRate; }

    // Audio thread: writes `frames` interleaved stereo frames (2 * frames floats).
    void Render(float* out, int frames);
    // Audio thread (or a test): how many voices are sounding.
    int ActiveVoices() const;

private:
    struct Request {
        const SoundClip* clip = nullptr;
        float gain = 1, pitch = 1, pan = 0;
    };
    struct Voice {
        const SoundClip* clip = nullptr;
        double position = 0;  // in clip samples
        double step = 1;      // clip samples per output frame
        float left = 0, right = 0;
    };
    void Start(const Request& request);

    std::array<Request, kQueue> _requests{};
    std::atomic<uint32_t> _written{0};  // requests the game thread has put in
    std::atomic<uint32_t> _read{0};     // requests the audio thread has taken
    std::atomic<uint32_t> _stopGeneration{0};
    uint32_t _stopSeen = 0;
    std::atomic<float> _master{1};
    int _outputRate;
    std::array<Voice, kVoices> _voices{};
    float _limiterGain = 1;
};

}  // namespace engine
