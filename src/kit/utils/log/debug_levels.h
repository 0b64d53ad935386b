#pragma once

#include <cstdint>

namespace crayon {

// Message levels of the kit's logger; a logger writes a message when its threshold is at most
// the message's level.
enum class DebugLevels : int32_t {
    None = 0,
    Debug = 5,
    Info = 10,
    Warning = 20,
    Exception = 30,
    Error = 40,
    Special = 50,
};

}  // namespace crayon
