/*
 * Turns the first SIGINT or SIGTERM into a flag for the program to poll, and lets a second one end
 * the process.
 */
#include "engine/app/quit_signals.h"

#include <SDL2/SDL.h>

#include <csignal>

namespace engine {

namespace {
volatile std::sig_atomic_t g_received = 0;

extern "C" void OnQuitSignal(int signal) {
    if (g_received != 0) {
        // Second request: the default action, which ends the process now.
        std::signal(signal, SIG_DFL);
        // The signal stays blocked while its own handler runs, so the raised one takes effect on
        // return.
        std::raise(signal);
        return;
    }
    g_received = signal;
}
}  // namespace

void QuitSignals::Install() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int QuitSignals::Received() { return g_received; }

void QuitSignals::ResetForTests() { g_received = 0; }

}  // namespace engine
