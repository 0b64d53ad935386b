#include "src/kit/gm/tal_gm_fps_sampler.h"

#include "engine/core/time.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

void TalGmFpsSampler::TakeSample(int sampleCount, int sampleRate, std::function<void(float)> onComplete) {
    _snapshots.clear();
    CoroutineController::StartCoroutine(SampleRoutine(this, sampleCount, sampleRate, std::move(onComplete)));
}

engine::Routine TalGmFpsSampler::SampleRoutine(TalGmFpsSampler* self, int sampleCount, int sampleRate,
                                               std::function<void(float)> onComplete) {
    return [](TalGmFpsSampler* self, int sampleCount, int sampleRate,
              std::function<void(float)> onComplete) -> engine::Routine {
        const float interval = sampleRate > 0 ? 1.f / static_cast<float>(sampleRate) : 0.f;
        while (static_cast<int>(self->_snapshots.size()) < sampleCount) {
            co_await engine::WaitForSecondsRealtime(interval);
            float frame = engine::Time::UnscaledDeltaTime();
            if (frame > 0) self->_snapshots.push_back(1.f / frame);
        }
        float average = FilteredAverage(self->_snapshots);
        if (onComplete) onComplete(average);
    }(self, sampleCount, sampleRate, std::move(onComplete))
                                                            .Named("TalGmFpsSampler", "SampleRoutine");
}

float TalGmFpsSampler::FilteredAverage(const std::vector<float>& samples) {
    auto kept = SkipOutliers(samples, 1.0, [](float v) { return static_cast<double>(v); });
    if (kept.empty()) return 0;
    float sum = 0;
    for (float v : kept) sum += v;
    return sum / static_cast<float>(kept.size());
}

}  // namespace crayon
