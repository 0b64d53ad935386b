/*
 * Times one frame of the tween manager under three loads: a thousand independent endless tweens, a
 * thousand chained in sequences, and a thousand replaced before each step. Each benchmark makes
 * its TweenFrames first, because the constructor resets the shared manager the tweens are then
 * created in. The setters write through raw pointers into a vector sized up front, which must not
 * grow while they run.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace {

using namespace engine;

// Drives the tween stage alone on a test clock at 60 frames per second.
class TweenFrames {
public:
    TweenFrames() {
        Time::Reset();
        Time::SetClock(&_clock);
        TweenManager::Instance().Reset();
    }
    ~TweenFrames() {
        TweenManager::Instance().Reset();
        // Time was given the address of _clock, so it is detached before that member is destroyed.
        Time::SetClock(nullptr);
        Time::Reset();
    }
    void Step() {
        _clock.Advance(1.0 / 60.0);
        Time::BeginFrame(_clock.Now());
        TweenManager::Instance().Step();
    }

private:
    TestClock _clock;
};

// 1000 concurrent endless tweens (yoyo, eased) stepping once per frame.
void BM_ThousandTweensStep(benchmark::State& state) {
    TweenFrames frames;
    std::vector<float> values(1000);
    for (size_t i = 0; i < values.size(); ++i) {
        float* v = &values[i];
        // Durations run from 0.5 s (30 frames) to 1.499 s (about 90), so the tweens turn round in
        // different frames.
        Tween::Float(0, 1, 0.5f + 0.001f * static_cast<float>(i), [v](float x) { *v = x; })
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine);
    }
    for (auto _ : state) {
        frames.Step();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandTweensStep);

// 1000 tweens inside 250 looping sequences of four.
void BM_ThousandSequencedTweensStep(benchmark::State& state) {
    TweenFrames frames;
    std::vector<float> values(1000);
    for (size_t s = 0; s < 250; ++s) {
        Sequence seq = Sequence::Create();
        for (size_t k = 0; k < 4; ++k) {
            // Gives each tween its own float: sequence 249, tween 3 writes values[999].
            float* v = &values[s * 4 + k];
            seq.Append(Tween::Float(0, 1, 0.25f, [v](float x) { *v = x; }));
        }
        seq.SetLoops(-1);
    }
    for (auto _ : state) {
        frames.Step();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandSequencedTweensStep);

// The kill-and-restart pattern (a camera or speed tween renewed every frame), 1000 per frame.
void BM_ThousandTweensRenewedEachFrame(benchmark::State& state) {
    TweenFrames frames;
    std::vector<float> values(1000);
    std::vector<Tween> tweens(1000);
    for (auto _ : state) {
        for (size_t i = 0; i < tweens.size(); ++i) {
            float* v = &values[i];
            tweens[i].Kill();
            // Starts from the current value and gets one step of its one second before the next
            // iteration kills it.
            tweens[i] = Tween::Float(*v, 10, 1, [v](float x) { *v = x; });
        }
        frames.Step();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandTweensRenewedEachFrame);

}  // namespace
