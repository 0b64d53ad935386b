#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/demo_scene.h"
#include "engine/app/application.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"

namespace {

// The demo scene (sky, lit boxes, a rainbow cylinder, particles, a trail, a label) offscreen at
// 720x1280 on the software renderer.
std::unique_ptr<engine::Application> MakeApp() {
    engine::AppConfig config;
    config.mode = engine::AppMode::Offscreen;
    config.testClock = true;
    config.vsync = false;
    config.width = 720;
    config.height = 1280;
    auto app = std::make_unique<engine::Application>(config);
    crayon::BuildDemoScene(app->GetScene());
    return app;
}

// Whole frames, swap included; items per second is frames per second.
void BM_OffscreenFrame720x1280(benchmark::State& state) {
    auto app = MakeApp();
    if (!app->IsDrawing()) {
        state.SkipWithError(app->PlatformError().c_str());
        return;
    }
    app->StepFrames(10);
    for (auto _ : state) app->Step();
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OffscreenFrame720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// The draw calls of one frame and its swap, without the frame's simulation.
void BM_DrawCalls720x1280(benchmark::State& state) {
    auto app = MakeApp();
    if (!app->IsDrawing()) {
        state.SkipWithError(app->PlatformError().c_str());
        return;
    }
    app->StepFrames(10);
    engine::GlRenderer& r = *app->Renderer();
    engine::PlatformWindow& w = *app->Window();
    for (auto _ : state) {
        r.DrawFrame(w.DrawableWidth(), w.DrawableHeight());
        w.SwapBuffers();
    }
    state.counters["drawCalls"] = r.Stats().drawCalls;
    state.counters["triangles"] = r.Stats().triangles;
}
BENCHMARK(BM_DrawCalls720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
