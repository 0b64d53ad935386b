#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"

namespace bench {

// A scene the frame benchmarks run, built as the game builds it. Each one gets the same set of
// benchmarks (frame time headless and offscreen, allocations per frame, the frame cap), named
// "<benchmark>/<scene name>/<mode>", so a level in play joins them as one more entry.
struct BenchScene {
    std::string name;
    // Builds the scene into a fresh application (its data folder and preference store are open).
    void (*build)(engine::Application& app);
    // Frames run before measuring, so that opening animations are over and every pool and
    // buffer has reached its working size.
    double settleSeconds = 1;
};

// In benchmark order: "main" (the game as it starts: the main scene with the service client
// and analytics, settled on the first level waiting for the first touch) and "demo" (the
// engine's demo world). A level in play (the bot playing, bot/autoplay_bot.h) is one more
// entry, named as scripts/bench.sh expects it ("level").
const std::vector<BenchScene>& Scenes();

// One benchmark scene in its own application, as the game runs it: its own data folder, and
// route tables without a default route (read by the real once-a-second connectivity poll), so
// the service client waits for a connection and sends nothing and every frame is alike.
// Everything process-wide is put back when it goes away.
class BenchApp {
public:
    // With testClock, frames advance real time by exactly the fixed step (as fast as they run);
    // without, they follow the wall clock. Settles the scene when it draws or is headless.
    BenchApp(const BenchScene& scene, engine::AppMode mode, bool testClock = true);
    ~BenchApp();
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    engine::Application& App() { return *_app; }
    // Offscreen without GL: why nothing is drawn (empty otherwise).
    std::string SkipReason() const;

private:
    std::filesystem::path _dataDir;
    std::unique_ptr<engine::Application> _app;
};

}  // namespace bench
