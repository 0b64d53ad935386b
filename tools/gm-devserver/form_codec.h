#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gmdev {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Reads an application/x-www-form-urlencoded body, keeping the fields in the order sent.
// "+" is a blank and "%XX" a byte; nothing when an escape is malformed.
std::optional<FormFields> ParseForm(std::string_view body);
std::optional<std::string> DecodeFormComponent(std::string_view text);

// Finds the first field of that name.
const std::string* FindField(const FormFields& fields, std::string_view name);

// The body with the value of every field called `name` replaced by `replacement`, the rest
// left exactly as sent.
std::string RedactFormField(std::string_view body, std::string_view name, std::string_view replacement);

std::string HtmlEscape(std::string_view text);

}  // namespace gmdev
