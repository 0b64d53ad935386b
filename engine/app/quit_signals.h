#pragma once

namespace engine {

// Ctrl-C (SIGINT) and SIGTERM as a request to quit. The first one only raises a flag that the
// frame loop reads at its next frame, so the quit notices run and everything is saved before the
// process ends normally; a second one ends the process at once, for a quit that hangs. The same
// in every mode: SDL is told to leave these signals alone.
class QuitSignals {
public:
    // Installs the handlers; call before the window opens.
    static void Install();
    // The signal received first, or 0.
    static int Received();
    // Tests: forget a received signal.
    static void ResetForTests();
};

}  // namespace engine
