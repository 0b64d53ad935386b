/*
 * Builds the configurations that tests start an application with, and the folders they write to.
 * The offscreen configuration starts from the headless one, so both share the clock settings.
 */
#include "tests/support/test_app.h"

#include <cstdlib>
#include <random>

namespace testing_support {

engine::AppConfig HeadlessTestConfig() {
    engine::AppConfig c;
    c.mode = engine::AppMode::Headless;
    c.testClock = true;
    c.fixedStep = 0.02;
    return c;
}

engine::AppConfig OffscreenTestConfig(int width, int height) {
    engine::AppConfig c = HeadlessTestConfig();
    c.mode = engine::AppMode::Offscreen;
    c.width = width;
    c.height = height;
    c.vsync = false;
    return c;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        _path = base / ("crayon-test-" + std::to_string(rd()));
        // False means the folder already exists, so another number is drawn; other failures throw.
        if (std::filesystem::create_directory(_path)) break;
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

std::filesystem::path TestOutputDir() {
    const char* env = std::getenv("CRAYON_TEST_OUTPUT");
    // An empty variable counts as unset.
    std::filesystem::path p = env && *env ? env : std::filesystem::temp_directory_path() / "crayon-test-output";
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace testing_support
