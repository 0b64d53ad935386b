/*
 * Checks level content as loaded data, without building the levels in a scene. RunLevelCheck takes
 * the level names from the main scene, passes each distinct one to CheckLevel and prints the
 * problems gathered. The checks search the template tree for components by type name and read
 * their raw JSON fields; only the track spline is built as a real component, to measure its
 * length. While an asset loads, an UnreadKeys object listens to the log, so warnings about unread
 * keys join the same problem list.
 */
#include "app/level_checker.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/assets/component_registry.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/spline/spline.h"
#include "src/game/gameplay/models/crayon_color_data.h"
#include "src/game/screens/register_game_components.h"
#include "src/kit/views/register_kit_components.h"

namespace crayon {

namespace {

// Component type names a level is checked for.
constexpr const char* kLevel = "LevelBehaviour";
// These names are compared as plain text with the type stored in the template, so a misspelt one
// compiles and simply finds nothing.
constexpr const char* kSpline = "Spline";
constexpr const char* kFollower = "SplineFollower";
constexpr const char* kMovement = "MovementController";
constexpr const char* kStack = "CrayonStackController";
constexpr const char* kPositioner = "SplinePositioner";
constexpr const char* kCamera = "VirtualCamera";
constexpr const char* kEndPlatform = "EndGamePlatformBehaviour";
constexpr const char* kEndPlane = "EndGamePlaneBehaviour";
// The largest sideways offset allowed to either side of the track. The message for a lateral
// problem spells out 2.2 itself, so change both together.
constexpr float kMoveRange = 2.2f;

// The pointers lead into the template that was searched, so a Found is valid only while that
// template is held; the path is a copy of its own.
struct Found {
    const engine::TemplateNode* node;
    const engine::ComponentNode* component;
    std::string path;
};

// Visits a node before its children, depth first, and builds each path from the parent's: child
// "Gate" of "Level_3/Obstacles" is visited as "Level_3/Obstacles/Gate". Siblings with the same
// name get the same path.
void Walk(const engine::TemplateNode& node, const std::string& path,
          const std::function<void(const engine::TemplateNode&, const std::string&)>& visit) {
    visit(node, path);
    for (const auto& child : node.children) Walk(*child, path + "/" + child->name, visit);
}

// The root itself is searched too, and an object carrying two components of the type gives two
// entries, so the callers' "exactly one" tests count components, not objects.
std::vector<Found> FindAll(const engine::TemplateNode& root, const std::string& rootPath, std::string_view type) {
    std::vector<Found> out;
    Walk(root, rootPath, [&](const engine::TemplateNode& node, const std::string& path) {
        for (const auto& c : node.components)
            if (c.type == type) out.push_back({&node, &c, path});
    });
    return out;
}

// An absent field and one written as null both give nullptr, so callers treat them alike as unset.
// The result points into the component's own JSON.
const engine::Json* Field(const engine::ComponentNode& c, const char* name) {
    auto it = c.fields.find(name);
    return it == c.fields.end() || it->is_null() ? nullptr : &*it;
}

// A value that is not a string also comes back empty, so the checks report it as a missing
// reference.
std::string FieldString(const engine::ComponentNode& c, const char* name) {
    const engine::Json* f = Field(c, name);
    return f && f->is_string() ? f->get<std::string>() : std::string();
}

// Looks at this object alone, not at its children; use FindAll to search below it.
bool HasComponent(const engine::TemplateNode& node, std::string_view type) {
    for (const auto& c : node.components)
        if (c.type == type) return true;
    return false;
}

// Colours in the palette file, read as it is written (the data asset's own list).
int CountPaletteColors() {
    const std::filesystem::path file = engine::Resources::Root() / "CrayonColors.json";
    std::ifstream in(file);
    // Parsing without exceptions turns a missing or malformed file into a discarded value, which
    // the next test counts as no colours.
    engine::Json j = engine::Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("fields") || !j["fields"].contains("ColorMaterialList")) return 0;
    const engine::Json& list = j["fields"]["ColorMaterialList"];
    return list.is_array() ? static_cast<int>(list.size()) : 0;
}

}  // namespace

// Gives for example: Level_3: object "Level_3/Track", field "Spline._points": a track needs at
// least two points. The field part is left out when the field is empty.
std::string LevelProblem::ToString() const {
    std::string out = level + ": object \"" + path + "\"";
    if (!field.empty()) out += ", field \"" + field + "\"";
    return out + ": " + message;
}

namespace {

// Gathers as many problems as it can in one pass: only a failed load returns early, and each later
// section runs even when an earlier one found something wrong.
std::vector<LevelProblem> CheckLevelContent(const std::string& name) {
    // Both registrations come before the load and run again for every level checked, so they have
    // to bear being repeated.
    RegisterKitComponents();
    RegisterGameComponents();
    std::vector<LevelProblem> problems;
    const std::string levelName = "Level_" + name;
    auto problem = [&](const std::string& path, const std::string& field, const std::string& message) {
        problems.push_back({levelName, path, field, message});
    };
    // This pointer must stay alive to the end of the function, since the nodes and components
    // found below point into the template.
    std::shared_ptr<const engine::Template> level = engine::Resources::LoadTemplate("Levels/" + levelName);
    if (!level) {
        // Every reason the load gave, each naming its file, object, component and field.
        for (const std::string& error : engine::Resources::LastErrors())
            problem(levelName, "", "does not load: " + error);
        // With no listed errors the last single error is used, so a failed load always leaves at
        // least one problem.
        if (engine::Resources::LastErrors().empty())
            problem(levelName, "", "does not load: " + engine::Resources::LastError());
        return problems;
    }
    const engine::TemplateNode& root = level->Root();
    const std::string rootPath = levelName;

    // The root and its sky and camera.
    const engine::ComponentNode* behaviour = nullptr;
    // The loop does not stop at a match: if the root had several of these components, the last
    // would be the one checked.
    for (const auto& c : root.components)
        if (c.type == kLevel) behaviour = &c;
    if (!behaviour) {
        problem(rootPath, kLevel, "the root has no LevelBehaviour");
    } else {
        const std::string sky = FieldString(*behaviour, "_skybox");
        if (sky.empty()) problem(rootPath, "LevelBehaviour._skybox", "no sky material");
        else if (!engine::Resources::Load<engine::Material>(sky))
            problem(rootPath, "LevelBehaviour._skybox", "the sky material \"" + sky + "\" does not load");
        const std::string cam = FieldString(*behaviour, "_vCam");
        const engine::TemplateNode* camNode = cam.empty() ? nullptr : root.Find(cam);
        // The empty name is tested first, so an unset camera is reported as missing and not as an
        // object of the wrong kind.
        if (cam.empty()) problem(rootPath, "LevelBehaviour._vCam", "no follow camera");
        else if (!camNode || !HasComponent(*camNode, kCamera))
            problem(rootPath, "LevelBehaviour._vCam", "\"" + cam + "\" is no VirtualCamera");
    }

    // One track.
    std::vector<Found> splines = FindAll(root, rootPath, kSpline);
    // Stays 0 unless there is exactly one spline; trackSound guards its use further down.
    float length = 0;
    // Placements are measured against the one track; without it there is nothing true to say
    // about them.
    bool trackSound = false;
    if (splines.size() != 1) {
        problem(rootPath, kSpline, "a level needs exactly one track spline, found " + std::to_string(splines.size()));
    } else {
        // The spline is measured on an object of its own at the origin, as the track sits in a level.
        engine::Scene scratch;
        // The component belongs to the scratch scene and goes with it at the end of this block;
        // only the length and trackSound are carried out.
        engine::Spline& spline = scratch.CreateGameObject("Track").AddComponent<engine::Spline>();
        engine::JsonFieldReader reader(splines[0].component->fields, engine::JsonFieldReader::Missing::Keep);
        spline.Fields(reader);
        std::string why;
        if (spline.PointCount() < 2) problem(splines[0].path, "Spline._points", "a track needs at least two points");
        else if (!spline.IsSound(why)) problem(splines[0].path, "Spline._points", why);
        length = spline.Length();
        // The point count is tested again because IsSound is not asked about a track with fewer
        // than two points, which leaves why empty. The length must also be finite and positive, or
        // the range test on placements would mean nothing.
        trackSound = spline.PointCount() >= 2 && why.empty() && std::isfinite(length) && length > 0;
        if (!HasComponent(*splines[0].node, "SplineRefHolder"))
            problem(splines[0].path, "SplineRefHolder", "the track has no SplineRefHolder");
    }

    // One crayon: movement and follower on one object, the stack under it.
    std::vector<Found> movements = FindAll(root, rootPath, kMovement);
    if (movements.size() != 1) {
        problem(
            rootPath, kMovement,
            "a level needs exactly one crayon with a MovementController, found " + std::to_string(movements.size()));
    } else {
        const Found& m = movements[0];
        if (!HasComponent(*m.node, kFollower)) problem(m.path, kFollower, "the crayon has no SplineFollower");
        // Without a follower this loop finds nothing, so the missing component is reported once
        // and not a second time as an unset spline.
        for (const auto& c : m.node->components)
            if (c.type == kFollower && FieldString(c, "_spline").empty())
                problem(m.path, "SplineFollower._spline", "the follower follows no spline");
        if (FieldString(*m.component, "_transform").empty())
            problem(m.path, "MovementController._transform", "no object to move sideways");
        // The search begins at the crayon's own object, so a stack elsewhere in the level does not
        // count.
        if (FindAll(*m.node, m.path, kStack).size() != 1)
            problem(m.path, kStack, "the crayon needs exactly one CrayonStackController under it");
    }

    // The end platform and its planes.
    std::vector<Found> platforms = FindAll(root, rootPath, kEndPlatform);
    if (platforms.size() != 1) {
        problem(rootPath, kEndPlatform,
                "a level needs exactly one end platform, found " + std::to_string(platforms.size()));
    } else {
        int starts = 0, multipliers = 0, finals = 0;
        // The start plane starts the end game, the final plane forces the end, the rest multiply.
        auto flag = [](const engine::ComponentNode& c, const char* name) {
            const engine::Json* f = Field(c, name);
            return f && f->is_boolean() && f->get<bool>();
        };
        // Only planes at or below the platform are counted, each in one group. The start flag is
        // tested first, so a plane with both flags is a start plane; one with neither, or with
        // flags that are not booleans, is a multiplier. Planes flagged start, none, none and final
        // give 1, 2 and 1.
        for (const Found& plane : FindAll(*platforms[0].node, platforms[0].path, kEndPlane)) {
            if (flag(*plane.component, "_endGameStarter")) ++starts;
            else if (flag(*plane.component, "_forceEndGame")) ++finals;
            else ++multipliers;
        }
        if (starts < 1) problem(platforms[0].path, kEndPlane, "the end platform has no start plane");
        if (multipliers < 1) problem(platforms[0].path, kEndPlane, "the end platform has no multiplier planes");
        if (finals < 1) problem(platforms[0].path, kEndPlane, "the end platform has no final plane");
    }

    // Everything placed on the track lies on it.
    for (const Found& p : trackSound ? FindAll(root, rootPath, kPositioner) : std::vector<Found>{}) {
        // A placement without a spline has no distance to judge, so its other tests are skipped.
        if (FieldString(*p.component, "_spline").empty()) {
            problem(p.path, "SplinePositioner._spline", "placed on no spline");
            continue;
        }
        const engine::Json* d = Field(*p.component, "_distance");
        // An absent or non-numeric distance is taken as 0, the start of the track.
        const float distance = d && d->is_number() ? d->get<float>() : 0.f;
        // The small margin absorbs float rounding at the far end only: on a track of length 50,
        // 50.0005 passes and 50.002 is reported, while anything below 0 is reported.
        if (distance < 0 || distance > length + 1e-3f)
            problem(p.path, "SplinePositioner._distance",
                    std::to_string(distance) + " is off the track (0 to " + std::to_string(length) + ")");
        const engine::Json* offset = Field(*p.component, "_motionOffset");
        // Only the first element, the sideways part, is checked. An absent or empty offset passes.
        if (offset && offset->is_array() && !offset->empty() && (*offset)[0].is_number()) {
            const float lateral = (*offset)[0].get<float>();
            // The absolute value covers both sides: -2.2 passes and -2.3 is reported.
            if (std::fabs(lateral) > kMoveRange + 1e-3f)
                problem(p.path, "SplinePositioner._motionOffset",
                        "lateral " + std::to_string(lateral) + " is outside the crayon's reach (±2.2)");
        }
    }
    // The palette every crayon of the level takes its colours from.
    if (auto palette = engine::Resources::LoadAsset(
            "CrayonColors", engine::ComponentRegistry::FindDataAsset("CrayonColorData")
                                ? engine::ComponentRegistry::FindDataAsset("CrayonColorData")->type
                                : std::type_index(typeid(void)));
        !palette) {
        problem(rootPath, "CrayonColors",
                "the palette \"CrayonColors\" does not load: " + engine::Resources::LastError());
    } else if (CountPaletteColors() < 2) {
        problem(rootPath, "CrayonColors.ColorMaterialList", "the palette needs at least two colours");
    } else {
        // Every colour a piece or a part of the level is given is one the palette has.
        std::set<int> colours;
        // The cast relies on the asset having been requested under the type registered for
        // CrayonColorData. The palette pointer is declared in the if, so it still holds the asset
        // in this branch.
        for (const auto& entry : static_cast<const CrayonColorData*>(palette.get())->ColorMaterialList)
            colours.insert(static_cast<int>(entry.MatColor));
        // Values that are not integers are passed over without a problem. With palette colours 0,
        // 1 and 2, a list of 0 and 7 gives one problem, for index 1.
        auto inPalette = [&](const engine::Json& value, const std::string& path, const std::string& field) {
            if (!value.is_number_integer() || colours.count(value.get<int>())) return;
            problem(path, field, "colour " + value.dump() + " is not in the palette \"CrayonColors\"");
        };
        for (const Found& c : FindAll(root, rootPath, "CollectablePartBehaviour"))
            if (const engine::Json* list = Field(*c.component, "_colorsList"); list && list->is_array())
                for (size_t i = 0; i < list->size(); ++i)
                    inPalette((*list)[i], c.path, "CollectablePartBehaviour._colorsList[" + std::to_string(i) + "]");
        for (const Found& c : FindAll(root, rootPath, "CrayonPartBehaviour"))
            if (const engine::Json* colour = Field(*c.component, "_partColor"))
                inPalette(*colour, c.path, "CrayonPartBehaviour._partColor");
    }
    return problems;
}

// A key that no field reads is only a warning while loading (the game still runs), but in
// shipped content it is a renamed or misspelt field whose value is silently dropped: the check
// counts it as a problem. Each asset is read once per run, so a shared prefab's key is reported
// with the first level that uses it.
class UnreadKeys {
public:
    // The listener recognises the loader's warning by the words "no such field"; if that wording
    // changed, unread keys would go uncounted. Each line is copied, because the view belongs to
    // the logger.
    UnreadKeys() {
        _listener = engine::Debug::AddListener([this](engine::LogType type, std::string_view line) {
            if (type == engine::LogType::Warning && line.find("no such field") != std::string_view::npos)
                _lines.emplace_back(line);
        });
    }
    // The listener holds a pointer to this object, so it has to be removed before the object goes.
    // Copying is deleted for the same reason: a copy would remove a listener it never added.
    ~UnreadKeys() { engine::Debug::RemoveListener(_listener); }
    UnreadKeys(const UnreadKeys&) = delete;
    UnreadKeys& operator=(const UnreadKeys&) = delete;
    // The field is left empty because the warning line itself carries the detail; the path is the
    // one the caller gives, not that of the object holding the key.
    void AddTo(std::vector<LevelProblem>& problems, const std::string& level, const std::string& path) const {
        for (const std::string& line : _lines) problems.push_back({level, path, "", "a key no field reads: " + line});
    }

private:
    std::vector<std::string> _lines;
    int _listener = 0;
};

}  // namespace

// The listener must exist before the content check starts, since it hears only what is logged
// during its lifetime. Its lines are added last, after the problems of the content itself.
std::vector<LevelProblem> CheckLevel(const std::string& name) {
    UnreadKeys unread;
    std::vector<LevelProblem> problems = CheckLevelContent(name);
    unread.AddTo(problems, "Level_" + name, "Level_" + name);
    return problems;
}

// Appends to the caller's list and never clears it. Each way of returning no names adds a problem,
// so an empty result cannot pass for a good one.
std::vector<std::string> MainSceneLevelList(std::vector<LevelProblem>& problems) {
    RegisterKitComponents();
    RegisterGameComponents();
    std::shared_ptr<const engine::Template> scene;
    {
        // The block ends the listening once the scene has loaded. The lines are added before the
        // null test, so they are kept even when the load fails.
        UnreadKeys unread;
        scene = engine::Resources::LoadTemplate("scenes/Main");
        unread.AddTo(problems, "scenes/Main", "Main");
    }
    if (!scene) {
        problems.push_back({"scenes/Main", "Main", "", "does not load: " + engine::Resources::LastError()});
        return {};
    }
    std::vector<Found> controllers = FindAll(scene->Root(), scene->Root().name, "InGameController");
    if (controllers.size() != 1) {
        problems.push_back(
            {"scenes/Main", scene->Root().name, "InGameController", "the main scene needs one InGameController"});
        return {};
    }
    // Entries that are not strings are skipped, and repeated names are kept for the caller to deal
    // with.
    std::vector<std::string> names;
    if (const engine::Json* list = Field(*controllers[0].component, "_levelList"); list && list->is_array())
        for (const auto& n : *list)
            if (n.is_string()) names.push_back(n.get<std::string>());
    if (names.empty())
        problems.push_back(
            {"scenes/Main", controllers[0].path, "InGameController._levelList", "the level list is empty"});
    return names;
}

int RunLevelCheck() {
    std::vector<LevelProblem> problems;
    std::vector<std::string> names = MainSceneLevelList(problems);
    std::set<std::string> seen;
    for (const std::string& name : names) {
        // A level listed twice is checked once: the names 1, 2, 1 give two checks, and the summary
        // counts two levels.
        if (!seen.insert(name).second) continue;
        std::vector<LevelProblem> found = CheckLevel(name);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    for (const LevelProblem& p : problems) std::printf("%s\n", p.ToString().c_str());
    std::printf("check-levels: %zu level(s), %zu problem(s)\n", seen.size(), problems.size());
    // Problems of the main scene count as well, so a run that found no level to check still ends
    // with 1.
    return problems.empty() ? 0 : 1;
}

}  // namespace crayon
