#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/demo_scene.h"
#include "engine/app/application.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"

namespace {

// The demo scene (sky, lit boxes, a rainbow cylinder, particles, a trail, a label, and a canvas
// with a rounded panel, a title and a button) offscreen at 720x1280 on the software renderer.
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

// Whole frames, swap included; items per second is frames per second. Each frame waits for the
// GL to finish (the software renderer otherwise keeps working after the swap returns), so the
// time is what the frame really costs.
void BM_OffscreenFrame720x1280(benchmark::State& state) {
    auto app = MakeApp();
    if (!app->IsDrawing()) {
        state.SkipWithError(app->PlatformError().c_str());
        return;
    }
    app->StepFrames(10);
    for (auto _ : state) {
        app->Step();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OffscreenFrame720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// The draw calls of one frame (the UI rebuilt and drawn over the scene) and its swap, without
// the frame's simulation.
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
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = r.Stats().drawCalls;
    state.counters["triangles"] = r.Stats().triangles;
}
BENCHMARK(BM_DrawCalls720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
