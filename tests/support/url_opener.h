#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/platform/device_info.h"
#include "tests/support/test_app.h"

namespace testing_support {

// Takes the place of the desktop's URL opener (xdg-open) with a script that writes the one
// address it is given to a file, so tests see exactly what the system would have opened.
class RecordingUrlOpener {
public:
    RecordingUrlOpener() : _out(_dir.Path() / "opened.txt") {
        const std::filesystem::path script = _dir.Path() / "opener.sh";
        {
            std::ofstream s(script);
            s << "#!/bin/sh\nprintf '%s' \"$1\" > '" << _out.string() << ".tmp'\nmv '" << _out.string() << ".tmp' '"
              << _out.string() << "'\n";
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        engine::DeviceInfo::SetUrlOpener(script.string());
    }
    ~RecordingUrlOpener() { engine::DeviceInfo::SetUrlOpener(""); }
    RecordingUrlOpener(const RecordingUrlOpener&) = delete;
    RecordingUrlOpener& operator=(const RecordingUrlOpener&) = delete;

    // The address opened, once the detached opener has written it; none after wallSeconds.
    std::optional<std::string> WaitForUrl(double wallSeconds = 5) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!std::filesystem::exists(_out)) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream in(_out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    TempDir _dir;
    std::filesystem::path _out;
};

}  // namespace testing_support
