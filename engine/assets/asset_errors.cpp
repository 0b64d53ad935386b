/*
 * Builds one line of error text; empty object, component and field names are left out, so only a
 * field "speed" gives: Asset "a.json", field "speed": message.
 */
#include "engine/assets/asset_errors.h"

namespace engine {

std::string AssetErrorText(std::string_view file, std::string_view object, std::string_view component,
                           std::string_view field, std::string_view message) {
    std::string out = "Asset \"" + std::string(file) + "\"";
    if (!object.empty()) out += ", object \"" + std::string(object) + "\"";
    if (!component.empty()) out += ", component \"" + std::string(component) + "\"";
    if (!field.empty()) out += ", field \"" + std::string(field) + "\"";
    out += ": ";
    out += message;
    return out;
}

}  // namespace engine
