/*
 * Loads JSON asset files below a root directory and caches them by path, either as templates
 * (trees of nodes with component descriptions) or as data assets of a registered type. A
 * template's text is parsed with its position tracked, expanded into a node tree that pulls in
 * nested templates through the same load call, and then tried out on free-standing components. A
 * result enters its cache only when no error was collected. The caches, the stack of paths being
 * loaded and the last errors sit in one process-wide state used without locks, so calls must not
 * overlap between threads. Changing the root empties the caches, as paths are relative to it.
 */
#include "engine/assets/resources.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/assets/asset_errors.h"
#include "engine/assets/component_registry.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

// The pointer is untyped, so the type is kept beside it and has to be compared before the asset is
// handed out.
struct DataEntry {
    std::type_index type;
    std::shared_ptr<void> asset;
};

struct State {
    std::filesystem::path root = AssetRoot();
    // The transparent comparator lets a string_view be looked up without building a string first.
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates;
    std::map<std::string, DataEntry, std::less<>> data;
    std::vector<std::string> loading;  // asset paths being loaded, outermost first
    // A template's content is checked when it is first read. A template let go and read again
    // (a level, when its turn comes round) is not checked again while its text and the
    // templates it nests are the ones that passed: the key of what passed, by path.
    std::map<std::string, uint64_t, std::less<>> passed;
    // A template that is unloaded and loaded again gets a new serial. That changes the key of the
    // templates nesting it when they are next read, so they are checked again.
    std::map<std::string, uint64_t, std::less<>> loadSerials;  // by path, raised at each load
    // Starts at 1 because ParseNode uses 0 for a template without a serial. UnloadAll leaves the
    // counter running, so a serial is not handed out twice.
    uint64_t nextSerial = 1;
    std::string lastError;
    std::vector<std::string> lastErrors;
};

// Built at the first call, so code running during static initialisation can already use it.
State& S() {
    static State state;
    return state;
}

// Asset paths come from content; they stay inside the resource root.
bool CheckPath(std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty asset path";
        return false;
    }
    std::filesystem::path p{std::string(path)};
    // A backslash separates directories on Windows but is an ordinary name character elsewhere.
    // Refusing it gives a path one meaning on every platform.
    if (p.is_absolute() || path.find('\\') != std::string_view::npos) {
        error = "asset path \"" + std::string(path) + "\" must be relative to the resource root";
        return false;
    }
    // Whole path parts are compared, not characters: "a..b/c" passes, while "levels/../hud" is
    // refused although it would end up inside the root.
    for (const auto& part : p)
        if (part == "..") {
            error = "asset path \"" + std::string(path) + "\" may not leave the resource root";
            return false;
        }
    return true;
}

// Asset paths carry no extension: "levels/one" becomes levels/one.json under the root.
std::string FileOf(std::string_view path) { return (S().root / (std::string(path) + ".json")).string(); }

// Logs each line and keeps them for LastError and LastErrors. With no lines at all nothing is
// logged, but a general message is still stored, so LastError is not empty after a failure.
void Fail(std::string_view path, const AssetErrors& errors) {
    for (const std::string& line : errors.lines) Debug::LogError(line);
    S().lastError =
        errors.lines.empty() ? "Asset \"" + std::string(path) + "\" could not be loaded" : errors.lines.front();
    S().lastErrors = errors.lines.empty() ? std::vector<std::string>{S().lastError} : errors.lines;
}

// For failures that concern the file as a whole: the object, component and field are left empty.
void Fail(std::string_view file, std::string message) {
    AssetErrors errors;
    errors.Add(file, {}, {}, {}, message);
    Fail(file, errors);
}

std::string StemOf(std::string_view path);

// Objects and arrays nested deeper than this make an asset unreadable, like the kit's JSON
// reader: every step of loading walks the tree recursively.
constexpr size_t kMaxAssetDepth = 256;

// Builds the tree as nlohmann's own parser does and keeps track of where it is, so that a text
// that cannot be read (broken, a number out of range, nested too deep) is reported at the
// object, component and field it happened in, like any other asset error.
class LocatingParser {
public:
    // The tree is written straight into `root`, which must outlive the parser. The false turns off
    // the tree builder's exceptions; errors end the parse through a false return instead.
    LocatingParser(Json& root, std::string rootName) : _dom(root, false), _rootName(std::move(rootName)) {}

    bool null() { return Scalar(_dom.null()); }
    bool boolean(bool v) { return Scalar(_dom.boolean(v)); }
    bool number_integer(Json::number_integer_t v) { return Scalar(_dom.number_integer(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Scalar(_dom.number_unsigned(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) { return Scalar(_dom.number_float(v, text)); }
    // Names and types are noted as they go by, for use if a later part of the text fails. They are
    // copied before the tree builder gets the string, since a receiver may move from it. A string
    // inside an array is an element, not a member, and is passed over.
    bool string(Json::string_t& v) {
        if (!_frames.empty() && !_frames.back().array) {
            if (_frames.back().key == "name") _frames.back().name = v;
            if (_frames.back().key == "type") _frames.back().type = v;
        }
        return Scalar(_dom.string(v));
    }
    bool binary(Json::binary_t& v) { return Scalar(_dom.binary(v)); }
    // Enter comes first, so a level too many is refused before the tree grows by it.
    bool start_object(std::size_t n) { return Enter(false) && _dom.start_object(n); }
    bool key(Json::string_t& k) {
        // A key can only arrive inside an object, whose start has pushed a frame, so back() is
        // valid here.
        _frames.back().key = k;
        return _dom.key(k);
    }
    bool end_object() { return Leave(_dom.end_object()); }
    bool start_array(std::size_t n) { return Enter(true) && _dom.start_array(n); }
    bool end_array() { return Leave(_dom.end_array()); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string& token, const Exception& e) {
        // 406 is nlohmann's number overflow: the text is JSON, the number is not one we can hold.
        _message = e.id == 406 ? "number out of range: " + token : std::string("malformed JSON: ") + e.what();
        // The frames are still open at this moment and describe where the text broke. Returning
        // false then ends the parse.
        Locate();
        return false;
    }

    const std::string& Message() const { return _message; }
    const std::string& Object() const { return _object; }
    const std::string& Component() const { return _component; }
    const std::string& Field() const { return _field; }

private:
    // One open object or array; the stack of them is the way from the top of the text to the
    // current position.
    struct Frame {
        bool array = false;
        size_t index = 0;  // arrays: the element being read
        std::string key;   // objects: the member being read
        std::string name;  // objects: their "name" and "type" when read so far
        std::string type;
    };

    // Counts a finished value in the array around it, so that `index` names the element being
    // read. In [1, 2, x the two numbers have raised it to 2, and the error is reported at [2].
    bool Scalar(bool ok) {
        if (!_frames.empty() && _frames.back().array) ++_frames.back().index;
        return ok;
    }
    bool Enter(bool array) {
        // Exactly kMaxAssetDepth levels may be open; one more is refused. The message is set here
        // because a false from a start handler stops the parser without a call to parse_error.
        if (_frames.size() >= kMaxAssetDepth) {
            _message = "nested deeper than " + std::to_string(kMaxAssetDepth) + " levels";
            Locate();
            return false;
        }
        _frames.push_back(Frame{array});
        return true;
    }
    // The frame is popped first, so that the closed object or array counts as one element of the
    // array around it, not of itself.
    bool Leave(bool ok) {
        _frames.pop_back();
        return Scalar(ok);
    }

    // The member path below frame `from`: "tints[1].color".
    std::string PathFrom(size_t from) const {
        std::string out;
        for (size_t i = from; i < _frames.size(); ++i) {
            if (_frames[i].array) {
                // An index attaches directly and a member name takes a dot unless it comes first.
                // Frames whose object has read no key yet add nothing.
                out += "[" + std::to_string(_frames[i].index) + "]";
            } else if (!_frames[i].key.empty()) {
                if (!out.empty()) out += ".";
                out += _frames[i].key;
            }
            // Long keys or deep nesting could otherwise make a message of any length.
            if (out.size() > 200) return out.substr(0, 200) + "...";
        }
        return out;
    }

    // Walks the open frames as the loader reads an asset: nodes and their "children", their
    // "components" with "type" and "fields", or a data asset's "type" and "fields".
    void Locate() {
        // No frame is open when the text fails before its first bracket or after its last one, as
        // with an empty file. The place then stays empty and only the message is reported.
        if (_frames.empty()) return;
        size_t i = 0;
        // Only members read so far are known, so a data asset is recognised here when its "type"
        // stands before its "fields".
        bool isData = !_frames[0].type.empty() && _frames[0].key == "fields";
        std::string object = isData ? std::string() : _frames[0].name.empty() ? _rootName : _frames[0].name;
        // Example: the root "Level" is in "children", the child "Door" in "components", and the
        // component of type "Light" in "fields" at element 2 of "color". The first turn makes the
        // object "Level/Door" and moves i from 0 to 2. The second finds the component at frame 4
        // and takes the field from frame 5 on: "color[2]".
        for (;;) {
            const Frame& node = _frames[i];
            // A list takes up two frames, the array and the element in it. If the text broke
            // before an element was opened, the list itself is reported as the field.
            const bool below = i + 2 < _frames.size() && _frames[i + 1].array;
            if (node.key == "children" && below) {
                const Frame& child = _frames[i + 2];
                // The same default name ParseNode gives to a child without one, so both stages
                // report the same path.
                object += "/" + (child.name.empty() ? std::string("GameObject") : child.name);
                i += 2;
                continue;
            }
            if (node.key == "components" && below) {
                const Frame& component = _frames[i + 2];
                _component = component.type;
                // Outside "fields" the member itself is named, such as "enabled".
                _field = component.key == "fields" ? PathFrom(i + 3) : component.key;
                break;
            }
            if (isData && i == 0) {
                _component = node.type;
                // Frame 0 is the asset itself, standing at "fields"; starting at frame 1 leaves
                // that word out of the path.
                _field = PathFrom(1);
                break;
            }
            _field = PathFrom(i);
            break;
        }
        _object = object;
    }

    nlohmann::detail::json_sax_dom_parser<Json> _dom;
    std::string _rootName;
    std::vector<Frame> _frames;
    std::string _message, _object, _component, _field;
};

// Reads and parses one asset file; false with the error logged.
// FNV-1a, 64 bits: equal texts give equal keys; a changed text almost surely another one.
uint64_t Mix(uint64_t hash, std::string_view bytes) {
    // The bytes are taken as unsigned, since a negative char would widen with its upper bits set
    // and give another hash. Passing an earlier result as `hash` chains several pieces into one
    // key.
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}
// The start value FNV-1a defines for 64 bits.
constexpr uint64_t kMixStart = 14695981039346656037ull;

// `file` is filled in once the path has passed its check, so callers can name it in errors of
// their own. `textKey` is asked for only when loading a template, to tell whether the text has
// changed.
bool ReadJson(std::string_view path, std::string& file, Json& out, uint64_t* textKey = nullptr) {
    std::string error;
    if (!CheckPath(path, error)) {
        Fail(path, error);
        return false;
    }
    file = FileOf(path);
    // Binary mode keeps line ends as they are stored, so the hash and the byte count concern the
    // same bytes.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(file, "no such asset (\"" + std::string(path) + "\")");
        return false;
    }
    // The size is judged before anything is read, so that an oversized file costs no memory.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > Resources::kMaxAssetFileBytes) {
        Fail(file, "the file is " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(Resources::kMaxAssetFileBytes / (1024 * 1024)) + " MB an asset file may have");
        return false;
    }
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = std::move(read).str();
    // The raw text is hashed, not the parsed tree: a change in blanks alone also gives a new key
    // and so a new check.
    if (textKey) *textKey = Mix(kMixStart, text);
    LocatingParser parser(out, StemOf(path));
    if (!Json::sax_parse(text, &parser)) {
        AssetErrors errors;
        errors.Add(file, parser.Object(), parser.Component(), parser.Field(),
                   parser.Message().empty() ? "malformed JSON" : parser.Message());
        Fail(file, errors);
        // The parse stopped partway and left a partial tree behind, which must not reach the
        // caller.
        out = Json();
        return false;
    }
    // An array or a bare number is valid JSON too, but the callers look up members by name.
    if (!out.is_object()) {
        Fail(file, "expected a JSON object at the top, found " + std::string(JsonKindName(out)));
        return false;
    }
    return true;
}

// "parts[2].color" gives "parts"; a path without a dot or bracket comes back whole. Field origins
// are recorded per top-level field, so they are looked up by this name.
std::string TopField(const std::string& fieldPath) { return fieldPath.substr(0, fieldPath.find_first_of(".[")); }

// The number of levels a path leads down: "" is 0, "Arm" is 1, "Arm/Hand" is 2.
int Segments(std::string_view path) {
    if (path.empty()) return 0;
    return 1 + static_cast<int>(std::count(path.begin(), path.end(), '/'));
}

// The root has no parent path, and its name must not start with a slash.
std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// ---- parsing a template file into an expanded node tree ----

struct ParseContext {
    std::string file;
    // Owned by the caller. Problems are gathered here while parsing goes on, so that one load can
    // report many of them.
    AssetErrors& errors;
    // Made from `file`, which must therefore stay declared before it. All field origins recorded
    // from this file share this one string.
    std::shared_ptr<const std::string> fileName = std::make_shared<const std::string>(file);
    size_t objects = 0;              // objects of the tree so far, nested templates' included
    bool overCap = false;            // the tree passed the cap: nothing more is read
    uint64_t nestedKey = kMixStart;  // the nested templates met, as loaded (path and load serial)
};

// Adds `count` objects to the tree; false (once, with the error) when that passes the cap.
bool CountIn(ParseContext& ctx, size_t count, const std::string& objectPath) {
    // The error was given when the cap was first passed. Repeating it for each later object would
    // flood the log.
    if (ctx.overCap) return false;
    // Counted before the comparison, so a tree of exactly the maximum size is still accepted.
    ctx.objects += count;
    if (ctx.objects <= Resources::kMaxTemplateObjects) return true;
    ctx.overCap = true;
    ctx.errors.Add(ctx.file, objectPath, {}, {},
                   "the asset places more than " + std::to_string(Resources::kMaxTemplateObjects) +
                       " objects (nested templates counted), the most one asset may place");
    return false;
}

bool ReadEuler(const Json& value, Quaternion& out, std::string& error) {
    // The reader works on named members of an object, so the bare value is wrapped in one. That
    // way angles get the same number limits and messages as any other vector, and `out` is written
    // only when they read well.
    Json holder = Json::object();
    holder["e"] = value;
    Vector3 euler{0};
    JsonFieldReader reader(holder, JsonFieldReader::Missing::Keep);
    reader.LimitNumbers(kMaxContentNumber);
    reader.Visit("e", euler);
    if (!reader.Errors().empty()) {
        error = reader.Errors().front().message;
        return false;
    }
    out = Quat::Euler(euler);
    return true;
}

// Node-level values: name, tag, active, layer, transform. Used by nodes and overrides.
void ParseNodeValues(const Json& j, const std::string& objectPath, TemplateNode& node, ParseContext& ctx) {
    // An absent key leaves the value as it is, which for an override means the template's own. A
    // wrong type is noted and reading goes on.
    auto str = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_string()) out = it->get<std::string>();
        else
            ctx.errors.Add(ctx.file, objectPath, {}, key, "expected a string, found " + std::string(JsonKindName(*it)));
    };
    str("name", node.name);
    str("tag", node.tag);
    if (auto it = j.find("active"); it != j.end()) {
        if (it->is_boolean()) node.active = it->get<bool>();
        else
            ctx.errors.Add(ctx.file, objectPath, {}, "active",
                           "expected true or false, found " + std::string(JsonKindName(*it)));
    }
    if (auto it = j.find("layer"); it != j.end()) {
        // Only numbers written as integers count: 2 is accepted, 2.0 is a float to the parser and
        // is refused.
        if (it->is_number_integer()) node.layer = it->get<int>();
        else
            ctx.errors.Add(ctx.file, objectPath, {}, "layer",
                           "expected an integer, found " + std::string(JsonKindName(*it)));
    }
    if (auto it = j.find("transform"); it != j.end()) {
        if (!it->is_object()) {
            ctx.errors.Add(ctx.file, objectPath, "Transform", {},
                           "expected an object, found " + std::string(JsonKindName(*it)));
            return;
        }
        // Members are set one by one over those already there, so an override that gives only
        // "localEulerAngles" keeps the template's other transform values. They are copied unread
        // here; CheckProto later holds them against the transform's fields.
        for (auto m = it->begin(); m != it->end(); ++m) {
            if (m.key() == "localEulerAngles") {
                Quaternion q;
                std::string error;
                if (!ReadEuler(m.value(), q, error)) {
                    ctx.errors.Add(ctx.file, objectPath, "Transform", "localEulerAngles", error);
                    continue;
                }
                // Angles are stored as the rotation they stand for, so the node has one form of
                // it. If a text gives both members, the later one wins, as the JSON type keeps
                // their order.
                node.transform["localRotation"] = Json::array({q.x, q.y, q.z, q.w});
            } else {
                node.transform[m.key()] = m.value();
            }
        }
        // For a node taken from a nested template, this moves the blame for transform errors to
        // the file that last gave values.
        node.file = ctx.file;
    }
}

// Each top-level field is replaced whole: an override of a list field drops the template's list
// instead of merging with it. The origin is replaced with the value, so that errors name the right
// file and reference paths start from the right object. `scopeUp` is the number of parents from
// the component's object to the root of the text that gave the field.
void SetFields(ComponentNode& component, const Json& fields, const std::shared_ptr<const std::string>& file,
               int scopeUp) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        component.fields[it.key()] = it.value();
        component.origins.Set(it.key(), FieldOrigin{file, scopeUp});
    }
}

bool ParseNode(const Json& j, const std::string& parentPath, int depth, std::string defaultName, TemplateNode& node,
               ParseContext& ctx);

void ParseComponents(const Json& list, const std::string& objectPath, int depth, TemplateNode& node,
                     ParseContext& ctx) {
    if (!list.is_array()) {
        ctx.errors.Add(ctx.file, objectPath, {}, "components",
                       "expected an array, found " + std::string(JsonKindName(list)));
        return;
    }
    // A bad entry is noted and skipped, and the rest are still read. The noted error fails the
    // load in the end, so a shortened component list is not handed out.
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        std::string where = "components[" + std::to_string(i) + "]";
        if (!c.is_object()) {
            ctx.errors.Add(ctx.file, objectPath, {}, where,
                           "expected an object, found " + std::string(JsonKindName(c)));
            continue;
        }
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) {
            ctx.errors.Add(ctx.file, objectPath, {}, where, "a component needs a \"type\" (its registered name)");
            continue;
        }
        ComponentNode component;
        component.type = type->get<std::string>();
        // Entries without a registration are refused below, so code that later walks the node's
        // components can use the pointer without a test.
        component.registration = ComponentRegistry::Find(component.type);
        if (!component.registration) {
            ctx.errors.Add(ctx.file, objectPath, component.type, {},
                           "unknown component type \"" + component.type + "\" (not registered)");
            continue;
        }
        // Proto makes the transform separately, and ComponentNode lists do not hold it.
        if (component.type == "Transform") {
            ctx.errors.Add(ctx.file, objectPath, component.type, {},
                           "every object has its transform; give its values under \"transform\"");
            continue;
        }
        if (!component.registration->add) {
            ctx.errors.Add(ctx.file, objectPath, component.type, {},
                           "component type \"" + component.type + "\" cannot be created");
            continue;
        }
        if (auto enabled = c.find("enabled"); enabled != c.end()) {
            if (enabled->is_boolean()) component.enabled = enabled->get<bool>();
            else ctx.errors.Add(ctx.file, objectPath, component.type, "enabled", "expected true or false");
        }
        if (auto fields = c.find("fields"); fields != c.end()) {
            if (!fields->is_object()) {
                ctx.errors.Add(ctx.file, objectPath, component.type, "fields",
                               "expected an object, found " + std::string(JsonKindName(*fields)));
                continue;
            }
            // The object lies `depth` levels below the root of this text, so climbing that many
            // parents leads back to the root: 0 for the root's own components, 1 for a child's.
            SetFields(component, *fields, ctx.fileName, depth);
        }
        // Added after the components a nested template brought, whose order and indexes stay as
        // they were.
        node.components.push_back(std::move(component));
    }
}

void ParseOverrides(const Json& list, const std::string& objectPath, int depth, TemplateNode& node, ParseContext& ctx) {
    if (!list.is_array()) {
        ctx.errors.Add(ctx.file, objectPath, {}, "overrides",
                       "expected an array, found " + std::string(JsonKindName(list)));
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& o = list[i];
        std::string where = "overrides[" + std::to_string(i) + "]";
        if (!o.is_object()) {
            ctx.errors.Add(ctx.file, objectPath, {}, where,
                           "expected an object, found " + std::string(JsonKindName(o)));
            continue;
        }
        // Without a "path" the override applies to the node itself, since FindOwn returns its own
        // node for an empty path.
        std::string path;
        if (auto p = o.find("path"); p != o.end()) {
            if (!p->is_string()) {
                ctx.errors.Add(ctx.file, objectPath, {}, where + ".path", "expected a string");
                continue;
            }
            path = p->get<std::string>();
        }
        // The found node is one this tree owns. Nodes still shared with the nested template are
        // copied on the way, or the override would change the cached template and everything else
        // that uses it.
        TemplateNode* target = node.FindOwn(path);
        std::string targetPath = path.empty() ? objectPath : objectPath + "/" + path;
        if (!target) {
            ctx.errors.Add(ctx.file, targetPath, {}, where + ".path", "the override names no object of the template");
            continue;
        }
        ParseNodeValues(o, targetPath, *target, ctx);
        auto type = o.find("type");
        auto fields = o.find("fields");
        // An override may consist of node values alone, which have been applied by now.
        if (fields == o.end()) continue;
        if (type == o.end() || !type->is_string() || !fields->is_object()) {
            ctx.errors.Add(ctx.file, targetPath, {}, where,
                           "a field override needs a \"type\" and a \"fields\" object");
            continue;
        }
        // Counts only components of the wanted type; without an "index" the first one is meant.
        int index = 0;
        if (auto n = o.find("index"); n != o.end() && n->is_number_integer()) index = n->get<int>();
        ComponentNode* component = nullptr;
        // The index drops by one at each component of the type, and the one that finds it at 0 is
        // taken. With index 1 the first match sees 1 and lowers it, the second sees 0. A negative
        // index matches nothing and ends in the error below.
        for (ComponentNode& c : target->components)
            if (c.type == type->get<std::string>() && index-- == 0) {
                component = &c;
                break;
            }
        if (!component) {
            ctx.errors.Add(ctx.file, targetPath, type->get<std::string>(), {}, "the override names no such component");
            continue;
        }
        // References in an override are relative to the root of the overriding text. For a node at
        // depth 1 and the path "Arm/Hand" the component lies 1 + 2 = 3 levels below that root.
        SetFields(*component, *fields, ctx.fileName, depth + Segments(path));
    }
}

// Returns false only when no usable node came out, with an error in the context by then. True does
// not mean free of errors: the caller has to look at ctx.errors as well.
bool ParseNode(const Json& j, const std::string& parentPath, int depth, std::string defaultName, TemplateNode& node,
               ParseContext& ctx) {
    if (!j.is_object()) {
        ctx.errors.Add(ctx.file, parentPath, {}, {}, "expected an object, found " + std::string(JsonKindName(j)));
        return false;
    }
    node.file = ctx.file;
    // The root is given its file's stem, a child "GameObject". A nested template's root name
    // replaces this further down, and a "name" in the text goes over both.
    node.name = std::move(defaultName);
    if (auto t = j.find("template"); t != j.end()) {
        if (!t->is_string()) {
            ctx.errors.Add(ctx.file, parentPath, {}, "template", "expected an asset path");
            return false;
        }
        // Loads the nested template completely, with its own check and cache entry. A template
        // that contains itself is caught in this call, through the stack of paths being loaded.
        std::shared_ptr<const Template> nested = Resources::LoadTemplate(t->get<std::string>());
        if (!nested) {
            ctx.errors.Add(ctx.file, parentPath, {}, "template",
                           "template \"" + t->get<std::string>() + "\" could not be loaded: " + Resources::LastError());
            return false;
        }
        // The count covers everything the nested template places, including its own nested ones,
        // and is judged before its root is copied.
        if (!CountIn(ctx, nested->ObjectCount(), Join(parentPath, nested->Root().name))) return false;
        const std::string& nestedPath = nested->Path();
        const auto serial = S().loadSerials.find(nestedPath);
        const uint64_t n = serial == S().loadSerials.end() ? 0 : serial->second;
        // Path and serial both enter the key, so loading a nested template anew changes it even if
        // the path stays the same.
        ctx.nestedKey =
            Mix(Mix(ctx.nestedKey, nestedPath), std::string_view(reinterpret_cast<const char*>(&n), sizeof n));
        // A shallow copy: the root node becomes this tree's own, while its children remain shared
        // with the cached template. FindOwn and BuildProto both rely on that sharing. The file and
        // name set above are overwritten with the template's.
        node = nested->Root();
    } else if (!CountIn(ctx, 1, Join(parentPath, node.name))) {
        return false;
    }
    std::string objectPath = Join(parentPath, node.name);
    ParseNodeValues(j, objectPath, node, ctx);
    // Worked out again because the values just read may have renamed the node, and children and
    // later errors go by the new name.
    objectPath = Join(parentPath, node.name);
    // Overrides come before this text's own components and children, so their paths and indexes
    // see only what the nested template brought.
    if (auto o = j.find("overrides"); o != j.end()) ParseOverrides(*o, objectPath, depth, node, ctx);
    if (auto c = j.find("components"); c != j.end()) ParseComponents(*c, objectPath, depth, node, ctx);
    if (auto c = j.find("children"); c != j.end()) {
        if (!c->is_array()) {
            ctx.errors.Add(ctx.file, objectPath, {}, "children",
                           "expected an array, found " + std::string(JsonKindName(*c)));
        } else {
            for (const Json& child : *c) {
                // Once the tree is over the cap the load has failed, and reading on would only
                // cost time and memory.
                if (ctx.overCap) break;
                // Made anew and held by this tree alone, which marks it as a node that may be
                // changed in place and has to be checked.
                auto childNode = std::make_shared<TemplateNode>();
                if (ParseNode(child, objectPath, depth + 1, "GameObject", *childNode, ctx))
                    node.children.push_back(std::move(childNode));
            }
        }
    }
    return true;
}

// ---- checking the expanded tree with free-standing components ----

struct Proto {
    // Points into the node tree, which must stay in place while the Proto exists.
    const TemplateNode* node = nullptr;
    // Not owning: a parent owns its children. References climb along it to the object their path
    // starts from.
    Proto* parent = nullptr;
    std::string path;
    // A subtree shared with a nested template (no override changed it) passed that template's
    // check, references and all (they cannot reach outside it): it is not checked again, and
    // its components are made only when a reference from outside asks what they are.
    bool checked = false;
    // Doubles as the sign that the components have been made.
    std::unique_ptr<Component> transform;
    // In the same order as the node's component list; CheckProto pairs the two by index.
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::unique_ptr<Proto>> children;

    // Does nothing on a second call, as a subtree may be asked for its components by several
    // references.
    void MakeComponents() {
        if (transform) return;
        transform = std::make_unique<Transform>();
        for (const ComponentNode& c : node->components) components.push_back(c.registration->create());
    }
};

// A node held by more than this tree belongs to a template that was loaded, so checked, before.
std::unique_ptr<Proto> BuildProto(const TemplateNode& node, bool checked, Proto* parent,
                                  const std::string& parentPath) {
    auto proto = std::make_unique<Proto>();
    proto->node = &node;
    proto->parent = parent;
    proto->path = Join(parentPath, node.name);
    proto->checked = checked;
    if (!checked) proto->MakeComponents();
    // The mark passes down to everything below a shared node. A child copied for an override is
    // held once and gets checked, while the untouched children of that copy are still held by the
    // template too and are skipped.
    for (const auto& child : node.children)
        proto->children.push_back(BuildProto(*child, checked || child.use_count() > 1, proto.get(), proto->path));
    return proto;
}

// Names need not be unique among siblings, so a dead end does not end the search. With two
// children "Arm" of which only the second has a "Hand", "Arm/Hand" is found in the second.
// TemplateNode::Find follows the same rule.
Proto* FindProto(Proto& scope, std::string_view path) {
    if (path.empty()) return &scope;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& child : scope.children) {
        if (child->node->name != head) continue;
        if (slash == std::string_view::npos) return child.get();
        if (Proto* found = FindProto(*child, path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Resolves reference paths against the description, so that a dangling one fails the load.
class CheckResolver final : public ReferenceResolver {
public:
    // Made for one component at a time, because each component has its own field origins.
    CheckResolver(Proto& proto, const ComponentNode& component) : _proto(proto), _component(component) {}

    // Target gives nullptr both for a null reference, which is allowed, and for a failure, so the
    // two are told apart by the value and the message. `error` must come in empty. The reference
    // itself is not written: only the target's existence matters here.
    bool ResolveObject(std::string_view field, const Json& value, ObjectRef<GameObject>&, std::string& error) override {
        return Target(field, value, error) != nullptr || (value.is_null() && error.empty());
    }
    bool ResolveComponent(std::string_view field, const Json& value, const ComponentType& type, ObjectRef<Component>&,
                          std::string& error) override {
        Proto* target = Target(field, value, error);
        if (!target) return value.is_null() && error.empty();
        // The target may lie in a subtree that passed its check earlier and has no components yet.
        target->MakeComponents();
        // The transform is tried first because it is not in the component list.
        if (ComponentRegistry::Accepts(type, *target->transform)) return true;
        for (const auto& c : target->components)
            if (ComponentRegistry::Accepts(type, *c)) return true;
        error = "reference \"" + value.get<std::string>() + "\": object \"" + target->path + "\" has no " +
                std::string(type.name) + " component";
        return false;
    }
    bool ResolveAsset(std::string_view, const Json& value, std::type_index type, AssetRefBase& out,
                      std::string& error) override {
        if (value.is_null()) return true;
        // The asset is really loaded, so a template whose reference leads to a missing or broken
        // asset fails along with it.
        return Resources::LoadReference(value, type, out, error);
    }

private:
    Proto* Target(std::string_view field, const Json& value, std::string& error) {
        if (value.is_null()) return nullptr;
        if (!value.is_string()) {
            error = "expected an object path, found " + std::string(JsonKindName(value));
            return nullptr;
        }
        // A path starts at the root of the text that wrote it, not at the component's object. A
        // field given by a nested template on an object one level below its root has scopeUp 1 and
        // is looked up from that root, wherever the template is placed.
        auto origin = _component.origins.find(field);
        int up = origin == _component.origins.end() ? 0 : origin->second.scopeUp;
        Proto* scope = &_proto;
        for (int i = 0; i < up && scope; ++i) scope = scope->parent;
        // The climb went past the top of the tree, so there is no object to start from.
        if (!scope) {
            error = "reference scope lies outside the tree";
            return nullptr;
        }
        std::string path = value.get<std::string>();
        Proto* target = FindProto(*scope, path);
        if (!target) error = "dangling reference \"" + path + "\": no such object under \"" + scope->path + "\"";
        return target;
    }

    Proto& _proto;
    const ComponentNode& _component;
};

void CheckProto(Proto& proto, AssetErrors& errors) {
    // Returning here skips the children too, as BuildProto marks everything below a checked node.
    if (proto.checked) return;
    const TemplateNode& node = *proto.node;
    {
        // Transform values need no resolver, and here an unknown key is an error, unlike the
        // components below, where it is only a warning.
        JsonFieldReader reader(node.transform, JsonFieldReader::Missing::Keep);
        reader.LimitNumbers(kMaxContentNumber);
        proto.transform->Fields(reader);
        for (const FieldError& e : reader.Errors()) errors.Add(node.file, proto.path, "Transform", e.field, e.message);
        for (const std::string& key : reader.UnusedKeys())
            errors.Add(node.file, proto.path, "Transform", key, "no such field");
    }
    for (size_t i = 0; i < node.components.size(); ++i) {
        const ComponentNode& c = node.components[i];
        CheckResolver resolver(proto, c);
        // Fields the content leaves out keep the component's defaults, so the range check further
        // down judges those as well.
        JsonFieldReader reader(c.fields, JsonFieldReader::Missing::Keep, &resolver);
        reader.LimitNumbers(kMaxContentNumber);
        proto.components[i]->Fields(reader);
        // Names the file that gave the field, which for an overridden one is the overriding file.
        // Fields without a recorded origin fall to the node's file.
        auto fileOf = [&](const std::string& field) {
            auto it = c.origins.find(TopField(field));
            return it == c.origins.end() || !it->second.file ? node.file : *it->second.file;
        };
        for (const FieldError& e : reader.Errors()) errors.Add(fileOf(e.field), proto.path, c.type, e.field, e.message);
        // Ranges are judged on values that read cleanly.
        if (reader.Errors().empty()) {
            ContentCheck check;
            proto.components[i]->CheckContent(check);
            for (const ContentCheck::Problem& p : check.Problems())
                errors.Add(fileOf(p.field), proto.path, c.type, p.field, p.message);
        }
        // A key that names no field is most likely a typo in the content: worth a warning, not a
        // failed level.
        for (const std::string& key : reader.UnusedKeys())
            Debug::LogWarning(AssetErrorText(fileOf(key), proto.path, c.type, key, "no such field (ignored)"));
    }
    for (auto& child : proto.children) CheckProto(*child, errors);
}

// ---- data assets ----

class DataResolver final : public ReferenceResolver {
public:
    // Data assets have no tree to look in, so null is the only object reference they may hold.
    bool ResolveObject(std::string_view, const Json& value, ObjectRef<GameObject>&, std::string& error) override {
        return NoObjects(value, error);
    }
    bool ResolveComponent(std::string_view, const Json& value, const ComponentType&, ObjectRef<Component>&,
                          std::string& error) override {
        return NoObjects(value, error);
    }
    bool ResolveAsset(std::string_view, const Json& value, std::type_index type, AssetRefBase& out,
                      std::string& error) override {
        // A null clears the reference, even if the asset's default had set one.
        return Resources::AssignReference(value, type, out, error);
    }

private:
    static bool NoObjects(const Json& value, std::string& error) {
        if (value.is_null()) return true;
        error = "a data asset cannot reference scene objects";
        return false;
    }
};

// Tracks the asset being loaded so that a template that contains itself fails instead of
// recursing without end.
class LoadingScope {
public:
    explicit LoadingScope(std::string path) { S().loading.push_back(std::move(path)); }
    // Runs on every way out of a load, failures included, so that the stack matches the loads
    // still open.
    ~LoadingScope() { S().loading.pop_back(); }
    // A copy would pop the stack a second time.
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};

bool IsLoading(std::string_view path) {
    auto& loading = S().loading;
    return std::find(loading.begin(), loading.end(), path) != loading.end();
}

// With "a" and "b" being loaded and "a" asked for again, this gives "a -> b -> a".
std::string LoadingChain(std::string_view path) {
    std::string chain;
    for (const std::string& p : S().loading) chain += p + " -> ";
    return chain + std::string(path);
}

// "levels/one" gives "one"; a path without a slash is its own stem.
std::string StemOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The cache goes by path alone, so the type is compared on a hit as well as after reading. An
// asset is stored only when it is complete and free of errors; a failed one is read again at the
// next request.
std::shared_ptr<void> LoadData(std::string_view path, std::type_index type) {
    State& s = S();
    if (auto it = s.data.find(path); it != s.data.end()) {
        if (it->second.type == type) return it->second.asset;
        const DataAssetRegistration* wanted = ComponentRegistry::FindDataAsset(type);
        Fail(FileOf(path), "the asset is not a " + (wanted ? wanted->name : std::string("requested type")));
        return nullptr;
    }
    std::string file;
    Json j;
    if (!ReadJson(path, file, j)) return nullptr;
    AssetErrors errors;
    auto typeName = j.find("type");
    if (typeName == j.end() || !typeName->is_string()) {
        errors.Add(file, {}, {}, "type", "a data asset needs a \"type\" (its registered name)");
        Fail(path, errors);
        return nullptr;
    }
    const DataAssetRegistration* registration = ComponentRegistry::FindDataAsset(typeName->get<std::string>());
    if (!registration) {
        errors.Add(file, {}, typeName->get<std::string>(), "type",
                   "unknown data asset type \"" + typeName->get<std::string>() + "\" (not registered)");
        Fail(path, errors);
        return nullptr;
    }
    if (registration->type != type) {
        const DataAssetRegistration* wanted = ComponentRegistry::FindDataAsset(type);
        errors.Add(file, {}, registration->name, "type",
                   "the asset is a " + registration->name + ", not a " +
                       (wanted ? wanted->name : std::string("requested type")));
        Fail(path, errors);
        return nullptr;
    }
    // An asset gets into the cache only at the end of its load, so a reference back to one still
    // being loaded misses the cache and arrives here.
    if (IsLoading(path)) {
        errors.Add(file, {}, registration->name, {}, "circular asset reference: " + LoadingChain(path));
        Fail(path, errors);
        return nullptr;
    }
    LoadingScope scope{std::string(path)};
    std::shared_ptr<void> asset = registration->create();
    // The reader keeps a pointer to its object, so the empty one needs a name and has to live as
    // long as the reader.
    Json empty = Json::object();
    auto fields = j.find("fields");
    if (fields != j.end() && !fields->is_object()) {
        errors.Add(file, {}, registration->name, "fields",
                   "expected an object, found " + std::string(JsonKindName(*fields)));
        Fail(path, errors);
        return nullptr;
    }
    DataResolver resolver;
    JsonFieldReader reader(fields == j.end() ? empty : *fields, JsonFieldReader::Missing::Keep, &resolver);
    reader.LimitNumbers(kMaxContentNumber);
    // Fills in the asset and, through the resolver, loads the assets it refers to. This function
    // can therefore be entered again before the call returns.
    registration->fields(asset.get(), reader);
    for (const FieldError& e : reader.Errors()) errors.Add(file, {}, registration->name, e.field, e.message);
    // The check is optional per type, and runs only when all fields were read without an error.
    if (errors.Empty() && registration->check) {
        ContentCheck check;
        registration->check(asset.get(), check);
        for (const ContentCheck::Problem& p : check.Problems())
            errors.Add(file, {}, registration->name, p.field, p.message);
    }
    if (!errors.Empty()) {
        Fail(path, errors);
        return nullptr;
    }
    for (const std::string& key : reader.UnusedKeys())
        Debug::LogWarning(AssetErrorText(file, {}, registration->name, key, "no such field (ignored)"));
    s.data.emplace(std::string(path), DataEntry{type, asset});
    // A finished load leaves no old error behind. A cache hit returns earlier and does not touch
    // these.
    s.lastError.clear();
    s.lastErrors.clear();
    return asset;
}

}  // namespace

// ---- TemplateNode ----

const TemplateNode* TemplateNode::Find(std::string_view path) const {
    // An empty path is the node itself; this also ends the search after the last name.
    if (path.empty()) return this;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& child : children) {
        if (child->name != head) continue;
        if (slash == std::string_view::npos) return child.get();
        if (const TemplateNode* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Finds a node for changing. The node it is called on must already belong to the caller's tree
// alone, since its child list may be altered.
TemplateNode* TemplateNode::FindOwn(std::string_view path) {
    if (path.empty()) return this;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    // Taken by reference, so that a copy made below takes the shared child's place in this tree.
    for (auto& child : children) {
        if (child->name != head) continue;
        // The same match as Find: the first child of that name under which the rest is found.
        if (slash != std::string_view::npos && !child->Find(path.substr(slash + 1))) continue;
        // Held by this tree alone (made by its own parse or already copied): it can be changed
        // in place. Every node is made non-const, so the cast only takes back what it was.
        if (child.use_count() != 1) child = std::make_shared<TemplateNode>(*child);
        // The copy is shallow, which raises the count of its own children above 1. For "A/B" first
        // A is copied and then B in turn, while the other children of A remain shared.
        TemplateNode* own = const_cast<TemplateNode*>(child.get());
        return slash == std::string_view::npos ? own : own->FindOwn(path.substr(slash + 1));
    }
    return nullptr;
}

// ---- Resources ----

void Resources::SetRoot(std::filesystem::path root) {
    // Both caches go by paths relative to the root, and under a new root the same path means
    // another file.
    UnloadAll();
    S().root = std::move(root);
}

const std::filesystem::path& Resources::Root() { return S().root; }

// Assets still held elsewhere live on through their shared pointers. The keys of passed checks
// contain load serials, so they are dropped together with the serials.
void Resources::UnloadAll() {
    S().templates.clear();
    S().data.clear();
    S().passed.clear();
    S().loadSerials.clear();
}

// Lets go of one template and leaves data assets alone. Its passed key and serial stay, so reading
// the same text again can skip the check.
void Resources::Unload(std::string_view path) {
    if (auto it = S().templates.find(path); it != S().templates.end()) S().templates.erase(it);
}

bool Resources::IsLoaded(std::string_view path) { return S().templates.find(path) != S().templates.end(); }

// Hands freed heap memory back to the system, which glibc does not always do by itself. With other
// C libraries this does nothing.
void Resources::TrimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

const std::string& Resources::LastError() { return S().lastError; }
const std::vector<std::string>& Resources::LastErrors() { return S().lastErrors; }

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view path) {
    State& s = S();
    // Hits end here without a look at the file: a text changed on disk is seen only after an
    // unload.
    if (auto it = s.templates.find(path); it != s.templates.end()) return it->second;
    // Tested before the file is read. A template being loaded is not cached yet, so without this a
    // circular reference would recurse without end.
    if (IsLoading(path)) {
        Fail(FileOf(path), "circular template reference: " + LoadingChain(path));
        return nullptr;
    }
    std::string file;
    Json j;
    uint64_t textKey = 0;
    if (!ReadJson(path, file, j, &textKey)) return nullptr;
    // A top-level "type" without "components" marks a data asset. LoadAllTemplates uses the same
    // test to pass such files over.
    if (j.contains("type") && !j.contains("components")) {
        Fail(file, "the asset is a data asset, not a template");
        return nullptr;
    }
    LoadingScope scope{std::string(path)};
    AssetErrors errors;
    ParseContext ctx{file, errors};
    TemplateNode root;
    // The result can be ignored, because each false return leaves an error in the context.
    ParseNode(j, {}, 0, StemOf(path), root, ctx);
    // Covers this text and the loads of the templates it nests, so a change in either almost
    // surely gives another key.
    const uint64_t key = ctx.nestedKey ^ (textKey * 31);
    if (errors.Empty()) {
        // Building and filling components is the costly part, so it is left out when the last
        // check of this path passed with the same key.
        auto passed = s.passed.find(path);
        if (passed == s.passed.end() || passed->second != key) {
            // The root is this load's own node and is always checked. The protos point into `root`
            // and are gone again before it is moved into the template below.
            std::unique_ptr<Proto> proto = BuildProto(root, false, nullptr, {});
            CheckProto(*proto, errors);
            if (errors.Empty()) s.passed.insert_or_assign(std::string(path), key);
        }
    }
    if (!errors.Empty()) {
        // With the old key forgotten, the next read that parses well goes through the full check.
        s.passed.erase(std::string(path));
        Fail(path, errors);
        return nullptr;
    }
    // Raised only for a load that succeeded, and before the template can be found in the cache by
    // others nesting it.
    s.loadSerials.insert_or_assign(std::string(path), s.nextSerial++);
    auto loaded = std::make_shared<const Template>(std::string(path), file, std::move(root), ctx.objects);
    s.templates.emplace(std::string(path), loaded);
    s.lastError.clear();
    s.lastErrors.clear();
    return loaded;
}

// Differs from LoadReference only for null, which clears the reference here and is an error there.
bool Resources::AssignReference(const Json& value, std::type_index type, AssetRefBase& out, std::string& error) {
    if (value.is_null()) {
        out.Reset();
        return true;
    }
    return LoadReference(value, type, out, error);
}

bool Resources::LoadReference(const Json& value, std::type_index type, AssetRefBase& out, std::string& error) {
    if (!value.is_string()) {
        error = "expected an asset path, found " + std::string(JsonKindName(value));
        return false;
    }
    std::shared_ptr<void> asset = LoadAsset(value.get<std::string>(), type);
    if (!asset) {
        error = "asset \"" + value.get<std::string>() + "\" could not be loaded";
        return false;
    }
    // Reached only with a loaded asset, so on failure `out` keeps what it had. The path is passed
    // along with the asset.
    out.Assign(value.get<std::string>(), std::move(asset));
    return true;
}

std::shared_ptr<void> Resources::LoadAsset(std::string_view path, std::type_index type) {
    // The const is dropped only to fit the untyped pointer; the template is shared through the
    // cache and must not be changed through it.
    if (type == std::type_index(typeid(Template))) return std::const_pointer_cast<Template>(LoadTemplate(path));
    return LoadData(path, type);
}

std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> paths;
    std::string error;
    // An empty folder means the whole root, though CheckPath refuses an empty path.
    if (!folder.empty() && !CheckPath(folder, error)) {
        Fail(folder, error);
        return paths;
    }
    std::filesystem::path dir = S().root / std::string(folder);
    std::error_code ec;
    // A folder that does not exist gives an empty list and no error.
    if (!std::filesystem::is_directory(dir, ec)) return paths;
    // The error code forms are used so that an unreadable directory does not throw; the walk ends
    // there and what was found so far is returned.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::filesystem::path relative = std::filesystem::relative(it->path(), S().root, ec);
        // Gives the form the load functions take: levels/one.json becomes "levels/one", with
        // forward slashes on every platform.
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    // Directories are listed in no fixed order; sorting makes the load order the same on every
    // machine.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::shared_ptr<const Template>> Resources::LoadAllTemplates(std::string_view folder) {
    std::vector<std::shared_ptr<const Template>> out;
    for (const std::string& path : List(folder)) {
        std::string file;
        Json j;
        // A file not cached yet is read here just to tell its kind, so that data assets are passed
        // over without an error. LoadTemplate then reads it again.
        if (auto it = S().templates.find(path); it == S().templates.end()) {
            if (!ReadJson(path, file, j) || (j.contains("type") && !j.contains("components"))) continue;
        }
        // A template that fails is logged and left out, and the others are still loaded.
        if (auto t = LoadTemplate(path)) out.push_back(std::move(t));
    }
    return out;
}

std::vector<std::shared_ptr<void>> Resources::LoadAllAssets(std::string_view folder, std::type_index type) {
    if (type == std::type_index(typeid(Template))) {
        std::vector<std::shared_ptr<void>> out;
        for (auto& t : LoadAllTemplates(folder)) out.push_back(std::const_pointer_cast<Template>(t));
        return out;
    }
    const DataAssetRegistration* wanted = ComponentRegistry::FindDataAsset(type);
    std::vector<std::shared_ptr<void>> out;
    // A type that is not registered has no name to compare with, so nothing can match it.
    if (!wanted) return out;
    for (const std::string& path : List(folder)) {
        // A cached asset of another type is passed over quietly, where LoadData would report an
        // error.
        if (auto it = S().data.find(path); it != S().data.end()) {
            if (it->second.type == type) out.push_back(it->second.asset);
            continue;
        }
        std::string file;
        Json j;
        if (!ReadJson(path, file, j)) continue;
        auto typeName = j.find("type");
        // Templates and other kinds of data in the folder are expected, so they are sorted out
        // before LoadData could complain about them.
        if (typeName == j.end() || !typeName->is_string() || typeName->get<std::string>() != wanted->name) continue;
        if (auto asset = LoadData(path, type)) out.push_back(std::move(asset));
    }
    return out;
}

// SetRoot empties the caches, so it is called only when the root really differs.
ENGINE_PROCESS_STATE_RESET(Resources, ProcessState::kDefault) {
    // Loaded assets are a cache and stay; a root a test moved goes back.
    if (Resources::Root() != AssetRoot()) Resources::SetRoot(AssetRoot());
}

}  // namespace engine
