/*
 * Keeps at most one rumble device open in g_haptic: Open picks the first that supports simple
 * rumble, Tap plays on it, and Close releases the device before the subsystem it came from.
 */
#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/audio/haptics.h"

namespace engine {

namespace {
SDL_Haptic* g_haptic = nullptr;
bool g_started = false;
}  // namespace

bool Haptics::Open() {
    if (g_haptic) return true;
    // Stays set when no usable device turns up, so a later Open rescans without raising SDL's
    // subsystem count again, and Close's single quit still balances it.
    if (!g_started) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
        g_started = true;
    }
    for (int i = 0; i < SDL_NumHaptics() && !g_haptic; ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) continue;
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) g_haptic = haptic;
        else SDL_HapticClose(haptic);
    }
    return g_haptic != nullptr;
}

void Haptics::Close() {
    if (g_haptic) SDL_HapticClose(g_haptic);
    g_haptic = nullptr;
    if (g_started) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    g_started = false;
}

bool Haptics::IsAvailable() { return g_haptic != nullptr; }

void Haptics::Tap(float strength, int milliseconds) {
    if (!g_haptic || milliseconds <= 0) return;
    SDL_HapticRumblePlay(g_haptic, std::clamp(strength, 0.f, 1.f), static_cast<Uint32>(milliseconds));
}

}  // namespace engine
