// Frames of what a player runs, for every benchmark scene (bench_scenes.h): the time of a
// frame headless (the simulation) and offscreen at 720x1280 (finished, not only submitted),
// the heap allocations of a steady frame, and the rate the frame cap holds. scripts/bench.sh
// runs them pinned to two cores and prints the figures beside their targets.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_scenes.h"
#include "bench/malloc_counter.h"
#include "engine/platform/device_info.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHeadlessFrames = 30000;  // ten minutes of play at the fixed step
constexpr int kCappedFrames = 300;      // five seconds at 60

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU time used so far by the whole process (the renderer's threads included) or by the
// calling thread alone.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// p in [0, 1] of sorted samples.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5))];
}

void WritePicture(engine::Application& app, const std::string& stem, int index) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (app.CaptureFrame(rgba, width, height))
        engine::WritePng(engine::ScreenshotSeriesPath(stem + ".png", index + 1), rgba, width, height);
}

// Runs untimed frames until the next one is to be measured (the scene's ScenePlay); false when
// that does not come within ten minutes of play.
bool UntilMeasured(bench::BenchApp& bench) {
    if (bench.Measured()) return true;
    engine::Application& app = bench.App();
    for (int i = 0; i < 30000 && !bench.Measured(); ++i) app.Step();
    if (engine::GlRenderer* renderer = app.Renderer()) renderer->Finish();
    return bench.Measured();
}

// Each iteration is one whole frame; a drawn frame waits for the GL to finish it, so the time
// is what the frame really costs. Allocations are counted from every thread and library, over
// the measured frames only.
void Frames(benchmark::State& state, const bench::BenchScene& scene, engine::AppMode mode) {
    if (!bench::MallocCounterWorks()) {
        state.SkipWithError("the malloc counter is not the allocator the libraries call");
        return;
    }
    bench::BenchApp bench(scene, mode);
    if (!bench.SkipReason().empty()) {
        state.SkipWithError(bench.SkipReason().c_str());
        return;
    }
    engine::Application& app = bench.App();
    engine::GlRenderer* renderer = app.Renderer();
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations));
    if (renderer) renderer->Finish();  // nothing of the settling frames is left in flight
    // CRAYON_TRACE_ALLOCATIONS=1: backtraces of the program's operator new calls in the
    // measured frames (every one of them with =all, else those of the first frame that has any).
    const char* traceWanted = std::getenv("CRAYON_TRACE_ALLOCATIONS");
    const bool traceAll = traceWanted && std::string(traceWanted) == "all";
    bool trace = traceWanted != nullptr;
    // CRAYON_BENCH_PICTURES=DIR: a picture of every 250th measured drawn frame, DIR/<scene>-NNN.png
    // (taken untimed, after the frame), to see what was measured and to compare looks.
    const char* pictures = renderer ? std::getenv("CRAYON_BENCH_PICTURES") : nullptr;
    // CRAYON_BENCH_PICTURES_EVERY=N: every Nth measured frame in place of every 250th.
    const char* picturesEvery = std::getenv("CRAYON_BENCH_PICTURES_EVERY");
    const int pictureStep = picturesEvery && std::atoi(picturesEvery) > 0 ? std::atoi(picturesEvery) : 250;
    // CRAYON_BENCH_PASSES=1: the CPU time of each pass of a drawn frame (GlRenderer pass timing,
    // which finishes the GL's work after every pass), as counters pass_<name>_ms.
    const bool passes = renderer && std::getenv("CRAYON_BENCH_PASSES") != nullptr;
    if (passes) renderer->SetPassTiming(true);
    double passSeconds[static_cast<int>(engine::DrawPass::Count)] = {};
    long mallocs = 0, news = 0, libraryNews = 0, allocatingFrames = 0;
    double processCpu = 0, threadCpu = 0;
    int measured = 0;
    // CRAYON_BENCH_SAMPLES=FILE: one line per measured frame (its wall, process CPU and frame
    // thread CPU time in ms, its draw calls and triangles), to see which frames make the tail.
    const char* samplesPath = std::getenv("CRAYON_BENCH_SAMPLES");
    std::vector<std::array<double, 5>> frameTimes;
    if (samplesPath) frameTimes.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        if (!UntilMeasured(bench)) {
            state.SkipWithError("the scene never came to a frame to measure");
            return;
        }
        bench::TraceAllocations(trace);
        const long mallocsBefore = bench::MallocCount(), newsBefore = bench::NewCount(),
                   libraryNewsBefore = bench::LibraryNewCount();
        const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                     threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        Clock::time_point start = Clock::now();
        app.Step();
        if (renderer) renderer->Finish();
        double seconds = Seconds(Clock::now() - start);
        const double frameProcessCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart,
                     frameThreadCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        processCpu += frameProcessCpu;
        threadCpu += frameThreadCpu;
        if (samplesPath)
            frameTimes.push_back({seconds * 1e3, frameProcessCpu * 1e3, frameThreadCpu * 1e3,
                                  renderer ? static_cast<double>(renderer->Stats().drawCalls) : 0.,
                                  renderer ? static_cast<double>(renderer->Stats().triangles) : 0.});
        mallocs += bench::MallocCount() - mallocsBefore;
        news += bench::NewCount() - newsBefore;
        if (bench::NewCount() != newsBefore) ++allocatingFrames;
        libraryNews += bench::LibraryNewCount() - libraryNewsBefore;
        bench::TraceAllocations(false);
        if (!traceAll && bench::NewCount() != newsBefore) trace = false;
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        if (passes)
            for (int p = 0; p < static_cast<int>(engine::DrawPass::Count); ++p)
                passSeconds[p] += renderer->LastPassTimes().seconds[p];
        if (pictures && measured++ % pictureStep == 0)
            WritePicture(app, std::string(pictures) + "/" + scene.name, measured / pictureStep);
    }
    if (samplesPath) {
        FILE* out = std::fopen(samplesPath, "w");
        if (!out) std::fprintf(stderr, "bench: cannot write the frame samples to %s\n", samplesPath);
        for (size_t i = 0; out && i < frameTimes.size(); ++i) {
            const auto& t = frameTimes[i];
            std::fprintf(out, "%.4f %.4f %.4f %.0f %.0f\n", t[0], t[1], t[2], t[3], t[4]);
        }
        if (out && std::fclose(out) != 0)
            std::fprintf(stderr, "bench: the frame samples in %s are incomplete\n", samplesPath);
    }
    const double frames = static_cast<double>(state.iterations());
    std::sort(samples.begin(), samples.end());
    state.counters["p50_ms"] = Percentile(samples, 0.5) * 1e3;
    state.counters["p99_ms"] = Percentile(samples, 0.99) * 1e3;
    state.counters["max_ms"] = samples.back() * 1e3;
    // CPU per frame: of the whole process, of the thread that runs the frame, and of the other
    // threads (the rasteriser's, the driver's), which is what drawing costs beside the frame.
    state.counters["cpu_ms"] = processCpu / frames * 1e3;
    state.counters["main_thread_cpu_ms"] = threadCpu / frames * 1e3;
    state.counters["renderer_threads_cpu_ms"] = (processCpu - threadCpu) / frames * 1e3;
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / frames;
    state.counters["news_per_frame"] = static_cast<double>(news) / frames;
    state.counters["library_news_per_frame"] = static_cast<double>(libraryNews) / frames;
    // The share of frames in which the program's code allocated at all.
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames) / frames;
    if (passes)
        for (int p = 0; p < static_cast<int>(engine::DrawPass::Count); ++p)
            state.counters[std::string("pass_") + engine::DrawPassName(static_cast<engine::DrawPass>(p)) + "_ms"] =
                passSeconds[p] / frames * 1e3;
    if (renderer) {
        state.counters["draw_calls"] = renderer->Stats().drawCalls;
        state.counters["triangles"] = renderer->Stats().triangles;
    }
}

// The frame loop as the game runs it, on the wall clock with the cap at 60: the rate between
// the first and the last of the measured frames.
void CappedFrames(benchmark::State& state, const bench::BenchScene& scene, engine::AppMode mode) {
    for (auto _ : state) {
        bench::BenchApp bench(scene, mode, /*testClock=*/false);
        if (!bench.SkipReason().empty()) {
            state.SkipWithError(bench.SkipReason().c_str());
            return;
        }
        engine::Application& app = bench.App();
        engine::Screen::SetTargetFrameRate(60);
        int frames = 0;
        Clock::time_point first, last;
        app.AddHook(engine::FrameStage::PlatformEvents, [&] {
            last = Clock::now();
            if (frames == 0) first = last;
            if (++frames > kCappedFrames) app.RequestQuit();
        });
        app.Run();
        double seconds = Seconds(last - first);
        state.SetIterationTime(seconds);
        state.counters["fps"] = kCappedFrames / seconds;
        engine::Screen::SetTargetFrameRate(-1);
    }
}

// CRAYON_BENCH_DRAWN_FRAMES=N: N measured drawn frames of every scene in place of its own
// number (shorter runs while comparing one change).
int DrawnFrames(const bench::BenchScene& scene) {
    const char* frames = std::getenv("CRAYON_BENCH_DRAWN_FRAMES");
    const int n = frames ? std::atoi(frames) : 0;
    return n > 0 ? n : scene.drawnFrames;
}

const bool registered = [] {
    for (const bench::BenchScene& scene : bench::Scenes()) {
        benchmark::RegisterBenchmark(("Frame/" + scene.name + "/headless").c_str(),
                                     [&scene](benchmark::State& s) { Frames(s, scene, engine::AppMode::Headless); })
            ->Iterations(kHeadlessFrames)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Frame/" + scene.name + "/offscreen").c_str(),
                                     [&scene](benchmark::State& s) { Frames(s, scene, engine::AppMode::Offscreen); })
            ->Iterations(DrawnFrames(scene))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("Cap60/" + scene.name + "/headless").c_str(),
            [&scene](benchmark::State& s) { CappedFrames(s, scene, engine::AppMode::Headless); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(
            ("Cap60/" + scene.name + "/offscreen").c_str(),
            [&scene](benchmark::State& s) { CappedFrames(s, scene, engine::AppMode::Offscreen); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    return true;
}();

// The once-a-second connectivity poll on this machine's own route tables and interfaces.
void BM_ConnectivityPoll(benchmark::State& state) {
    engine::DeviceInfo::SetNetworkSources({});
    engine::DeviceInfo::InternetReachability();
    const long mallocs = bench::MallocCount();
    for (auto _ : state) benchmark::DoNotOptimize(engine::DeviceInfo::InternetReachability());
    state.counters["mallocs_per_poll"] =
        static_cast<double>(bench::MallocCount() - mallocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConnectivityPoll)->Unit(benchmark::kMicrosecond);

// The UI part of a drawn frame of the game as it starts: the draw list of every canvas rebuilt
// from the laid-out elements, as the renderer asks for it before drawing.
void BM_MainUiDrawList(benchmark::State& state) {
    const auto& scenes = bench::Scenes();
    auto main = std::find_if(scenes.begin(), scenes.end(), [](const bench::BenchScene& s) { return s.name == "main"; });
    bench::BenchApp bench(*main, engine::AppMode::Headless);
    engine::UiSystem& ui = engine::UiSystem::Instance();
    for (auto _ : state) {
        ui.BuildDrawList();
        benchmark::DoNotOptimize(ui.GetDrawList());
    }
}
BENCHMARK(BM_MainUiDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
