#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// Where the reference pictures of the screens live in the source tree.
std::filesystem::path ReferencePictureDir();

// Compares a captured frame (RGBA rows from the top) with a reference PNG: it matches when the
// sizes agree and fewer than `maxShare` of the pixels have a channel more than 24 apart.
// With CRAYON_UPDATE_REFERENCES=1 in the environment the capture is written as the reference
// instead (and the result is a success), so a changed or a new screen gets its picture from one
// run, for a person to look at before committing it.
::testing::AssertionResult MatchesReferencePicture(const std::vector<uint8_t>& rgba, int width, int height,
                                                   const std::filesystem::path& reference, double maxShare = 0.002);

}  // namespace testing_support
