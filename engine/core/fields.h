#pragma once

#include <cxxabi.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Component;
class FieldVisitor;

// A record: anything that lists its fields with `void Fields(FieldVisitor&)` (components, data
// assets, plain records stored as JSON, nested records inside them).
template <class R>
concept FieldRecord = requires(R& record, FieldVisitor& visitor) {
    record.Fields(visitor);
};

// What a component reference field accepts: a name for messages and the console, and the test.
struct ComponentType {
    std::string_view name;
    bool (*accepts)(const Component&) = nullptr;  // null: any component whose registered name is `name`
};

// A reference to another asset by its path (a data asset, a template, a material). Loaders fill
// in the shared asset; the path is what files and the console show.
class AssetRefBase {
public:
    const std::string& Path() const { return _path; }
    bool IsSet() const { return _asset != nullptr; }
    const std::shared_ptr<void>& Untyped() const { return _asset; }
    void Assign(std::string path, std::shared_ptr<void> asset) {
        _path = std::move(path);
        _asset = std::move(asset);
    }
    void Reset() { Assign({}, nullptr); }

private:
    std::string _path;
    std::shared_ptr<void> _asset;
};

template <class T>
class AssetRef : public AssetRefBase {
public:
    T* Get() const { return static_cast<T*>(Untyped().get()); }
    std::shared_ptr<T> Shared() const { return std::static_pointer_cast<T>(Untyped()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Set(std::string path, std::shared_ptr<T> asset) { Assign(std::move(path), std::move(asset)); }
};

// Type-erased view of a nested record.
struct RecordAccess {
    void* record;
    void (*fields)(void* record, FieldVisitor& visitor);
    void Fields(FieldVisitor& visitor) const { fields(record, visitor); }
};

// Type-erased view of a list; each element is visited as one field of the element's type.
class ListAccess {
public:
    virtual size_t Size() const = 0;
    virtual void Resize(size_t size) = 0;
    virtual void VisitElement(size_t index, std::string_view name, FieldVisitor& visitor) = 0;

protected:
    ~ListAccess() = default;
};

template <class T>
class VectorAccess;

namespace detail {
// "crayon::CrayonStackController" -> "CrayonStackController".
inline std::string_view StripNamespace(std::string_view name) {
    size_t colon = name.rfind("::");
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
}
inline std::string UnqualifiedTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return std::string(StripNamespace(name));
}
template <class T>
std::string_view ComponentTypeNameOf() {
    if constexpr (requires { T::kTypeName; }) {
        return T::kTypeName;
    } else {
        static const std::string name = UnqualifiedTypeName(typeid(T));
        return name;
    }
}
}  // namespace detail

// The component type accepted by an ObjectRef<T> field.
template <class T>
const ComponentType& ComponentTypeOf() {
    static const ComponentType type{detail::ComponentTypeNameOf<T>(),
                                    [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }};
    return type;
}

// The one list of a component's (or record's) serialized fields. Fields(visitor) calls
// visitor.Visit(name, field) for every field in declaration order; loading, instantiation (deep
// copy), the plain-record JSON serializer and the debug console are all visitors over that list.
//
// Field kinds: the scalars below; enums (as ints); nested records (types with Fields); lists
// (std::vector of any field kind); references to objects or components of the same tree
// (ObjectRef<GameObject>, ObjectRef<T> for a component type T); references to other assets
// (AssetRef<T>).
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // Scalars
    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, int& value) = 0;
    virtual void Visit(std::string_view name, int64_t& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, double& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    virtual void Visit(std::string_view name, Vector2& value) = 0;
    virtual void Visit(std::string_view name, Vector3& value) = 0;
    virtual void Visit(std::string_view name, Vector4& value) = 0;
    virtual void Visit(std::string_view name, Quaternion& value) = 0;
    virtual void Visit(std::string_view name, Color& value) = 0;
    virtual void Visit(std::string_view name, AnimationCurve& value) = 0;

    // A reference to an object, or to a component of type `type` (a registered type name), in
    // the same tree.
    virtual void VisitRef(std::string_view name, ObjectRef<GameObject>& value) = 0;
    virtual void VisitRef(std::string_view name, ObjectRef<Component>& value, std::string_view type) = 0;
    virtual void VisitRef(std::string_view name, ObjectRef<Component>& value, const ComponentType& type) {
        VisitRef(name, value, type.name);
    }
    // A reference to another asset of C++ type `type`.
    virtual void VisitAsset(std::string_view name, AssetRefBase& value, std::type_index type) {
        (void)type;
        std::string path = value.Path();
        Visit(name, path);
        if (path != value.Path()) value.Assign(std::move(path), nullptr);
    }
    // A nested record; by default its fields are visited in place.
    virtual void VisitRecord(std::string_view name, const RecordAccess& record) {
        (void)name;
        record.Fields(*this);
    }
    // A list; by default each element is visited under the list's name.
    virtual void VisitList(std::string_view name, ListAccess& list) {
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, name, *this);
    }

    // Lists of common kinds (all go through VisitList).
    virtual void Visit(std::string_view name, std::vector<int>& values);
    virtual void Visit(std::string_view name, std::vector<float>& values);
    virtual void Visit(std::string_view name, std::vector<std::string>& values);
    virtual void Visit(std::string_view name, std::vector<Vector3>& values);
    virtual void Visit(std::string_view name, std::vector<Color>& values);
    virtual void VisitRefs(std::string_view name, std::vector<ObjectRef<GameObject>>& values);

    // Typed front ends, resolved at compile time.
    template <class E>
    requires std::is_enum_v<E>
    void Visit(std::string_view name, E& value) {
        int raw = static_cast<int>(value);
        Visit(name, raw);
        value = static_cast<E>(raw);
    }
    template <FieldRecord R>
    void Visit(std::string_view name, R& record) {
        VisitRecord(name, RecordAccess{&record, [](void* r, FieldVisitor& v) { static_cast<R*>(r)->Fields(v); }});
    }
    template <class T>
    void Visit(std::string_view name, std::vector<T>& values);
    template <class T>
    void Visit(std::string_view name, ObjectRef<T>& value) {
        if constexpr (std::is_same_v<T, GameObject>) {
            VisitRef(name, value);
        } else if constexpr (std::is_same_v<T, Component>) {
            VisitRef(name, value, ComponentType{"Component", [](const Component&) { return true; }});
        } else {
            ObjectRef<Component> erased(value);
            VisitRef(name, erased, ComponentTypeOf<T>());
            if (erased.Raw() != static_cast<Component*>(value.Raw()) || erased.LifeBlock() != value.LifeBlock())
                value.Reset(dynamic_cast<T*>(erased.Get()));
        }
    }
    template <class T>
    void Visit(std::string_view name, AssetRef<T>& value) {
        VisitAsset(name, value, std::type_index(typeid(T)));
    }
};

template <class T>
class VectorAccess final : public ListAccess {
public:
    explicit VectorAccess(std::vector<T>& values) : _values(values) {}
    size_t Size() const override { return _values.size(); }
    void Resize(size_t size) override { _values.resize(size); }
    void VisitElement(size_t index, std::string_view name, FieldVisitor& visitor) override {
        if constexpr (std::is_same_v<T, bool>) {
            bool value = _values[index];
            visitor.Visit(name, value);
            _values[index] = value;
        } else {
            visitor.Visit(name, _values[index]);
        }
    }

private:
    std::vector<T>& _values;
};

template <class T>
void FieldVisitor::Visit(std::string_view name, std::vector<T>& values) {
    VectorAccess<T> access(values);
    VisitList(name, access);
}

inline void FieldVisitor::Visit(std::string_view name, std::vector<int>& values) {
    VectorAccess<int> access(values);
    VisitList(name, access);
}
inline void FieldVisitor::Visit(std::string_view name, std::vector<float>& values) {
    VectorAccess<float> access(values);
    VisitList(name, access);
}
inline void FieldVisitor::Visit(std::string_view name, std::vector<std::string>& values) {
    VectorAccess<std::string> access(values);
    VisitList(name, access);
}
inline void FieldVisitor::Visit(std::string_view name, std::vector<Vector3>& values) {
    VectorAccess<Vector3> access(values);
    VisitList(name, access);
}
inline void FieldVisitor::Visit(std::string_view name, std::vector<Color>& values) {
    VectorAccess<Color> access(values);
    VisitList(name, access);
}
inline void FieldVisitor::VisitRefs(std::string_view name, std::vector<ObjectRef<GameObject>>& values) {
    VectorAccess<ObjectRef<GameObject>> access(values);
    VisitList(name, access);
}

}  // namespace engine
