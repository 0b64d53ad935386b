#pragma once

#include <filesystem>

namespace engine {

// The folder the shipped content is read from (scenes, levels, materials, fonts), found at run
// time so that a built or installed game runs from anywhere:
//   1. $CRAYON_ASSETS_DIR when set (and not empty);
//   2. beside the binary: <binary's folder>/assets, or the installed layout
//      <binary's folder>/../share/crayon/assets;
//   3. the source tree's assets folder (a binary run from its build folder).
// Found once; the environment and the binary's place do not change while the process runs.
std::filesystem::path AssetRoot();

// The same search, with the binary's folder given (empty: none known) and nothing cached.
std::filesystem::path FindAssetRoot(const char* assetsDirSetting, const std::filesystem::path& binaryDir,
                                    const std::filesystem::path& sourceAssets);

}  // namespace engine
