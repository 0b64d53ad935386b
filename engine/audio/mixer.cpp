#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Mixer::Play(const SoundClip& clip, float gain, float pitch, float pan) {
    if (clip.samples.empty() || gain <= 0 || pitch <= 0) return false;
    const uint32_t written = _written.load(std::memory_order_relaxed);
    if (written - _read.load(std::memory_order_acquire) >= kQueue) return false;
    _requests[written % kQueue] = Request{&clip, gain, pitch, std::clamp(pan, -1.f, 1.f)};
    _written.store(written + 1, std::memory_order_release);
    return true;
}

void Mixer::StopAll() { _stopGeneration.fetch_add(1, std::memory_order_release); }

int Mixer::ActiveVoices() const {
    return static_cast<int>(
        std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.clip != nullptr; }));
}

void Mixer::Start(const Request& request) {
    // A free voice, else the one nearest its end: a new sound matters more than a tail.
    Voice* target = nullptr;
    double leastLeft = 0;
    for (Voice& voice : _voices) {
        if (!voice.clip) {
            target = &voice;
            break;
        }
        const double left = (static_cast<double>(voice.clip->samples.size()) - voice.position) / voice.step;
        if (!target || left < leastLeft) {
            target = &voice;
            leastLeft = left;
        }
    }
    const SoundClip& clip = *request.clip;
    // Equal-power panning.
    const float angle = (request.pan + 1) * 0.25f * 3.14159265f;
    target->clip = &clip;
    target->position = 0;
    target->step = request.pitch * static_cast<double>(clip.sampleRate) / static_cast<double>(_outputRate);
    target->left = request.gain * std::cos(angle) * 1.41421356f;
    target->right = request.gain * std::sin(angle) * 1.41421356f;
}

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    const uint32_t written = _written.load(std::memory_order_acquire);
    uint32_t read = _read.load(std::memory_order_relaxed);
    const uint32_t stop = _stopGeneration.load(std::memory_order_acquire);
    if (stop != _stopSeen) {
        // Sounds still waiting were asked for before the stop (or in the same instant): they go too.
        _stopSeen = stop;
        for (Voice& voice : _voices) voice.clip = nullptr;
        read = written;
    }
    for (; read != written; ++read) Start(_requests[read % kQueue]);
    _read.store(read, std::memory_order_release);

    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.f);
    for (Voice& voice : _voices) {
        if (!voice.clip) continue;
        const std::vector<float>& s = voice.clip->samples;
        const double last = static_cast<double>(s.size() - 1);
        for (int f = 0; f < frames; ++f) {
            if (voice.position >= last) {
                voice.clip = nullptr;
                break;
            }
            const size_t i = static_cast<size_t>(voice.position);
            const float frac = static_cast<float>(voice.position - static_cast<double>(i));
            const float value = s[i] + (s[i + 1] - s[i]) * frac;
            out[2 * f] += value * voice.left;
            out[2 * f + 1] += value * voice.right;
            voice.position += voice.step;
        }
    }

    // The limiter: the gain drops at once to whatever keeps a sample under the ceiling and
    // recovers over about 80 ms, so loud moments duck smoothly instead of clipping.
    const float master = std::max(0.f, _master.load(std::memory_order_relaxed));
    const float release = 1.f - std::exp(-1.f / (0.08f * static_cast<float>(_outputRate)));
    for (int f = 0; f < frames; ++f) {
        float& l = out[2 * f];
        float& r = out[2 * f + 1];
        l *= master;
        r *= master;
        const float peak = std::max(std::abs(l), std::abs(r));
        const float wanted = peak > kCeiling ? kCeiling / peak : 1.f;
        if (wanted < _limiterGain) _limiterGain = wanted;
        else _limiterGain += (wanted - _limiterGain) * release;
        // The recovery may overshoot what this very sample allows.
        const float gain = std::min(_limiterGain, wanted);
        l *= gain;
        r *= gain;
    }
}

}  // namespace engine
