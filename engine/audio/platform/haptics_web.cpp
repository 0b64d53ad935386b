#include <emscripten/html5.h>

#include "engine/audio/haptics.h"

namespace engine {

// The browser's navigator.vibrate: phones buzz, everything else ignores it. Its strength is
// fixed by the device.
bool Haptics::Open() { return true; }
void Haptics::Close() {}
bool Haptics::IsAvailable() { return true; }
void Haptics::Tap(float, int milliseconds) {
    if (milliseconds > 0) emscripten_vibrate(milliseconds);
}

}  // namespace engine
