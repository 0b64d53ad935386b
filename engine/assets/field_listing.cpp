/*
 * Turns the fields of a record into a flat list of name, type and value texts. The record passes
 * its fields one by one to the Visit overloads, and these hand their text to Add, which puts the
 * full path in front. Records and lists push their own path on _prefix before going deeper and
 * take it off afterwards, so a line needs just the last entry. _element tells FullName whether
 * that entry is the field itself or its parent.
 */
#include "engine/assets/field_listing.h"

#include "engine/assets/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/text_format.h"

namespace engine {

namespace {

std::string Tuple(std::initializer_list<float> values) {
    std::string out = "(";
    bool first = true;
    for (float v : values) {
        if (!first) out += ", ";
        first = false;
        out += ToText(v);
    }
    return out + ")";
}

}  // namespace

std::string FieldListing::ToText(const std::vector<FieldLine>& lines) {
    std::string out;
    for (const FieldLine& line : lines) out += line.name + ": " + line.type + " = " + line.value + "\n";
    return out;
}

// The entries of _prefix are whole paths, not segments. For a list element the last entry, say
// "points[2]", is already the full name, and the name passed in merely repeats the list's.
std::string FieldListing::FullName(std::string_view name) const {
    if (_element) return _prefix.back();
    if (_prefix.empty()) return std::string(name);
    return _prefix.back() + "." + std::string(name);
}

void FieldListing::Add(std::string_view name, std::string type, std::string value) {
    _lines.push_back({FullName(name), std::move(type), std::move(value)});
}

void FieldListing::Visit(std::string_view name, bool& v) { Add(name, "bool", BoolToText(v)); }
// The static member ToText hides the namespace's functions of that name in here, so the calls have
// to be qualified.
void FieldListing::Visit(std::string_view name, int& v) { Add(name, "int", engine::ToText(v)); }
void FieldListing::Visit(std::string_view name, int64_t& v) { Add(name, "long", engine::ToText(v)); }
void FieldListing::Visit(std::string_view name, float& v) { Add(name, "float", engine::ToText(v)); }
void FieldListing::Visit(std::string_view name, double& v) { Add(name, "double", engine::ToText(v)); }
void FieldListing::Visit(std::string_view name, std::string& v) { Add(name, "string", "\"" + v + "\""); }
void FieldListing::Visit(std::string_view name, Vector2& v) { Add(name, "Vector2", Tuple({v.x, v.y})); }
void FieldListing::Visit(std::string_view name, Vector3& v) { Add(name, "Vector3", Tuple({v.x, v.y, v.z})); }
void FieldListing::Visit(std::string_view name, Vector4& v) { Add(name, "Vector4", Tuple({v.x, v.y, v.z, v.w})); }
void FieldListing::Visit(std::string_view name, Quaternion& q) { Add(name, "Quaternion", Tuple({q.x, q.y, q.z, q.w})); }
void FieldListing::Visit(std::string_view name, Color& c) { Add(name, "Color", "RGBA" + Tuple({c.r, c.g, c.b, c.a})); }
void FieldListing::Visit(std::string_view name, AnimationCurve& c) {
    Add(name, "AnimationCurve", engine::ToText(static_cast<int>(c.Keys().size())) + " keys");
}

void FieldListing::VisitRef(std::string_view name, ObjectRef<GameObject>& value) {
    Add(name, "GameObject", value ? "\"" + value->GetName() + "\"" : "None");
}

void FieldListing::VisitRef(std::string_view name, ObjectRef<Component>& value, std::string_view type) {
    Add(name, std::string(type), value ? "\"" + value->GetGameObject().GetName() + "\"" : "None");
}

void FieldListing::VisitAsset(std::string_view name, AssetRefBase& value, std::type_index) {
    Add(name, "asset", value.Path().empty() ? "None" : "\"" + value.Path() + "\"");
}

// The path is taken while _element still describes this record; then the flag is cleared, or the
// members of "points[2]" would all be listed as "points[2]" and not as "points[2].x".
void FieldListing::VisitRecord(std::string_view name, const RecordAccess& record) {
    std::string full = FullName(name);
    bool element = _element;
    _element = false;
    _prefix.push_back(full);
    record.Fields(*this);
    _prefix.pop_back();
    _element = element;
}

// The list gets a line of its own with its size, followed by its elements. A list within a list
// builds on the outer element's path, giving "grid[0][1]".
void FieldListing::VisitList(std::string_view name, ListAccess& list) {
    std::string full = FullName(name);
    Add(name, "list", engine::ToText(static_cast<int>(list.Size())) + " items");
    bool element = _element;
    for (size_t i = 0; i < list.Size(); ++i) {
        _prefix.push_back(full + "[" + std::to_string(i) + "]");
        _element = true;
        list.VisitElement(i, name, *this);
        _prefix.pop_back();
    }
    _element = element;
}

}  // namespace engine
