#pragma once

#include <optional>
#include <string_view>

#include "src/utils/json/json.h"
#include "src/utils/log/tal_log.h"

namespace crayon {

// How an answer of the game-management service is judged.
class TalGmHelper {
public:
    static TalLog& Log();

    // True when the body is a JSON object whose "ServerReturnCode" reads as the integer 0.
    // result receives the parsed object (absent when the body is not one).
    static bool GetServerResult(std::string_view response, std::optional<JsonMap>& result);
};

}  // namespace crayon
