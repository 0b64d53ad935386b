#include "src/kit/gm/tal_gm_helper.h"

#include "src/kit/gm/tal_gm_text.h"

namespace crayon {

TalLog& TalGmHelper::Log() {
    static TalLog log("TalGmHelper", DebugLevels::Info);
    return log;
}

std::string TalGmHelper::Excerpt(std::string_view body) {
    if (body.size() <= kExcerptLength) return std::string(body);
    size_t end = kExcerptLength;
    // Back to the start of a UTF-8 character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80) --end;
    return std::string(body.substr(0, end)) + "... (" + std::to_string(body.size() - end) + " more bytes)";
}

bool TalGmHelper::GetServerResult(std::string_view response, std::optional<JsonMap>& result) {
    result.reset();
    JsonValue parsed = Json::Deserialize(response);
    if (const JsonMap* map = parsed.AsMap()) result = *map;
    if (!result) {
        // Not an object (the reader gives null for text that is no JSON at all): no code.
        std::string line = "Server Error! ServerReturnCode: -1";
        if (!response.empty()) line += " response: " + Excerpt(response);
        Log().Error(line);
        return false;
    }

    int32_t code = -1;
    const JsonValue* returnCode = nullptr;
    auto it = result->find("ServerReturnCode");
    if (it != result->end()) returnCode = &it->second;
    if (returnCode) {
        bool parsedCode = TalGmText::ParseInt32(TalGmText::Of(*returnCode), code);
        if (parsedCode && code == 0) return true;
    }
    std::string line = "Server Error! ServerReturnCode: " + std::to_string(code);
    if (returnCode) line += " result[\"ServerReturnCode\"] = " + TalGmText::Of(*returnCode);
    Log().Error(line);
    return false;
}

}  // namespace crayon
