#pragma once

#include <string>

#include "engine/audio/mixer.h"

namespace engine {

// The sound device: SDL's audio, pulling from one mixer on SDL's audio thread. Opening fails
// quietly where there is no device (a headless machine, CI): the game then plays silently.
class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput() { Close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device (SDL_AUDIODRIVER picks the driver) and starts pulling from
    // `mixer`, whose output rate is set to the device's. False, with Error() saying why, when
    // there is none; the mixer must outlive the open device.
    bool Open(Mixer& mixer);
    void Close();
    bool IsOpen() const { return _device != 0; }
    const std::string& Error() const { return _error; }
    const std::string& DriverName() const { return _driver; }

private:
    static void Pull(void* self, unsigned char* stream, int bytes);

    unsigned _device = 0;
    bool _sdlStarted = false;
    Mixer* _mixer = nullptr;
    std::string _error;
    std::string _driver;
};

}  // namespace engine
