/*
 * Carries field values between live records and JSON, and writes JSON as compact text.
 * JsonFieldWriter and JsonFieldReader are both handed to a record's Fields method and keep a stack
 * of the containers they are inside, so nested records and lists need no code of their own in the
 * record. The reader collects errors with the path of the field and goes on, so one bad value does
 * not stop the rest from being read. References to objects and assets go through a CopyTable on
 * writing and a ReferenceResolver on reading, if these are given.
 */
#include "engine/assets/json_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/number_text.h"

namespace engine {

// ---- compact text ----

namespace {

// JSON has no NaN or infinity, so both become null. ReadNumber turns null into NaN, which means
// that an infinity does not survive the trip through text as an infinity.
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    AppendShortestText(out, value);
}

// A string as nlohmann's dump writes it: a text of printable ASCII without a quote or a
// backslash goes in as it is, between quotes; any other is left to the library's escaping.
void AppendString(std::string& out, const std::string& text) {
    // A byte of a multi-byte UTF-8 character fails the test whether char is signed or not: it is
    // either negative or above 0x7e.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
    if (!plain) {
        // With the replace handler, invalid UTF-8 becomes a replacement character; the library's
        // default is to throw.
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// Appends to one shared string while recursing, with no spaces or line breaks, as in {"a":[1,2]}.
// Members come out in the iteration order of the Json object.
void Dump(const Json& value, std::string& out) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                AppendString(out, it.key());
                out += ':';
                Dump(it.value(), out);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            for (size_t i = 0; i < value.size(); ++i) {
                if (i) out += ',';
                Dump(value[i], out);
            }
            out += ']';
            break;
        }
        case Json::value_t::number_float: AppendNumber(out, value.get<double>()); break;
        case Json::value_t::string: AppendString(out, value.get_ref<const std::string&>()); break;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            // Plain decimal digits, as the library writes them.
            char digits[24];
            // Signed and unsigned values are fetched separately because an unsigned one may exceed
            // the int64_t range. The longest results, 18446744073709551615 and
            // -9223372036854775808, have 20 characters and fit the buffer; to_chars adds no
            // terminator, hence the end pointer.
            const auto end = value.is_number_unsigned()
                                 ? std::to_chars(digits, digits + sizeof digits, value.get<uint64_t>()).ptr
                                 : std::to_chars(digits, digits + sizeof digits, value.get<int64_t>()).ptr;
            out.append(digits, end);
            break;
        }
        // Null and booleans end up here.
        default: out += value.dump(-1, ' ', false, Json::error_handler_t::replace); break;
    }
}

}  // namespace

std::string DumpCompact(const Json& value) {
    std::string out;
    Dump(value, out);
    return out;
}

// The form of a number used in messages. Nine significant digits are enough to tell any two floats
// apart, so the float 0.1 shows as 0.100000001. NaN and infinities are handled first to fix their
// spelling.
std::string JsonNumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "infinity" : "-infinity";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// The names carry their article so that they fit after "found" in a message. A number written as
// 2.0 is "a number", while 2 is "an integer".
std::string_view JsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        default: return "an unsupported value";
    }
}

// ---- writer ----

namespace {

// The member names have to match those that the curve overload of Read looks for; a key member
// under another name would be read as 0.
Json CurveJson(const AnimationCurve& curve) {
    Json keys = Json::array();
    for (const Keyframe& k : curve.Keys()) {
        Json key = Json::object();
        key["time"] = static_cast<double>(k.time);
        key["value"] = static_cast<double>(k.value);
        key["inTangent"] = static_cast<double>(k.inTangent);
        key["outTangent"] = static_cast<double>(k.outTangent);
        keys.push_back(std::move(key));
    }
    Json out = Json::object();
    out["keys"] = std::move(keys);
    return out;
}

// Widening a float to double is exact, so casting it back on reading gives the same float.
Json Floats(std::initializer_list<std::pair<const char*, float>> members) {
    Json out = Json::object();
    for (auto& [key, v] : members) out[key] = static_cast<double>(v);
    return out;
}

}  // namespace

// The bottom of the stack is the address of the writer's own _root, so the writer must not be
// moved while it is in use. A non-null `copy` selects the mode in which references are written as
// table indices.
JsonFieldWriter::JsonFieldWriter(CopyTable* copy) : _copy(copy) { _stack.push_back(&_root); }

// Inside an array the name is dropped and the value appended; inside an object it becomes the
// member of that name, replacing an earlier one.
void JsonFieldWriter::Put(std::string_view name, Json value) {
    Json& top = *_stack.back();
    if (top.is_array()) top.push_back(std::move(value));
    else top[std::string(name)] = std::move(value);
}

void JsonFieldWriter::Visit(std::string_view name, bool& value) { Put(name, value); }
void JsonFieldWriter::Visit(std::string_view name, int& value) { Put(name, value); }
void JsonFieldWriter::Visit(std::string_view name, int64_t& value) { Put(name, value); }
void JsonFieldWriter::Visit(std::string_view name, float& value) { Put(name, static_cast<double>(value)); }
void JsonFieldWriter::Visit(std::string_view name, double& value) { Put(name, value); }
void JsonFieldWriter::Visit(std::string_view name, std::string& value) { Put(name, value); }
void JsonFieldWriter::Visit(std::string_view name, Vector2& v) { Put(name, Floats({{"x", v.x}, {"y", v.y}})); }
void JsonFieldWriter::Visit(std::string_view name, Vector3& v) {
    Put(name, Floats({{"x", v.x}, {"y", v.y}, {"z", v.z}}));
}
void JsonFieldWriter::Visit(std::string_view name, Vector4& v) {
    Put(name, Floats({{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}));
}
void JsonFieldWriter::Visit(std::string_view name, Quaternion& q) {
    Put(name, Floats({{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}));
}
void JsonFieldWriter::Visit(std::string_view name, Color& c) {
    Put(name, Floats({{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}));
}
void JsonFieldWriter::Visit(std::string_view name, AnimationCurve& value) { Put(name, CurveJson(value)); }

// In copy mode the object goes into the table and its index into the JSON, with null for an empty
// reference. An object referenced twice gets two entries, which is harmless because both lead to
// the same object. Without a table the result is {"instanceID": id}, with 0 for no object.
Json JsonFieldWriter::ObjectValue(Object* object) {
    if (_copy) {
        if (!object) return nullptr;
        _copy->objects.push_back(object);
        return _copy->objects.size() - 1;
    }
    Json out = Json::object();
    out["instanceID"] = object ? object->GetInstanceId() : 0;
    return out;
}

void JsonFieldWriter::VisitRef(std::string_view name, ObjectRef<GameObject>& value) {
    Put(name, ObjectValue(value.Get()));
}
void JsonFieldWriter::VisitRef(std::string_view name, ObjectRef<Component>& value, std::string_view) {
    Put(name, ObjectValue(value.Get()));
}
void JsonFieldWriter::VisitRef(std::string_view name, ObjectRef<Component>& value, const ComponentType&) {
    Put(name, ObjectValue(value.Get()));
}

void JsonFieldWriter::VisitAsset(std::string_view name, AssetRefBase& value, std::type_index) {
    // Copy mode keeps the reference itself in the table, while plain output keeps nothing but its
    // path.
    if (_copy) {
        _copy->assets.push_back(value);
        Put(name, _copy->assets.size() - 1);
        return;
    }
    Put(name, value.Path());
}

// The empty object is stored first and filled in place through a pointer on the stack, so the
// fields visited next land inside it.
void JsonFieldWriter::VisitRecord(std::string_view name, const RecordAccess& record) {
    Put(name, Json::object());
    Json& top = *_stack.back();
    // In an array the new object is the last element. The pointer stays valid because nothing is
    // added to the parent until the pop; another push_back on the parent array could move its
    // elements.
    _stack.push_back(top.is_array() ? &top.back() : &top[std::string(name)]);
    record.Fields(*this);
    _stack.pop_back();
}

void JsonFieldWriter::VisitList(std::string_view name, ListAccess& list) {
    Put(name, Json::array());
    Json& top = *_stack.back();
    _stack.push_back(top.is_array() ? &top.back() : &top[std::string(name)]);
    // Elements are visited under the list's own name, which Put ignores because the container on
    // top is now an array.
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, name, *this);
    _stack.pop_back();
}

// ---- reader ----

namespace {

// Integers are accepted as well. `out` is written only on success.
bool ReadNumber(const Json& j, double& out, std::string& error) {
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    if (j.is_null()) {  // what the writer produces for NaN and infinities
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    error = "expected a number, found " + std::string(JsonKindName(j));
    return false;
}

// Accepts integers, and floats without a fraction: 2.0 reads as 2, whereas 2.5 is refused. For a
// 32-bit int, 3000000000 is refused and not wrapped. Numbers that pass none of the branches reach
// the range message at the end, and `out` keeps its value.
template <class I>
bool ReadInteger(const Json& j, I& out, std::string& error) {
    double d = 0;
    // The library's is_number_integer is true for unsigned values too. They are kept out of this
    // branch because a large one fetched as int64_t would turn negative.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        int64_t v = j.get<int64_t>();
        if (v >= std::numeric_limits<I>::min() && v <= std::numeric_limits<I>::max()) {
            out = static_cast<I>(v);
            return true;
        }
    } else if (j.is_number_unsigned()) {
        uint64_t v = j.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<I>::max())) {
            out = static_cast<I>(v);
            return true;
        }
    } else if (j.is_number_float() && (d = j.get<double>(), std::floor(d) == d) &&
               d >= static_cast<double>(std::numeric_limits<I>::min()) &&
               // The largest 64-bit integer has no double: its neighbour 2^63 would pass a <=
               // test and wrap. One above the maximum is exact for every integer size.
               d < static_cast<double>(std::numeric_limits<I>::max()) + 1.0) {
        // The range test has to come before this cast, since converting a double that does not fit
        // the integer type is undefined. NaN fails the floor comparison and infinities fail a
        // range test.
        out = static_cast<I>(d);
        return true;
    } else if (!j.is_number()) {
        error = "expected an integer, found " + std::string(JsonKindName(j));
        return false;
    }
    error = "expected an integer in range, found " + j.dump();
    return false;
}

// A fixed-size float tuple: an array of `names.size()` numbers (or at least `minCount`), or an
// object with those member names.
bool ReadFloats(const Json& j, std::initializer_list<const char*> names, size_t minCount, float* out,
                std::string& error) {
    // The caller fills `out` with the field's present values, and whatever the JSON does not
    // mention stays. Reading {"x": 1} over (4, 5, 6) gives (1, 5, 6).
    size_t n = names.size();
    if (j.is_array()) {
        if (j.size() < minCount || j.size() > n) {
            error = "expected an array of " + std::to_string(n) + " numbers, found " + std::to_string(j.size());
            return false;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            double d = 0;
            // A failure here can leave `out` partly written. The callers pass a local array and
            // copy it to the field only after success.
            if (!ReadNumber(j[i], d, error)) return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    if (j.is_object()) {
        size_t i = 0;
        for (const char* key : names) {
            // Members with other names are not reported: {"X": 1} is read successfully and changes
            // nothing.
            auto it = j.find(key);
            if (it != j.end()) {
                double d = 0;
                if (!ReadNumber(*it, d, error)) {
                    error = std::string("member \"") + key + "\": " + error;
                    return false;
                }
                out[i] = static_cast<float>(d);
            }
            ++i;
        }
        return true;
    }
    error = "expected an array of " + std::to_string(n) + " numbers, found " + std::string(JsonKindName(j));
    return false;
}

// Numbers do not stand in for booleans; 0 and 1 are errors.
bool Read(const Json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) {
        error = "expected true or false, found " + std::string(JsonKindName(j));
        return false;
    }
    out = j.get<bool>();
    return true;
}
bool Read(const Json& j, int& out, std::string& error) { return ReadInteger(j, out, error); }
bool Read(const Json& j, int64_t& out, std::string& error) { return ReadInteger(j, out, error); }
bool Read(const Json& j, double& out, std::string& error) { return ReadNumber(j, out, error); }
bool Read(const Json& j, float& out, std::string& error) {
    double d = 0;
    if (!ReadNumber(j, d, error)) return false;
    out = static_cast<float>(d);
    return true;
}
bool Read(const Json& j, std::string& out, std::string& error) {
    // Null counts as an empty string, not as an error.
    if (j.is_null()) {
        out.clear();
        return true;
    }
    if (!j.is_string()) {
        error = "expected a string, found " + std::string(JsonKindName(j));
        return false;
    }
    out = j.get<std::string>();
    return true;
}
bool Read(const Json& j, Vector2& out, std::string& error) {
    float f[2] = {out.x, out.y};
    if (!ReadFloats(j, {"x", "y"}, 2, f, error)) return false;
    out = {f[0], f[1]};
    return true;
}
bool Read(const Json& j, Vector3& out, std::string& error) {
    float f[3] = {out.x, out.y, out.z};
    if (!ReadFloats(j, {"x", "y", "z"}, 3, f, error)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
bool Read(const Json& j, Vector4& out, std::string& error) {
    float f[4] = {out.x, out.y, out.z, out.w};
    if (!ReadFloats(j, {"x", "y", "z", "w"}, 4, f, error)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
bool Read(const Json& j, Quaternion& out, std::string& error) {
    float f[4] = {out.x, out.y, out.z, out.w};
    if (!ReadFloats(j, {"x", "y", "z", "w"}, 4, f, error)) return false;
    // The JSON order is x, y, z, w, so [0, 0, 0, 1] is the identity rotation.
    out = Quaternion(f[3], f[0], f[1], f[2]);  // glm takes w first
    return true;
}
// Takes a colour string, an array of three or four numbers, or an object with r, g, b and a.
bool Read(const Json& j, Color& out, std::string& error) {
    if (j.is_string()) {
        std::string text = j.get<std::string>();
        if (Color::TryParseHtml(text.c_str(), out)) return true;
        error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + text + "\"";
        return false;
    }
    // Alpha starts out differently for the two forms. The array [1, 0, 0] gives opaque red,
    // whereas an object without "a" keeps the alpha that the field had.
    float f[4] = {out.r, out.g, out.b, j.is_array() ? 1.f : out.a};
    if (!ReadFloats(j, {"r", "g", "b", "a"}, 3, f, error)) return false;
    out = Color(f[0], f[1], f[2], f[3]);
    return true;
}
// Takes {"keys": [...]} or the bare array. A key needs at least time and value in array form, so
// [0, 1] is value 1 at time 0 with flat tangents; members missing from an object key are 0. The
// curve is replaced only after all keys have been read, and an empty array gives a curve without
// keys.
bool Read(const Json& j, AnimationCurve& out, std::string& error) {
    const Json* keys = &j;
    if (j.is_object()) {
        auto it = j.find("keys");
        if (it == j.end()) {
            error = "expected a curve {\"keys\": [...]}";
            return false;
        }
        keys = &*it;
    }
    if (!keys->is_array()) {
        error = "expected a curve (an array of keys), found " + std::string(JsonKindName(*keys));
        return false;
    }
    std::vector<Keyframe> frames;
    for (const Json& key : *keys) {
        Keyframe k;
        float f[4] = {0, 0, 0, 0};
        if (!ReadFloats(key, {"time", "value", "inTangent", "outTangent"}, 2, f, error)) {
            error = "curve key: " + error;
            return false;
        }
        k.time = f[0];
        k.value = f[1];
        k.inTangent = f[2];
        k.outTangent = f[3];
        frames.push_back(k);
    }
    out = AnimationCurve(std::move(frames));
    return true;
}

// The first number of a float-holding value that is not finite or lies beyond ±limit.
bool OutOfLimit(double v, double limit, double& bad) {
    // A value exactly at the limit passes. NaN and infinities are reported whatever the limit is.
    if (std::isfinite(v) && std::fabs(v) <= limit) return false;
    bad = v;
    return true;
}
// Chooses the check by type at compile time and stops at the first offending number, which is
// passed back in `bad` for the message. Integers, booleans and strings fall through to the last
// branch and are not limited.
template <class T>
bool NumbersOutOfLimit(const T& value, double limit, double& bad) {
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        return OutOfLimit(static_cast<double>(value), limit, bad);
    } else if constexpr (std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>) {
        for (int i = 0; i < T::length(); ++i)
            if (OutOfLimit(value[i], limit, bad)) return true;
        return false;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return OutOfLimit(value.x, limit, bad) || OutOfLimit(value.y, limit, bad) || OutOfLimit(value.z, limit, bad) ||
               OutOfLimit(value.w, limit, bad);
    } else if constexpr (std::is_same_v<T, Color>) {
        return OutOfLimit(value.r, limit, bad) || OutOfLimit(value.g, limit, bad) || OutOfLimit(value.b, limit, bad) ||
               OutOfLimit(value.a, limit, bad);
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        for (const Keyframe& k : value.Keys())
            if (OutOfLimit(k.time, limit, bad) || OutOfLimit(k.value, limit, bad) ||
                OutOfLimit(k.inTangent, limit, bad) || OutOfLimit(k.outTangent, limit, bad))
                return true;
        return false;
    } else {
        return false;
    }
}

// The value of a field missing under Missing::Zero. Colour and quaternion are spelled out so that
// the result does not depend on their default constructors: a missing colour is transparent black,
// and a missing rotation has all four components 0, which is not the identity.
template <class T>
T ZeroOf() {
    if constexpr (std::is_same_v<T, Color>) return Color(0, 0, 0, 0);
    else if constexpr (std::is_same_v<T, Quaternion>) return Quaternion(0, 0, 0, 0);
    else return T{};
}

// Static because a stack frame keeps a pointer to it while a record is being read.
const Json& EmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

}  // namespace

// Keeps the address of `object`, not a copy, so the JSON has to outlive the reader. The first
// frame stands for the record itself and has no name.
JsonFieldReader::JsonFieldReader(const Json& object, Missing missing, ReferenceResolver* resolver)
    : _missing(missing), _resolver(resolver) {
    _stack.push_back({&object, false, {}, 0});
}

// Works with PathAt by mutual recursion, from the given frame down to the root. For "color" in the
// second of "parts" the frames are the root, the element frame "parts" with index 1, and the
// record frame, also named "parts". The element frame gives "parts[1]", the record frame adds
// nothing to it, and PathAt appends ".color".
std::string JsonFieldReader::FramePath(size_t frame) const {
    if (frame == 0) return {};
    const Frame& f = _stack[frame];
    std::string path = PathAt(frame - 1, f.name);
    if (f.element) path += "[" + std::to_string(f.index) + "]";
    return path;
}

std::string JsonFieldReader::PathAt(size_t frame, std::string_view name) const {
    std::string path = FramePath(frame);
    // Directly inside an element the name is just the list's name again, so the element's path is
    // already complete.
    if (_stack[frame].element) return path;
    return path.empty() ? std::string(name) : path + "." + std::string(name);
}

std::string JsonFieldReader::PathOf(std::string_view name) const { return PathAt(_stack.size() - 1, name); }

// Finds the JSON value for a field of the innermost frame, or null when it is absent. In an
// element frame the value is the element itself, whatever the name. If the frame's value is not an
// object, its fields all count as missing.
const Json* JsonFieldReader::Lookup(std::string_view name) {
    const Frame& top = _stack.back();
    if (top.element) return top.value;
    if (!top.value->is_object()) return nullptr;
    // Compared in place: a field read is no reason to allocate its name.
    const Json::object_t& members = top.value->get_ref<const Json::object_t&>();
    const auto it = std::find_if(members.begin(), members.end(), [name](const auto& m) { return m.first == name; });
    // Only names at the top level are recorded. _topField then stays the same while nested fields
    // are read, so a resolver asked about "parts[1].target" still receives "parts"; the matched
    // keys serve UnusedKeys.
    if (_stack.size() == 1) {
        _topField.assign(name);
        if (it != members.end()) _usedKeys.push_back(it->first);
    }
    return it == members.end() ? nullptr : &it->second;
}

void JsonFieldReader::Fail(std::string_view name, std::string message) {
    _errors.push_back({PathOf(name), std::move(message)});
}

// To be called after the fields have been visited, since before that no key counts as used.
// Unknown keys inside nested records are not listed.
std::vector<std::string> JsonFieldReader::UnusedKeys() const {
    std::vector<std::string> unused;
    const Json& root = *_stack.front().value;
    if (!root.is_object()) return unused;
    for (auto it = root.begin(); it != root.end(); ++it)
        if (std::find(_usedKeys.begin(), _usedKeys.end(), it.key()) == _usedKeys.end()) unused.push_back(it.key());
    return unused;
}

// The common path for plain values. A missing field is zeroed or left alone depending on _missing,
// and a value of the wrong kind is reported under its full path.
template <class T>
void JsonFieldReader::Leaf(std::string_view name, T& value) {
    const Json* j = Lookup(name);
    if (!j) {
        if (_missing == Missing::Zero) value = ZeroOf<T>();
        return;
    }
    std::string error;
    // Without a positive limit there is no range check, so a null read into a float is stored as
    // NaN.
    if (_maxMagnitude <= 0) {
        if (!Read(*j, value, error)) Fail(name, std::move(error));
        return;
    }
    // Read into a copy, so that a refused number leaves the field as it was.
    T read = value;
    if (!Read(*j, read, error)) {
        Fail(name, std::move(error));
        return;
    }
    double bad = 0;
    // One number beyond the limit refuses the whole value: with a limit of 1000, (1, 2000, 3)
    // leaves a vector as it was and reports 2000.
    if (NumbersOutOfLimit(read, _maxMagnitude, bad)) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", _maxMagnitude);
        Fail(name, std::isfinite(bad) ? "the number " + JsonNumberText(bad) + " is out of range (at most " + limit +
                                            " either side of 0)"
                                      : std::string("the number is not finite (") + JsonNumberText(bad) +
                                            "); a value must be a finite number");
        return;
    }
    value = std::move(read);
}

void JsonFieldReader::Visit(std::string_view name, bool& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, int& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, int64_t& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, float& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, double& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, std::string& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, Vector2& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, Vector3& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, Vector4& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, Quaternion& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, Color& value) { Leaf(name, value); }
void JsonFieldReader::Visit(std::string_view name, AnimationCurve& value) { Leaf(name, value); }

void JsonFieldReader::VisitRef(std::string_view name, ObjectRef<GameObject>& value) {
    const Json* j = Lookup(name);
    if (!j) {
        if (_missing == Missing::Zero) value.Reset();
        return;
    }
    std::string error;
    // With a resolver, null and malformed values are its business too. Without one the reference
    // is cleared whatever the JSON holds, and no error is reported.
    if (_resolver) {
        if (!_resolver->ResolveObject(_topField, *j, value, error)) Fail(name, std::move(error));
        return;
    }
    value.Reset();  // a plain record cannot name scene objects
}

void JsonFieldReader::VisitRef(std::string_view name, ObjectRef<Component>& value, std::string_view type) {
    // There is nothing but the type's name to go on here, so the second member of ComponentType
    // stays null.
    VisitRef(name, value, ComponentType{type, nullptr});
}

void JsonFieldReader::VisitRef(std::string_view name, ObjectRef<Component>& value, const ComponentType& type) {
    const Json* j = Lookup(name);
    if (!j) {
        if (_missing == Missing::Zero) value.Reset();
        return;
    }
    std::string error;
    if (_resolver) {
        if (!_resolver->ResolveComponent(_topField, *j, type, value, error)) Fail(name, std::move(error));
        return;
    }
    value.Reset();
}

void JsonFieldReader::VisitAsset(std::string_view name, AssetRefBase& value, std::type_index type) {
    const Json* j = Lookup(name);
    if (!j) {
        if (_missing == Missing::Zero) value.Reset();
        return;
    }
    std::string error;
    if (_resolver) {
        if (!_resolver->ResolveAsset(_topField, *j, type, value, error)) Fail(name, std::move(error));
        return;
    }
    // Without a resolver nothing is loaded: the path is stored with a null asset.
    if (j->is_null()) value.Reset();
    else if (j->is_string()) value.Assign(j->get<std::string>(), nullptr);
    else Fail(name, "expected an asset path, found " + std::string(JsonKindName(*j)));
}

void JsonFieldReader::VisitRecord(std::string_view name, const RecordAccess& record) {
    const Json* j = Lookup(name);
    if (!j) {
        if (_missing != Missing::Zero) return;
        // Visiting an empty object makes each nested field missing in its turn, so zeroing reaches
        // down through the whole record.
        j = &EmptyObject();
    } else if (!j->is_object()) {
        Fail(name, "expected an object, found " + std::string(JsonKindName(*j)));
        return;
    }
    _stack.push_back({j, false, name, 0});
    record.Fields(*this);
    _stack.pop_back();
}

// Null empties the list. A value of another kind is reported and leaves the present elements in
// place, as does a missing field under Missing::Keep.
void JsonFieldReader::VisitList(std::string_view name, ListAccess& list) {
    const Json* j = Lookup(name);
    if (!j) {
        if (_missing == Missing::Zero) list.Resize(0);
        return;
    }
    if (j->is_null()) {
        list.Resize(0);
        return;
    }
    if (!j->is_array()) {
        Fail(name, "expected an array, found " + std::string(JsonKindName(*j)));
        return;
    }
    // A list is read whole: its elements are fresh.
    list.Resize(0);
    // Without the shrink to 0 before this, an element {"x": 1} would keep the y of the old element
    // at its index, because fields that are not mentioned stay as they are.
    list.Resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        // The element frame makes Lookup return this element for the name that VisitElement passes
        // on. An error in one element does not keep the following ones from being read.
        _stack.push_back({&(*j)[i], true, name, i});
        list.VisitElement(i, name, *this);
        _stack.pop_back();
    }
}

}  // namespace engine
