#pragma once

#include <array>

#include "engine/core/event.h"
#include "src/game/gameplay/sound/game_sound.h"

namespace engine {
class Mixer;
}

namespace crayon {

// What the player hears and feels: the game calls Play where something happens, and this plays
// the sound (while "Sound" is on) and taps the vibrator for the events that buzz (while
// "Vibration" is on). Both are raised as events, so a test can record what the player got.
// Main thread only; playing allocates nothing and never waits on the audio thread.
class GameFeedback {
public:
    // `step` counts along a run of the same sound (the n-th dot of a section, the multiplier of
    // a plane, the n-th coin) and raises its pitch. The same sound at the same step plays once
    // per frame, however many contacts bring it.
    static void Play(GameSound sound, int step = 0);

    // Raised for every sound played, and for every vibration tap (its milliseconds).
    static engine::Event<GameSound, int>& SoundPlayed;
    static engine::Event<int>& Vibrated;

    // The tap a sound brings, in milliseconds (0: none): blocker hit, cutter, boost, claim.
    static int VibrationMilliseconds(GameSound sound);

    static bool SoundOn() { return _soundOn; }
    static bool VibrationOn() { return _vibrationOn; }
    // Reads the "Sound" and "Vibration" stats (after the stat store is initialised).
    static void ApplyStoredSettings();
    // Switches at once; storing is the caller's (the settings popup stores the stats).
    static void SetSoundOn(bool on);
    static void SetVibrationOn(bool on) { _vibrationOn = on; }

    // The mixer sounds play on (none: sounds are only raised). The game binary attaches its
    // device's mixer; tests run without one.
    static void AttachMixer(engine::Mixer* mixer);
    static engine::Mixer* AttachedMixer() { return _mixer; }

    static void ResetForTests();

private:
    static bool _soundOn;
    static bool _vibrationOn;
    static engine::Mixer* _mixer;
};

}  // namespace crayon
