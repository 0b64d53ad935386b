#pragma once

#include <string>

namespace engine {

// Where saved data lives when nobody says otherwise: $CRAYON_DATA_DIR, else
// $XDG_DATA_HOME/crayon, else ~/.local/share/crayon, else ".crayon-data".
std::string DefaultDataDir();

// Creates the directory (and its parents) when missing and checks that it is a writable
// directory. False with a readable reason in `error` otherwise.
bool EnsureDataDir(const std::string& dir, std::string& error);

}  // namespace engine
