#pragma once

#include <string>
#include <string_view>

#include "engine/assets/json_fields.h"

namespace engine {

// The engine's JSON serializer for plain records (types with Fields): compact, members in
// declaration order, nested records as objects, lists as arrays. Reading logs bad text through
// Debug::LogError and returns what could be read; it never throws.
class JsonUtility {
public:
    template <FieldRecord T>
    static std::string ToJson(const T& record) {
        JsonFieldWriter writer;
        const_cast<T&>(record).Fields(writer);  // the writer only reads
        return DumpCompact(writer.Result());
    }

    // A fresh record: fields missing from the text take their type's zero value, unknown keys
    // are ignored. Bad text gives a zeroed record and an error.
    template <FieldRecord T>
    static T FromJson(std::string_view text) {
        T record{};
        Read(
            text, [&](FieldVisitor& v) { record.Fields(v); }, JsonFieldReader::Missing::Zero);
        return record;
    }

    // Reads over an existing record: missing fields keep their values. False (and nothing
    // changed) when the text is not a JSON object.
    template <FieldRecord T>
    static bool FromJsonOverwrite(std::string_view text, T& record) {
        return Read(
            text, [&](FieldVisitor& v) { record.Fields(v); }, JsonFieldReader::Missing::Keep);
    }

private:
    template <class F>
    static bool Read(std::string_view text, F&& fields, JsonFieldReader::Missing missing) {
        Json parsed;
        if (!Parse(text, parsed)) {
            if (missing == JsonFieldReader::Missing::Zero) {
                const Json empty = Json::object();
                JsonFieldReader zero(empty, missing);
                fields(zero);
            }
            return false;
        }
        JsonFieldReader reader(parsed, missing);
        fields(reader);
        Report(reader);
        return true;
    }
    static bool Parse(std::string_view text, Json& out);
    static void Report(const JsonFieldReader& reader);
};

}  // namespace engine
