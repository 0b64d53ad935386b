#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/fields.h"

namespace engine {

using Json = nlohmann::ordered_json;

// Compact JSON text: no blanks, members in order, numbers as the shortest text that reads back
// to the same double (0.1f -> 0.10000000149011612, 47.5 -> 47.5, 100 -> 100).
std::string DumpCompact(const Json& value);

// What a deep copy records instead of pointers: referenced objects and asset references by
// index, so the reader on the copy's side can map them.
struct CopyTable {
    std::vector<Object*> objects;
    std::vector<AssetRefBase> assets;
};

// Writes the visited fields into a JSON object. Object and component references are written as
// {"instanceID": id} (0 for none) and asset references as their path, or, with a copy table, as
// indexes into it.
class JsonFieldWriter final : public FieldVisitor {
public:
    explicit JsonFieldWriter(CopyTable* copy = nullptr);
    const Json& Result() const { return _root; }
    Json TakeResult() { return std::move(_root); }

    void Visit(std::string_view name, bool& value) override;
    void Visit(std::string_view name, int& value) override;
    void Visit(std::string_view name, int64_t& value) override;
    void Visit(std::string_view name, float& value) override;
    void Visit(std::string_view name, double& value) override;
    void Visit(std::string_view name, std::string& value) override;
    void Visit(std::string_view name, Vector2& value) override;
    void Visit(std::string_view name, Vector3& value) override;
    void Visit(std::string_view name, Vector4& value) override;
    void Visit(std::string_view name, Quaternion& value) override;
    void Visit(std::string_view name, Color& value) override;
    void Visit(std::string_view name, AnimationCurve& value) override;
    void VisitRef(std::string_view name, ObjectRef<GameObject>& value) override;
    void VisitRef(std::string_view name, ObjectRef<Component>& value, std::string_view type) override;
    void VisitRef(std::string_view name, ObjectRef<Component>& value, const ComponentType& type) override;
    void VisitAsset(std::string_view name, AssetRefBase& value, std::type_index type) override;
    void VisitRecord(std::string_view name, const RecordAccess& record) override;
    void VisitList(std::string_view name, ListAccess& list) override;
    using FieldVisitor::Visit;
    using FieldVisitor::VisitRef;

private:
    void Put(std::string_view name, Json value);
    Json ObjectValue(Object* object);

    Json _root = Json::object();
    std::vector<Json*> _stack;
    CopyTable* _copy;
};

// Resolves reference values while reading. `field` is the top-level field being read (its
// origin decides what a path is relative to). On failure: false with a message.
class ReferenceResolver {
public:
    virtual bool ResolveObject(std::string_view field, const Json& value, ObjectRef<GameObject>& out,
                               std::string& error) = 0;
    virtual bool ResolveComponent(std::string_view field, const Json& value, const ComponentType& type,
                                  ObjectRef<Component>& out, std::string& error) = 0;
    virtual bool ResolveAsset(std::string_view field, const Json& value, std::type_index type, AssetRefBase& out,
                              std::string& error) = 0;

protected:
    ~ReferenceResolver() = default;
};

// One problem found while reading: the field's path ("speed", "parts[2].color") and what is wrong.
struct FieldError {
    std::string field;
    std::string message;
};

// Reads the visited fields from a JSON object. Unknown keys are left alone (see UnusedKeys);
// a value of the wrong type is an error and leaves the field unchanged.
class JsonFieldReader final : public FieldVisitor {
public:
    enum class Missing {
        Keep,  // missing fields keep their values (reading over a record, asset defaults)
        Zero   // missing fields take their type's zero value (reading a fresh record)
    };
    JsonFieldReader(const Json& object, Missing missing, ReferenceResolver* resolver = nullptr);
    JsonFieldReader(Json&&, Missing, ReferenceResolver* = nullptr) = delete;  // keeps a pointer to the object

    // Content: a number read into a float field (scalars, vectors, colours, curve keys) must be
    // finite and at most `maxMagnitude` either side of 0 once it is held in its field's type; a
    // null there (the writer's form of NaN) is refused too. 0 (the default) accepts any number.
    void LimitNumbers(double maxMagnitude) { _maxMagnitude = maxMagnitude; }

    const std::vector<FieldError>& Errors() const { return _errors; }
    // Top-level keys of the object that no visited field used.
    std::vector<std::string> UnusedKeys() const;

    void Visit(std::string_view name, bool& value) override;
    void Visit(std::string_view name, int& value) override;
    void Visit(std::string_view name, int64_t& value) override;
    void Visit(std::string_view name, float& value) override;
    void Visit(std::string_view name, double& value) override;
    void Visit(std::string_view name, std::string& value) override;
    void Visit(std::string_view name, Vector2& value) override;
    void Visit(std::string_view name, Vector3& value) override;
    void Visit(std::string_view name, Vector4& value) override;
    void Visit(std::string_view name, Quaternion& value) override;
    void Visit(std::string_view name, Color& value) override;
    void Visit(std::string_view name, AnimationCurve& value) override;
    void VisitRef(std::string_view name, ObjectRef<GameObject>& value) override;
    void VisitRef(std::string_view name, ObjectRef<Component>& value, std::string_view type) override;
    void VisitRef(std::string_view name, ObjectRef<Component>& value, const ComponentType& type) override;
    void VisitAsset(std::string_view name, AssetRefBase& value, std::type_index type) override;
    void VisitRecord(std::string_view name, const RecordAccess& record) override;
    void VisitList(std::string_view name, ListAccess& list) override;
    using FieldVisitor::Visit;
    using FieldVisitor::VisitRef;

private:
    // The path of a frame is put together only for a message: reading allocates nothing for it.
    struct Frame {
        const Json* value;
        bool element;           // a list element: the value itself is the field
        std::string_view name;  // the record's or the list's field (alive while the frame is)
        size_t index;           // a list element's place
    };
    const Json* Lookup(std::string_view name);
    std::string FramePath(size_t frame) const;
    std::string PathAt(size_t frame, std::string_view name) const;
    std::string PathOf(std::string_view name) const;
    template <class T>
    void Leaf(std::string_view name, T& value);
    void Fail(std::string_view name, std::string message);

    std::vector<Frame> _stack;
    Missing _missing;
    ReferenceResolver* _resolver;
    std::vector<FieldError> _errors;
    std::vector<std::string_view> _usedKeys;  // the object's own keys
    std::string _topField;
    double _maxMagnitude = 0;
};

// The largest number content may give a float field: no distance, speed, duration or colour a
// game can use comes near it, and sums and squares of such numbers stay far from overflowing.
inline constexpr double kMaxContentNumber = 1e6;

// A number as messages show it: 3e+38, -5, NaN, infinity.
std::string JsonNumberText(double value);

// Names the JSON kind of a value for messages ("a string", "an array").
std::string_view JsonKindName(const Json& value);

}  // namespace engine
