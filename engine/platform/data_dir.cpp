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
    // Only the error-code forms: a name too long, a loop of symbolic links or a file in the way
    // is a reason to report, not an exception.
    std::error_code created;
    fs::create_directories(dir, created);
    std::error_code ec;
    const bool isDirectory = fs::is_directory(dir, ec);
    if (created && !isDirectory) {
        error = "cannot create data directory '" + dir + "': " + created.message();
        return false;
    }
    if (!isDirectory) {
        error = "data directory '" + dir + "' is not a directory" + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        error = "data directory '" + dir + "' is not writable";
        return false;
    }
    return true;
}

}  // namespace engine
