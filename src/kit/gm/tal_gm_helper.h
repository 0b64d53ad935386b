#pragma once

#include <optional>
#include <string_view>

#include "src/kit/utils/json/json.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// How an answer of the game-management service is judged.
class TalGmHelper {
public:
    static TalLog& Log();

    // True when the body is a JSON object whose "ServerReturnCode" reads as the integer 0.
    // result receives the parsed object (absent when the body is not one). A body that is no
    // JSON at all (empty, a proxy's HTML, cut short) is a code of -1 like any other answer
    // without one, logged with an excerpt of the body.
    static bool GetServerResult(std::string_view response, std::optional<JsonMap>& result);

    // An answer's body for the log: its first kExcerptLength characters (never cutting one in
    // two), with the length of the rest; an answer that comes back at every retry does not
    // flood the log.
    static constexpr size_t kExcerptLength = 500;
    static std::string Excerpt(std::string_view body);
};

}  // namespace crayon
