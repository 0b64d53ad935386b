#pragma once

namespace engine {

// Short vibration taps: SDL's haptic interface on devices that have one (phones, pads), the
// browser's vibrate call on the web. Without a vibrator every call is a harmless no-op.
class Haptics {
public:
    // Looks for a vibrator; true when one can be used. Safe to call again.
    static bool Open();
    static void Close();
    static bool IsAvailable();
    // A tap of `milliseconds` at `strength` in (0, 1]; returns at once.
    static void Tap(float strength, int milliseconds);
};

}  // namespace engine
