#pragma once

#include <string>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

// One field as the debug console shows it.
struct FieldLine {
    std::string name;   // "speed", "parts[1].color"
    std::string type;   // "float", "Vector3", "GameObject", "CrayonStackController", "asset"
    std::string value;  // the value's text form; references show the object's name or "None"
};

// Lists the visited fields as name/type/value text (the debug console's view of a component).
class FieldListing final : public FieldVisitor {
public:
    template <FieldRecord T>
    static std::vector<FieldLine> Of(T& record) {
        FieldListing listing;
        record.Fields(listing);
        return std::move(listing._lines);
    }
    // One "name: type = value" line per field.
    static std::string ToText(const std::vector<FieldLine>& lines);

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
    void VisitAsset(std::string_view name, AssetRefBase& value, std::type_index type) override;
    void VisitRecord(std::string_view name, const RecordAccess& record) override;
    void VisitList(std::string_view name, ListAccess& list) override;
    using FieldVisitor::Visit;
    using FieldVisitor::VisitRef;

private:
    void Add(std::string_view name, std::string type, std::string value);
    std::string FullName(std::string_view name) const;

    std::vector<FieldLine> _lines;
    std::vector<std::string> _prefix;  // record and element paths
    bool _element = false;
};

}  // namespace engine
