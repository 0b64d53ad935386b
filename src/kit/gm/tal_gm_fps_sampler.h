#pragma once

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/routines/routine.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// Frame-rate samples taken at a fixed rate of real time, averaged after dropping outliers.
class TalGmFpsSampler {
public:
    // Takes sampleCount samples, sampleRate per second, then calls onComplete(average). Only
    // one sampling runs at a time; a request while one runs empties the shared sample list and
    // is refused by the routine registry.
    void TakeSample(int sampleCount, int sampleRate, std::function<void(float)> onComplete);

    // Population standard deviation of the selected values (0 for none).
    template <class Sequence, class Selector>
    static double StandardDeviation(const Sequence& values, Selector selector);
    // The elements, in input order, whose selected value is within k standard deviations of
    // the mean (both computed once). A non-empty input always keeps at least one element.
    template <class Sequence, class Selector>
    static auto SkipOutliers(const Sequence& values, double k, Selector selector);

    // The average of the samples kept by SkipOutliers(samples, 1); 0 for no samples.
    static float FilteredAverage(const std::vector<float>& samples);

    const std::vector<float>& Snapshots() const { return _snapshots; }

private:
    static engine::Routine SampleRoutine(TalGmFpsSampler* self, int sampleCount, int sampleRate,
                                         std::function<void(float)> onComplete);

    std::vector<float> _snapshots;
    TalLog Log{"TalGmFpsSampler", DebugLevels::Info};
};

template <class Sequence, class Selector>
double TalGmFpsSampler::StandardDeviation(const Sequence& values, Selector selector) {
    double sum = 0;
    size_t count = 0;
    for (const auto& value : values) {
        sum += selector(value);
        ++count;
    }
    if (count == 0) return 0;
    double mean = sum / static_cast<double>(count);
    double squares = 0;
    for (const auto& value : values) {
        double difference = selector(value) - mean;
        squares += difference * difference;
    }
    return std::sqrt(squares / static_cast<double>(count));
}

template <class Sequence, class Selector>
auto TalGmFpsSampler::SkipOutliers(const Sequence& values, double k, Selector selector) {
    using Element = std::decay_t<decltype(*std::begin(values))>;
    std::vector<Element> kept;
    double sum = 0;
    size_t count = 0;
    for (const auto& value : values) {
        sum += selector(value);
        ++count;
    }
    if (count == 0) return kept;
    double mean = sum / static_cast<double>(count);
    double limit = k * StandardDeviation(values, selector);
    for (const auto& value : values)
        if (std::fabs(selector(value) - mean) <= limit) kept.push_back(value);
    // Rounding can push every element just past a zero limit; the one nearest the mean stays.
    if (kept.empty()) {
        auto nearest = std::begin(values);
        for (auto it = std::begin(values); it != std::end(values); ++it)
            if (std::fabs(selector(*it) - mean) < std::fabs(selector(*nearest) - mean)) nearest = it;
        kept.push_back(*nearest);
    }
    return kept;
}

}  // namespace crayon
