#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/assets/template.h"

namespace engine {

// Assets by path under the resource root: "Levels/Level_7" is <root>/Levels/Level_7.json.
// Templates (object trees) and data assets (plain records: {"type": "<registered name>",
// "fields": {...}}) are loaded once and shared until UnloadAll. A missing or malformed asset
// logs an error naming the file, the object path and the field, and gives null (or skips the
// asset in a folder load).
class Resources {
public:
    // Caps on content, so that a damaged or hostile asset fails its load instead of exhausting
    // memory: the size of one asset file, and the objects one template tree may hold (its own
    // and those of the templates it nests).
    static constexpr std::uintmax_t kMaxAssetFileBytes = 8u * 1024 * 1024;
    static constexpr size_t kMaxTemplateObjects = 10000;

    // The root folder; default AssetRoot() (engine/core/asset_root.h). Changing it unloads
    // everything.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    static void UnloadAll();
    // Forgets one template (a level that has been left): the next load reads it again; whoever
    // still holds it keeps it. What it was built from (nested templates, data assets) stays.
    static void Unload(std::string_view path);
    // Whether the template is cached now.
    static bool IsLoaded(std::string_view path);
    // Hands the heap's free pages back to the system: a load leaves its parse trees and the
    // level it replaced freed but resident, which the next level would otherwise add to.
    static void TrimHeap();

    static std::shared_ptr<const Template> LoadTemplate(std::string_view path);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAsset(path, typeid(T)));
    }

    // Every asset of the folder and its subfolders, in sorted path order; assets of another
    // kind are skipped.
    static std::vector<std::shared_ptr<const Template>> LoadAllTemplates(std::string_view folder);
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& asset : LoadAllAssets(folder, typeid(T))) out.push_back(std::static_pointer_cast<T>(asset));
        return out;
    }
    // Asset paths of the folder's files ("EndGame/Mat_1", ...), sorted.
    static std::vector<std::string> List(std::string_view folder);

    // Untyped forms (asset reference fields). A Template is loaded as a template.
    static std::shared_ptr<void> LoadAsset(std::string_view path, std::type_index type);
    static std::vector<std::shared_ptr<void>> LoadAllAssets(std::string_view folder, std::type_index type);
    // Fills an asset reference field from its value in a file: the asset's path, loaded now.
    // False with the reason when the value is not a path or the asset does not load. The caller
    // decides what a null value means.
    static bool LoadReference(const Json& value, std::type_index type, AssetRefBase& out, std::string& error);
    // The same for a field being filled in (an instance, a data asset): null clears it.
    static bool AssignReference(const Json& value, std::type_index type, AssetRefBase& out, std::string& error);

    // The first error of the most recent failed load ("" when the last load succeeded).
    static const std::string& LastError();
    // Every error of that load, in the order found.
    static const std::vector<std::string>& LastErrors();
};

}  // namespace engine
