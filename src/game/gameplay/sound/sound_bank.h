#pragma once

#include <array>

#include "engine/audio/sound_clip.h"
#include "src/game/gameplay/sound/game_sound.h"

namespace crayon {

// The game's sounds, synthesised in code when first asked for: short, light and bright, each
// peaking well under full scale so that a row of dots or a burst of coins can overlap.
class SoundBank {
public:
    static const SoundBank& Instance();
    const engine::SoundClip& Clip(GameSound sound) const { return _clips[static_cast<size_t>(sound)]; }
    // How loud the sound plays, and whether its step raises its pitch.
    float Gain(GameSound sound) const;
    // The pitch factor of the `step`-th sound of a run: up a major pentatonic scale, capped
    // two octaves up.
    static float StepPitch(int step);

    SoundBank();

private:
    std::array<engine::SoundClip, static_cast<size_t>(GameSound::Count)> _clips;
};

}  // namespace crayon
