#include "engine/audio/audio_output.h"

#include <SDL2/SDL.h>

#include <cstdio>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

// While SDL looks for a device, the sound libraries under it (ALSA's above all) print their own
// complaints straight to the error output of a machine without sound; SDL's error says the same
// in one line, so their lines are dropped. Opening runs once, on the main thread, at start-up.
class QuietErrorOutput {
public:
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    QuietErrorOutput() {
        std::fflush(stderr);
        _saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietErrorOutput() {
        if (_saved < 0) return;
        std::fflush(stderr);
        dup2(_saved, STDERR_FILENO);
        close(_saved);
    }

private:
    int _saved = -1;
#endif
};

}  // namespace

bool AudioOutput::Open(Mixer& mixer) {
    if (_device) return true;
    [[maybe_unused]] QuietErrorOutput quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _error = SDL_GetError();
        return false;
    }
    _sdlStarted = true;
    SDL_AudioSpec want{};
    want.freq = SoundClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 10 ms: short enough that a hit sounds with its frame
    want.callback = &AudioOutput::Pull;
    want.userdata = this;
    SDL_AudioSpec have{};
    _mixer = &mixer;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        _error = SDL_GetError();
        _mixer = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _sdlStarted = false;
        return false;
    }
    _device = device;
    if (const char* driver = SDL_GetCurrentAudioDriver()) _driver = driver;
    mixer.SetOutputRate(have.freq);
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void AudioOutput::Close() {
    if (_device) {
        SDL_CloseAudioDevice(_device);  // waits for the audio thread to leave Pull
        _device = 0;
    }
    _mixer = nullptr;
    if (_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _sdlStarted = false;
    }
}

void AudioOutput::Pull(void* self, unsigned char* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    float* out = reinterpret_cast<float*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (output->_mixer) output->_mixer->Render(out, frames);
    else SDL_memset(stream, 0, static_cast<size_t>(bytes));
}

}  // namespace engine
