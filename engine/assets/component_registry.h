#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/content_check.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace engine {

// How assets create and recognise one component type, registered by name.
struct ComponentRegistration {
    std::string name;
    std::type_index type;
    // Null for abstract types, which can only be named by reference fields.
    Component* (*add)(GameObject& object) = nullptr;
    // A free-standing instance, used to check a file's fields before anything is created.
    std::unique_ptr<Component> (*create)() = nullptr;
    bool (*accepts)(const Component& component) = nullptr;  // is-a test
};

// How assets create one data asset type (a plain record loaded by path), registered by name.
struct DataAssetRegistration {
    std::string name;
    std::type_index type;
    std::shared_ptr<void> (*create)() = nullptr;
    void (*fields)(void* asset, FieldVisitor& visitor) = nullptr;
    // Range checks of the values read (a type's CheckContent(ContentCheck&) const); may be null.
    void (*check)(const void* asset, ContentCheck& check) = nullptr;
};

// The process-wide table of component and data-asset types. Registration is explicit (see
// RegisterEngineComponents and the game's own list), since static registration objects in
// static libraries are dropped by the linker. Registering a name again for the same type is a
// no-op.
class ComponentRegistry {
public:
    template <class T>
    static void Register(std::string_view name);
    template <class T>
    static void RegisterDataAsset(std::string_view name);

    static const ComponentRegistration* Find(std::string_view name);
    static const ComponentRegistration* Find(std::type_index type);
    static const ComponentRegistration* FindFor(const Component& component) { return Find(typeid(component)); }
    // The registered name of a live component, or its TypeName() when it is not registered.
    static std::string_view NameOf(const Component& component);
    // Whether `component` is of the type that a reference field names.
    static bool Accepts(const ComponentType& type, const Component& component);

    // Every registration, in name order (tests, the debug console).
    static std::vector<const ComponentRegistration*> Components();
    static std::vector<const DataAssetRegistration*> DataAssets();

    static const DataAssetRegistration* FindDataAsset(std::string_view name);
    static const DataAssetRegistration* FindDataAsset(std::type_index type);

private:
    static void Add(ComponentRegistration registration);
    static void AddDataAsset(DataAssetRegistration registration);
};

template <class T>
void ComponentRegistry::Register(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "Only components can be registered as components");
    ComponentRegistration r{std::string(name), std::type_index(typeid(T))};
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        // Every object has its one transform already; files give its values under "transform".
        if constexpr (!std::is_same_v<T, Transform>)
            r.add = [](GameObject& object) -> Component* { return &object.AddComponent<T>(); };
        r.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    r.accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    Add(std::move(r));
}

template <class T>
void ComponentRegistry::RegisterDataAsset(std::string_view name) {
    static_assert(FieldRecord<T>, "A data asset lists its fields with Fields(FieldVisitor&)");
    DataAssetRegistration r{std::string(name), std::type_index(typeid(T))};
    r.create = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    r.fields = [](void* asset, FieldVisitor& visitor) { static_cast<T*>(asset)->Fields(visitor); };
    if constexpr (requires(const T& t, ContentCheck& c) { t.CheckContent(c); })
        r.check = [](const void* asset, ContentCheck& check) { static_cast<const T*>(asset)->CheckContent(check); };
    AddDataAsset(std::move(r));
}

}  // namespace engine

// Registers a component type under its unqualified class name: call it from a registration
// function run at start-up (e.g. ENGINE_REGISTER_COMPONENT(crayon::CrayonStackController)).
#define ENGINE_REGISTER_COMPONENT(Type) \
    ::engine::ComponentRegistry::Register<Type>(::engine::detail::StripNamespace(#Type))
#define ENGINE_REGISTER_DATA_ASSET(Type) \
    ::engine::ComponentRegistry::RegisterDataAsset<Type>(::engine::detail::StripNamespace(#Type))
