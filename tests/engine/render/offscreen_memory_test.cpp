// Offscreen frames are finished or throttled, so drawn frames do not pile up inside the GL
// driver: the resident memory of a process drawing offscreen stays flat frame after frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/ui_layer.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

// Resident memory of this process in bytes.
long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// A phone-sized frame with a sky, a row of lit boxes and a translucent UI layer over half of
// the screen: enough raster work per frame that queued frames would show in megabytes.
TEST(OffscreenFrames, ResidentMemoryStaysFlatOverSixHundredFrames) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine, so resident memory grows anyway";
#endif
    constexpr int kWidth = 720, kHeight = 1280;
    constexpr int kWarmUpFrames = 30, kFrames = 600;
    // Far below what a queue of unfinished frames of this size reaches (tens of megabytes).
    constexpr long kAllowedGrowth = 12L << 20;
    auto app = std::make_unique<Application>(testing_support::OffscreenTestConfig(kWidth, kHeight));
    if (!app->IsDrawing()) GTEST_SKIP() << "no GL: " << app->PlatformError();
    Scene& scene = app->GetScene();
    RenderSettings::SetSkybox(Material::Sky(Color(0.6f, 0.8f, 1), Color(1, 0.9f, 0.7f)));
    auto& cam = scene.CreateGameObject("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    scene.CreateGameObject("Light").AddComponent<Light>();
    auto material = Material::Create(MaterialShader::Lit, Color(0.9f, 0.3f, 0.2f), "Box");
    for (int i = 0; i < 12; ++i) {
        auto& box = scene.CreateGameObject("Box");
        box.GetTransform().SetPosition({(i % 4 - 1.5f) * 1.2f, (i / 4 - 1.f) * 1.2f, 6});
        box.AddComponent<MeshRenderer>(Mesh::Box(), material);
    }
    DrawList2D ui;
    for (int i = 0; i < 8; ++i) ui.AddRect({0, i * 80.f, static_cast<float>(kWidth), 80}, Color(1, 1, 1, 0.5f));
    UiLayer::Register(&ui, 0);

    app->StepFrames(kWarmUpFrames);
    long before = ResidentBytes();
    ASSERT_GT(before, 0);
    long peak = before;
    for (int i = 0; i < kFrames; ++i) {
        app->Step();
        peak = std::max(peak, ResidentBytes());
    }
    UiLayer::Unregister(&ui);
    EXPECT_LT(peak - before, kAllowedGrowth) << "resident memory grew from " << (before >> 20) << " MB to "
                                             << (peak >> 20) << " MB over " << kFrames << " frames";
}

}  // namespace
