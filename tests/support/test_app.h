#pragma once

#include <filesystem>
#include <string>

#include "engine/app/application.h"

namespace testing_support {

// A headless application on the test clock at the fixed step of 0.02 s.
engine::AppConfig HeadlessTestConfig();
// The same clock, drawing offscreen at the given size, without vertical sync.
engine::AppConfig OffscreenTestConfig(int width, int height);

// A fresh temporary folder, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return _path; }
    std::string Str() const { return _path.string(); }

private:
    std::filesystem::path _path;
};

// Where tests keep files for people to look at (screenshots): $CRAYON_TEST_OUTPUT or /tmp.
std::filesystem::path TestOutputDir();

}  // namespace testing_support
