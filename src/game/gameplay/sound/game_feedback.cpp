/*
 * Turns one game moment into a sound on the attached mixer and a vibration tap, and raises an
 * event for each. Play first drops a repeat of the same sound and step within a frame, then treats
 * sound and tap apart, each under its own switch. The switches, the mixer pointer and the record
 * of last plays are static state shared by all callers. Clips, gains and pitch come from
 * SoundBank, which AttachMixer builds ahead of the first sound.
 */
#include "src/game/gameplay/sound/game_feedback.h"

#include <array>

#include "engine/audio/haptics.h"
#include "engine/audio/mixer.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/sound/sound_bank.h"

namespace crayon {

// The events are allocated once and not deleted, so handlers can still be removed while other
// statics are destroyed at exit.
engine::Event<GameSound, int>& GameFeedback::SoundPlayed = *new engine::Event<GameSound, int>();
engine::Event<int>& GameFeedback::Vibrated = *new engine::Event<int>();
bool GameFeedback::_soundOn = true;
bool GameFeedback::_vibrationOn = true;
engine::Mixer* GameFeedback::_mixer = nullptr;

namespace {
// The frame and step each sound last played at, so that one moment plays it once.
struct LastPlayed {
    // -1 marks a sound not yet played, so a first play at frame 0, step 0 is not taken for a
    // repeat.
    int frame = -1;
    int step = 0;
};
std::array<LastPlayed, static_cast<size_t>(GameSound::Count)> g_last{};
}  // namespace

int GameFeedback::VibrationMilliseconds(GameSound sound) {
    switch (sound) {
        case GameSound::BlockerHit: return 40;
        case GameSound::CutterSlice: return 30;
        case GameSound::Boost: return 60;
        case GameSound::Claim: return 50;
        default: return 0;
    }
}

void GameFeedback::Play(GameSound sound, int step) {
    const size_t index = static_cast<size_t>(sound);
    if (index >= g_last.size()) return;
    LastPlayed& last = g_last[index];
    const int frame = engine::Time::FrameCount();
    // Just the latest step is kept per sound: steps 1, 1, 2 in one frame play twice, while 1, 2, 1
    // play three times.
    if (last.frame == frame && last.step == step) return;
    last = {frame, step};

    if (_soundOn) {
        // Without a mixer the event below is still raised.
        if (_mixer) {
            const SoundBank& bank = SoundBank::Instance();
            _mixer->Play(bank.Clip(sound), bank.Gain(sound), SoundBank::StepPitch(step));
        }
        SoundPlayed.Invoke(sound, step);
    }
    if (const int ms = VibrationMilliseconds(sound); ms > 0 && _vibrationOn) {
        engine::Haptics::Tap(0.6f, ms);
        Vibrated.Invoke(ms);
    }
}

void GameFeedback::ApplyStoredSettings() {
    PlayerData& data = PlayerData::Instance();
    SetSoundOn(data.Sound());
    SetVibrationOn(data.Vibration());
}

void GameFeedback::SetSoundOn(bool on) {
    if (_soundOn && !on && _mixer) _mixer->StopAll();
    _soundOn = on;
}

void GameFeedback::AttachMixer(engine::Mixer* mixer) {
    // The clips are made now, at start-up, not at the first sound of a run.
    if (mixer) SoundBank::Instance();
    _mixer = mixer;
}

void GameFeedback::ResetForTests() {
    _soundOn = true;
    _vibrationOn = true;
    _mixer = nullptr;
    // Old frame numbers must go too, or a play in the next test could match one and be dropped.
    g_last = {};
    SoundPlayed.Clear();
    Vibrated.Clear();
}

ENGINE_PROCESS_STATE_RESET(GameFeedback, engine::ProcessState::kDefault) { GameFeedback::ResetForTests(); }

}  // namespace crayon
