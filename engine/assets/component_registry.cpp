/*
 * Keeps two pairs of maps, one for components and one for data assets: the first map of a pair
 * holds the registrations by name, the second leads from a C++ type to a name. Lookups by type go
 * through that name, so both kinds end at the same record. Entries are not removed and map nodes
 * do not move, so returned pointers stay valid while more types register.
 */
#include "engine/assets/component_registry.h"

#include <cassert>
#include <map>

namespace engine {

namespace {

struct Tables {
    // The transparent std::less<> lets a string_view be looked up without building a string.
    std::map<std::string, ComponentRegistration, std::less<>> byName;
    std::map<std::type_index, std::string> nameOfType;
    std::map<std::string, DataAssetRegistration, std::less<>> dataByName;
    std::map<std::type_index, std::string> dataNameOfType;
};

Tables& Registry() {
    static Tables tables;
    return tables;
}

}  // namespace

void ComponentRegistry::Add(ComponentRegistration registration) {
    Tables& t = Registry();
    auto it = t.byName.find(registration.name);
    if (it != t.byName.end()) {
        assert(it->second.type == registration.type && "Two component types registered under one name");
        return;
    }
    // emplace keeps an existing entry, so a type registered under a second name is still found by
    // type under its first.
    t.nameOfType.emplace(registration.type, registration.name);
    // The key needs its own copy, since the record moved in beside it keeps its name.
    std::string name = registration.name;
    t.byName.emplace(std::move(name), std::move(registration));
}

void ComponentRegistry::AddDataAsset(DataAssetRegistration registration) {
    Tables& t = Registry();
    auto it = t.dataByName.find(registration.name);
    if (it != t.dataByName.end()) {
        assert(it->second.type == registration.type && "Two data asset types registered under one name");
        return;
    }
    t.dataNameOfType.emplace(registration.type, registration.name);
    std::string name = registration.name;
    t.dataByName.emplace(std::move(name), std::move(registration));
}

const ComponentRegistration* ComponentRegistry::Find(std::string_view name) {
    Tables& t = Registry();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : &it->second;
}

const ComponentRegistration* ComponentRegistry::Find(std::type_index type) {
    Tables& t = Registry();
    auto it = t.nameOfType.find(type);
    return it == t.nameOfType.end() ? nullptr : Find(it->second);
}

std::vector<const ComponentRegistration*> ComponentRegistry::Components() {
    std::vector<const ComponentRegistration*> out;
    for (const auto& [name, r] : Registry().byName) out.push_back(&r);
    return out;
}

std::vector<const DataAssetRegistration*> ComponentRegistry::DataAssets() {
    std::vector<const DataAssetRegistration*> out;
    for (const auto& [name, r] : Registry().dataByName) out.push_back(&r);
    return out;
}

std::string_view ComponentRegistry::NameOf(const Component& component) {
    if (const ComponentRegistration* r = FindFor(component)) return r->name;
    return component.TypeName();
}

// The field type's own test decides if it has one, then the registered test, which also accepts
// subclasses; with neither, only an equal name counts.
bool ComponentRegistry::Accepts(const ComponentType& type, const Component& component) {
    if (type.accepts) return type.accepts(component);
    if (const ComponentRegistration* r = Find(type.name); r && r->accepts) return r->accepts(component);
    return NameOf(component) == type.name;
}

const DataAssetRegistration* ComponentRegistry::FindDataAsset(std::string_view name) {
    Tables& t = Registry();
    auto it = t.dataByName.find(name);
    return it == t.dataByName.end() ? nullptr : &it->second;
}

const DataAssetRegistration* ComponentRegistry::FindDataAsset(std::type_index type) {
    Tables& t = Registry();
    auto it = t.dataNameOfType.find(type);
    return it == t.dataNameOfType.end() ? nullptr : FindDataAsset(it->second);
}

}  // namespace engine
