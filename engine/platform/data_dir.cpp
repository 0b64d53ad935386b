#include "engine/platform/data_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

std::string DefaultDataDir() {
    if (const char* dir = std::getenv("CRAYON_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/crayon";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/crayon";
    return ".crayon-data";
}

bool EnsureDataDir(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    if (dir.empty()) {
        error = "the data directory is empty";
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec && !fs::is_directory(dir)) {
        error = "cannot create data directory '" + dir + "': " + ec.message();
        return false;
    }
    if (!fs::is_directory(dir, ec)) {
        error = "data directory '" + dir + "' is not a directory";
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "data directory '" + dir + "' is not writable";
        return false;
    }
    return true;
}

}  // namespace engine
