#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/json_fields.h"

namespace engine {

struct ComponentRegistration;

// Where a field value was written: the file (for messages) and how many levels above the
// component's object the tree lies that the value's reference paths start from. A template's own
// fields start at its root; an outer template's override starts at the outer root.
struct FieldOrigin {
    // Shared by every field written in that file (a level holds thousands of them).
    std::shared_ptr<const std::string> file;
    int scopeUp = 0;
};

// Where each field of a component was written, by field name: a component has few fields, so
// they are kept in one list and looked up in turn (a level copies thousands of them).
class FieldOrigins {
public:
    using Entry = std::pair<std::string, FieldOrigin>;
    using const_iterator = std::vector<Entry>::const_iterator;

    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    size_t size() const { return _entries.size(); }
    const_iterator find(std::string_view field) const {
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->first == field) return it;
        return _entries.end();
    }
    // Sets the origin of a field, replacing the one it had.
    void Set(std::string_view field, FieldOrigin origin) {
        for (Entry& entry : _entries)
            if (entry.first == field) {
                entry.second = std::move(origin);
                return;
            }
        _entries.emplace_back(std::string(field), std::move(origin));
    }

private:
    std::vector<Entry> _entries;
};

struct ComponentNode {
    std::string type;
    const ComponentRegistration* registration = nullptr;
    bool enabled = true;
    Json fields = Json::object();
    FieldOrigins origins;  // one per key of `fields`
};

// One object of a template, with nested templates already expanded and their overrides applied.
// A nested template's objects are not copied into the template that nests it: its subtrees are
// shared, and only the objects an override changes (and those on the way to them) are copied.
struct TemplateNode {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Json transform = Json::object();  // Transform fields
    std::string file;                 // where the node (or its last transform override) was written
    std::vector<ComponentNode> components;
    // Shared with the templates they came from (never changed once built): a level nesting a
    // prefab a hundred times holds the prefab's objects once.
    std::vector<std::shared_ptr<const TemplateNode>> children;

    // Transform::Find semantics over the description: a direct child by name or an "a/b" path;
    // the empty path is the node itself.
    const TemplateNode* Find(std::string_view path) const;
    // The same, for changing the node found: every node on the way to it that another tree
    // shares is first replaced by a copy of its own (children still shared), so what is changed
    // belongs to this tree alone.
    TemplateNode* FindOwn(std::string_view path);
};

// A loaded, checked object-tree asset (a level, a part, a screen): instantiate it with
// engine::Instantiate. Immutable and shared by every instance; Resources caches it by path.
class Template {
public:
    Template(std::string path, std::string file, TemplateNode root, size_t objects)
        : _path(std::move(path)), _file(std::move(file)), _root(std::move(root)), _objects(objects) {}

    const std::string& Path() const { return _path; }  // "Levels/Level_7"
    const std::string& File() const { return _file; }  // the JSON file it came from
    const TemplateNode& Root() const { return _root; }
    // The objects the tree places, nested templates' included (as counted at its load).
    size_t ObjectCount() const { return _objects; }

private:
    std::string _path;
    std::string _file;
    TemplateNode _root;
    size_t _objects = 0;
};

}  // namespace engine
