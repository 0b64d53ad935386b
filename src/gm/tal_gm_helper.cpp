/*
 * Judges a service answer by its return code and logs an error for each answer it rejects. An
 * object that parses fills result even when the code then makes the call fail, so a caller can
 * still read its details.
 */
#include "src/gm/tal_gm_helper.h"

#include "src/gm/tal_gm_text.h"

namespace crayon {

TalLog& TalGmHelper::Log() {
    static TalLog log("TalGmHelper", DebugLevels::Info);
    return log;
}

bool TalGmHelper::GetServerResult(std::string_view response, std::optional<JsonMap>& result) {
    result.reset();
    JsonValue parsed = Json::Deserialize(response);
    // A body of exactly null is valid JSON, so it passes here and fails below for want of a code.
    if (parsed.IsNull() && response != "null") {
        // The reader gives null for text that is not JSON at all.
        Log().Error("Response CAN NOT be parsed: " + std::string(response));
        return false;
    }
    if (const JsonMap* map = parsed.AsMap()) result = *map;

    int32_t code = -1;
    const JsonValue* returnCode = nullptr;
    if (result) {
        auto it = result->find("ServerReturnCode");
        if (it != result->end()) returnCode = &it->second;
    }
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
