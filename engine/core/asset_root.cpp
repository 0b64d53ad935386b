/*
 * Chooses the content folder: AssetRoot gathers the environment setting, the binary's folder and
 * the build-time source path, and FindAssetRoot tries them in that order.
 */
#include "engine/core/asset_root.h"

#include <cstdlib>
#include <system_error>

#ifndef CRAYON_SOURCE_DIR
#define CRAYON_SOURCE_DIR "."
#endif

namespace engine {

namespace {

bool IsFolder(const std::filesystem::path& path) {
    // The error_code overload makes an unreadable path count as no folder instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Where the running binary lives; empty where the system does not say (no /proc).
std::filesystem::path BinaryDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::filesystem::path FindAssetRoot(const char* assetsDirSetting, const std::filesystem::path& binaryDir,
                                    const std::filesystem::path& sourceAssets) {
    // Returned without checking that the folder exists, as is the source fallback; only the
    // folders near the binary are tested.
    if (assetsDirSetting && *assetsDirSetting) return assetsDirSetting;
    if (!binaryDir.empty()) {
        for (const char* beside : {"assets", "../share/crayon/assets"}) {
            // Folds the ".." textually: /opt/bin gives /opt/share/crayon/assets.
            std::filesystem::path candidate = (binaryDir / beside).lexically_normal();
            if (IsFolder(candidate)) return candidate;
        }
    }
    return sourceAssets;
}

std::filesystem::path AssetRoot() {
    static const std::filesystem::path root = FindAssetRoot(std::getenv("CRAYON_ASSETS_DIR"), BinaryDir(),
                                                            std::filesystem::path(CRAYON_SOURCE_DIR) / "assets");
    return root;
}

}  // namespace engine
