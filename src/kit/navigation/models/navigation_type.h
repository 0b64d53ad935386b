#pragma once

#include <cstdint>

namespace crayon {

// Where a popup request joins the wait list: behind every other request, or at the front.
enum class NavigationType : uint8_t {
    Queue = 0,
    Stack = 1,
};

}  // namespace crayon
