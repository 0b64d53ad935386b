#include "engine/core/time.h"

#include <algorithm>

namespace engine {

namespace {
// Real time counts from the start of the process, not from whoever first asks: this is taken
// while the program's static objects are made, before main (the dynamic loader's millisecond
// or so is all that comes before it).
__attribute__((init_priority(101))) const std::chrono::steady_clock::time_point g_processStart =
    std::chrono::steady_clock::now();
}  // namespace

SystemClock::SystemClock() : _start(g_processStart) {}

double SystemClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
}

int64_t SystemClock::UtcTicks() const {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

namespace {
SystemClock& DefaultClock() {
    static SystemClock clock;
    return clock;
}
Clock* g_clock = nullptr;
}  // namespace

Time::State Time::s;

Clock& Time::GetClock() { return g_clock ? *g_clock : DefaultClock(); }
void Time::SetClock(Clock* clock) { g_clock = clock; }
double Time::RealtimeSinceStartup() { return GetClock().Now(); }
int64_t Time::UtcNowTicks() { return GetClock().UtcTicks(); }

void Time::BeginFrame(double realNow) {
    float unscaled = s.lastRealNow < 0 ? 0.f : static_cast<float>(realNow - s.lastRealNow);
    s.lastRealNow = realNow;
    unscaled = std::max(0.f, unscaled);
    s.unscaledDeltaTime = unscaled;
    s.unscaledTime += unscaled;
    float capped = std::min(unscaled, s.maximumDeltaTime);
    s.deltaTime = capped * s.timeScale;
    s.gameTime += s.deltaTime;
    ++s.frameCount;
}

void Time::Reset() { s = State{}; }

void Stopwatch::Start() {
    if (_running) return;
    _startedAt = Time::RealtimeSinceStartup();
    _running = true;
}

void Stopwatch::Stop() {
    if (!_running) return;
    _elapsed += Time::RealtimeSinceStartup() - _startedAt;
    _running = false;
}

double Stopwatch::ElapsedSeconds() const {
    return _elapsed + (_running ? Time::RealtimeSinceStartup() - _startedAt : 0.0);
}

}  // namespace engine
