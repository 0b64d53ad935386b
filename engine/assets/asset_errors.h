#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// "Asset "<file>", object "<path>", component "<type>", field "<name>": <message>", leaving out
// the parts that do not apply.
std::string AssetErrorText(std::string_view file, std::string_view object, std::string_view component,
                           std::string_view field, std::string_view message);

// Errors gathered while loading one asset; logged together when the load ends.
struct AssetErrors {
    std::vector<std::string> lines;
    void Add(std::string_view file, std::string_view object, std::string_view component, std::string_view field,
             std::string_view message) {
        lines.push_back(AssetErrorText(file, object, component, field, message));
    }
    bool Empty() const { return lines.empty(); }
};

}  // namespace engine
