#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"

namespace bench {

// What a scene needs beside the application while it runs (a player, say), and which of its
// frames are the ones to measure.
class ScenePlay {
public:
    virtual ~ScenePlay() = default;
    // Whether the next frame is one the benchmarks measure. Frames in between (a level loading,
    // its game over panel) run untimed and uncounted.
    virtual bool Measured() const { return true; }
    // Whether the scene has run long enough that what it shows from now on has been shown
    // before (settling runs frames until it has, then settleSeconds more).
    virtual bool Settled() const { return true; }
};

// A scene the frame benchmarks run, built as the game builds it. Each one gets the same set of
// benchmarks (frame time headless and offscreen, allocations per frame, the frame cap), named
// "<benchmark>/<scene name>/<mode>".
struct BenchScene {
    std::string name;
    // Builds the scene into a fresh application (its data folder and preference store are open);
    // returns what has to live beside it, or nothing.
    std::unique_ptr<ScenePlay> (*build)(engine::Application& app);
    // Frames run before measuring (after ScenePlay::Settled), so that opening animations are
    // over and every pool and buffer has reached its working size.
    double settleSeconds = 1;
    // Drawn frames measured offscreen.
    int drawnFrames = 600;
};

// In benchmark order: "level" (a level in play: the game as main.cpp builds it with the
// autoplay bot and its planner playing level after level, settled through the whole first
// level, so that the glyphs, shaders and pools a level needs are there; only the frames
// between the bot's first touch and the level's end count), "main" (the game as it starts: the main scene with
// the service client and analytics, settled on the first level waiting for the first touch)
// "demo" (the engine's demo world) and "floor" (one opaque layer over the whole screen: what
// the cheapest drawn frame costs on this renderer, the unit a drawn frame is counted in).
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
    // Whether the next frame is one to measure (ScenePlay::Measured).
    bool Measured() const { return !_play || _play->Measured(); }
    // Offscreen without GL: why nothing is drawn (empty otherwise).
    std::string SkipReason() const;

private:
    std::filesystem::path _dataDir;
    std::unique_ptr<engine::Application> _app;
    std::unique_ptr<ScenePlay> _play;
};

}  // namespace bench
