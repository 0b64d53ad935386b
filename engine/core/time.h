#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Source of real time. The windowed game reads the monotonic clock; headless tests advance a
// test clock by hand so that every frame and every real-time wait is deterministic.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;  // seconds since an arbitrary start
    // Wall-clock UTC time in 100 ns ticks since 0001-01-01.
    virtual int64_t UtcTicks() const = 0;
};

// The monotonic clock, counting from the start of the process.
class SystemClock final : public Clock {
public:
    SystemClock();
    double Now() const override;
    int64_t UtcTicks() const override;

private:
    std::chrono::steady_clock::time_point _start;
};

class TestClock final : public Clock {
public:
    explicit TestClock(int64_t utcStartTicks = 639000000000000000LL) : _utcStart(utcStartTicks) {}
    double Now() const override { return _now; }
    int64_t UtcTicks() const override { return _utcStart + static_cast<int64_t>(_now * 1e7); }
    void Advance(double seconds) { _now += seconds; }
    void Set(double seconds) { _now = seconds; }

private:
    double _now = 0;
    int64_t _utcStart;
};

inline constexpr int64_t kTicksPerSecond = 10000000;
inline constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

// Frame time. Written by the frame driver at the start of each frame, read by everyone.
class Time {
public:
    static float DeltaTime() { return s.deltaTime; }  // scaled and capped; 0 while paused
    static float UnscaledDeltaTime() { return s.unscaledDeltaTime; }
    static float FixedDeltaTime() { return s.fixedDeltaTime; }
    static void SetFixedDeltaTime(float step) { s.fixedDeltaTime = step; }
    static float TimeScale() { return s.timeScale; }
    static void SetTimeScale(float scale) { s.timeScale = scale < 0 ? 0 : scale; }
    static float MaximumDeltaTime() { return s.maximumDeltaTime; }
    static void SetMaximumDeltaTime(float maxDelta) { s.maximumDeltaTime = maxDelta; }
    static int FrameCount() { return s.frameCount; }
    // Scaled seconds since start, as of this frame.
    static double GameTime() { return s.gameTime; }
    // Unscaled seconds since start, as of this frame.
    static double UnscaledTime() { return s.unscaledTime; }
    // Real seconds since the process started (the test clock's own seconds under a test
    // clock), read live from the clock.
    static double RealtimeSinceStartup();
    static int64_t UtcNowTicks();
    // True while fixed steps run (inside the physics part of the frame).
    static bool InFixedStep() { return s.inFixedStep; }

    static Clock& GetClock();
    // The clock stays owned by the caller; null restores the system clock.
    static void SetClock(Clock* clock);

    // Frame driver side.
    static void BeginFrame(double realNow);
    static void SetInFixedStep(bool value) { s.inFixedStep = value; }
    static void Reset();  // back to the state at start (tests)

private:
    struct State {
        float deltaTime = 0, unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1;
        float maximumDeltaTime = 1.f / 3.f;
        int frameCount = 0;
        double gameTime = 0, unscaledTime = 0;
        double lastRealNow = -1;
        bool inFixedStep = false;
    };
    static State s;
};

// Monotonic stopwatch over the engine clock.
class Stopwatch {
public:
    void Start();
    void Stop();
    void Reset() {
        _elapsed = 0;
        _running = false;
    }
    void Restart() {
        Reset();
        Start();
    }
    bool IsRunning() const { return _running; }
    double ElapsedSeconds() const;
    int64_t ElapsedMilliseconds() const { return static_cast<int64_t>(ElapsedSeconds() * 1000.0); }

private:
    double _startedAt = 0;
    double _elapsed = 0;
    bool _running = false;
};

}  // namespace engine
