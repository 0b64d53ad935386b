#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"

namespace engine {

namespace {
constexpr double kStepEpsilon = 1e-6;

using PaceClock = std::chrono::steady_clock;

// Waits until the deadline: a sleep wakes late by up to a millisecond or two, so it sleeps
// short of the deadline and yields the rest of the way.
void WaitUntil(PaceClock::time_point deadline) {
    constexpr auto kSpinMargin = std::chrono::microseconds(1500);
    if (PaceClock::now() + kSpinMargin < deadline) std::this_thread::sleep_until(deadline - kSpinMargin);
    while (PaceClock::now() < deadline) std::this_thread::yield();
}
}  // namespace

int Application::Run() {
    if (_config.mode != AppMode::Headless && !_renderer) {
        Shutdown();
        return 1;
    }
    // Frames start on a schedule of deadlines one budget apart, so the rate holds on average
    // however long each frame and each wait took.
    PaceClock::time_point deadline = PaceClock::now();
    while (!_quitRequested) {
        Step();
        if (_config.seconds > 0 && Time::RealtimeSinceStartup() >= _config.seconds - kStepEpsilon) break;
        // A vsynced window is paced by the swap; otherwise the cap, or 60 by default.
        int fps = Screen::TargetFrameRate();
        bool vsynced = _window && _window->VSyncActive();
        bool paced = !_testClock && (fps > 0 || !vsynced);
        if (!paced) {
            deadline = PaceClock::now();
            continue;
        }
        auto budget =
            std::chrono::duration_cast<PaceClock::duration>(std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60)));
        deadline += budget;
        auto now = PaceClock::now();
        // A frame that overran by more than a whole budget starts the schedule again from now
        // rather than rushing frames to catch up.
        if (now > deadline + budget) deadline = now;
        else WaitUntil(deadline);
    }
    // A picture that was asked for and is missing fails the run, so that a script never takes
    // an old or absent file for the frame it wanted.
    int status = 0;
    if (!_config.screenshotPath.empty()) {
        if (_config.screenshotEvery > 0) {
            if (_screenshotsWritten.empty()) {
                Debug::LogError("[Application] no frame was drawn at a screenshot time; no screenshot");
                status = 1;
            }
        } else if (_config.screenshotAt < 0) {
            if (SaveScreenshot(_config.screenshotPath)) {
                Debug::Log("[Application] screenshot written to " + _config.screenshotPath);
                _screenshotsWritten.push_back(_config.screenshotPath);
            } else {
                status = 1;
            }
        } else if (!_screenshotTaken) {
            Debug::LogError("[Application] no frame was drawn at or after " + std::to_string(_config.screenshotAt) +
                            " s; no screenshot");
            status = 1;
        }
        if (_screenshotFailed) status = 1;
    }
    Shutdown();
    return std::max(status, _exitStatus);
}

}  // namespace engine
