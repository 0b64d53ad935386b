/*
 * Turns text into a JSON object for the record reader and logs whatever goes wrong, from broken
 * text to single fields.
 */
#include "engine/assets/json_utility.h"

#include "engine/core/log.h"

namespace engine {

bool JsonUtility::Parse(std::string_view text, Json& out) {
    // With exceptions switched off, broken text comes back as a discarded value.
    out = Json::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded()) {
        Debug::LogError("JsonUtility: the text is not valid JSON: " + std::string(text.substr(0, 120)));
        return false;
    }
    if (!out.is_object()) {
        Debug::LogError("JsonUtility: expected a JSON object, found " + std::string(JsonKindName(out)));
        return false;
    }
    return true;
}

void JsonUtility::Report(const JsonFieldReader& reader) {
    for (const FieldError& e : reader.Errors()) Debug::LogError("JsonUtility: field \"" + e.field + "\": " + e.message);
}

}  // namespace engine
