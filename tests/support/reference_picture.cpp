/*
 * Compares a captured frame with a stored PNG, or writes the capture as that PNG when the
 * environment asks for it. Writing is decided before anything is loaded, so it also works when no
 * reference exists yet. Otherwise the picture is loaded, its size checked and its pixels counted,
 * in that order, because the pixel loop uses one index for both buffers.
 */
#include "tests/support/reference_picture.h"

#include <cstdlib>
#include <memory>

#include "engine/render/gl_renderer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace testing_support {

std::filesystem::path ReferencePictureDir() { return std::filesystem::path(CRAYON_SOURCE_DIR) / "tests" / "reference"; }

::testing::AssertionResult MatchesReferencePicture(const std::vector<uint8_t>& rgba, int width, int height,
                                                   const std::filesystem::path& reference, double maxShare) {
    const char* update = std::getenv("CRAYON_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(reference.parent_path());
        if (!engine::WritePng(reference.string(), rgba, width, height))
            return ::testing::AssertionFailure() << "cannot write the reference " << reference;
        return ::testing::AssertionSuccess() << "reference written";
    }
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb convert to four channels whatever the file holds, so both
    // buffers are laid out as RGBA.
    std::unique_ptr<uint8_t, void (*)(void*)> expected(stbi_load(reference.c_str(), &w, &h, &channels, 4),
                                                       stbi_image_free);
    if (!expected)
        return ::testing::AssertionFailure() << "no reference picture " << reference
                                             << " (run with CRAYON_UPDATE_REFERENCES=1 to make it, then look at it)";
    if (w != width || h != height)
        return ::testing::AssertionFailure()
               << reference.filename() << " is " << w << "x" << h << ", the capture " << width << "x" << height;
    size_t differing = 0;
    // The break counts a pixel once however many channels are off, and alpha is not compared. A
    // red of 100 against 124 passes, against 125 it differs.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(rgba[i + c]) - int(expected.get()[i + c])) > 24) {
                ++differing;
                break;
            }
    const double share = static_cast<double>(differing) / (static_cast<double>(width) * height);
    // Reaching the limit already fails: at 800x600 and 0.002, 960 differing pixels fail and 959
    // pass.
    if (share >= maxShare)
        return ::testing::AssertionFailure()
               << reference.filename() << ": " << differing << " pixels differ (" << share * 100 << " %)";
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
