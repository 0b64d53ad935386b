#pragma once

#include <cstdint>

namespace crayon {

// Progress of the handshake with the game-management service. There is no value 4.
enum class InitializationStatus : int32_t {
    Failed = -1,
    NotStarted = 0,
    Initializing = 1,
    RetryingToSolveConnectionProblems = 2,
    WaitingToConnectInternet = 3,
    Initialized = 5,
};

const char* InitializationStatusName(InitializationStatus status);

}  // namespace crayon
