#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tests/support/test_app.h"

namespace {

// How long this process has run, from the kernel's record of its start (in clock ticks).
double ProcessAgeSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // After the command name: state is field 3, the start time field 22.
    for (int i = 3; i <= 22; ++i) fields >> field;
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return boot.tv_sec + boot.tv_nsec * 1e-9 - std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The real clock, and with it the log's time prefix and the run's length limit, count from the
// start of the process, however late the first line is written.
TEST(RealClock, LogLinesAreStampedWithTheTimeSinceTheProcessStarted) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    testing_support::TempDir dir;
    const std::string path = (dir.Path() / "log.txt").string();
    ASSERT_TRUE(engine::Debug::OpenLogFile(path));
    engine::Debug::SetConsoleEnabled(false);
    engine::Debug::Log("[Test] stamped");
    engine::Debug::SetConsoleEnabled(true);
    engine::Debug::CloseLogFile();
    const double age = ProcessAgeSeconds();
    const double now = engine::Time::RealtimeSinceStartup();

    std::ifstream in(path);
    double stamp = -1;
    std::string text;
    in >> stamp;
    std::getline(in, text);
    EXPECT_EQ(text, " [Test] stamped");
    // The kernel keeps the start in ticks of 10 ms; the address sanitizer's own start-up, before
    // any of our code runs, adds up to about 0.1 s more.
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kSlack = 0.15;
#else
    constexpr double kSlack = 0.05;
#endif
    EXPECT_NEAR(now, age, kSlack);
    EXPECT_NEAR(stamp, age, kSlack);
    EXPECT_GE(stamp, 0.2);
}

}  // namespace
