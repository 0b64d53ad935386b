#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Component;

// The one list of a component's serialized fields. A component's Fields(visitor) calls
// visitor.Visit(name, field) for every field in declaration order; loading, instantiation (deep
// copy) and the debug console are all visitors over that list.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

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

    virtual void Visit(std::string_view name, std::vector<int>& values) = 0;
    virtual void Visit(std::string_view name, std::vector<float>& values) = 0;
    virtual void Visit(std::string_view name, std::vector<std::string>& values) = 0;
    virtual void Visit(std::string_view name, std::vector<Vector3>& values) = 0;
    virtual void Visit(std::string_view name, std::vector<Color>& values) = 0;
    virtual void VisitRefs(std::string_view name, std::vector<ObjectRef<GameObject>>& values) = 0;
};

}  // namespace engine
