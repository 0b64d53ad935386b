/*
 * Builds object trees, either from a template or as a copy of a live tree. Both ways take two
 * passes with the scene's activation suspended: the first creates the objects and components, the
 * second fills in the fields, so a reference can point at an object created later than its holder.
 * For a template the second pass reads the JSON of the nodes and InstanceResolver looks paths up
 * in the new tree. For a copy it writes the fields of a component to JSON and reads them back
 * through CopyResolver, which swaps originals for their counterparts. Activation resumes last, on
 * a filled tree.
 */
#include "engine/assets/instantiate.h"

#include <unordered_map>

#include "engine/assets/asset_errors.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

// Walks up to the scene root, putting parent names in front, as in "Root/Arm/Hand". For an
// instance placed under a parent the path therefore includes the objects above the instance.
std::string PathOf(const GameObject& object) {
    std::string path = object.GetName();
    for (const Transform* t = object.GetTransform().GetParent(); t; t = t->GetParent())
        path = t->GetGameObject().GetName() + "/" + path;
    return path;
}

// Resolves reference paths inside the new instance.
class InstanceResolver final : public ReferenceResolver {
public:
    InstanceResolver(GameObject& object, const ComponentNode& component) : _object(object), _component(component) {}

    // A JSON null is a valid empty reference. Any other value that leads to no object fails, and
    // the reference is left empty, without the value it had before.
    bool ResolveObject(std::string_view field, const Json& value, ObjectRef<GameObject>& out,
                       std::string& error) override {
        GameObject* target = Target(field, value, error);
        out.Reset(target);
        return target || (value.is_null() && error.empty());
    }
    bool ResolveComponent(std::string_view field, const Json& value, const ComponentType& type,
                          ObjectRef<Component>& out, std::string& error) override {
        out.Reset();
        GameObject* target = Target(field, value, error);
        if (!target) return value.is_null() && error.empty();
        // The first accepted component in the object's order wins, so a field cannot ask for the
        // second of two matching components.
        for (const auto& c : target->Components())
            if (ComponentRegistry::Accepts(type, *c)) {
                out.Reset(c.get());
                return true;
            }
        error = "object \"" + PathOf(*target) + "\" has no " + std::string(type.name) + " component";
        return false;
    }
    bool ResolveAsset(std::string_view, const Json& value, std::type_index type, AssetRefBase& out,
                      std::string& error) override {
        return Resources::AssignReference(value, type, out, error);
    }

private:
    // Paths are relative to a scope: the component's own object, or an ancestor scopeUp levels
    // above it when the field's origin says so. With scopeUp 2, a field on Root/Arm/Hand starts at
    // Root, and "Arm" finds Root/Arm. An empty path means the scope itself. `field` is the
    // top-level field name, which is how origins is keyed, even for a reference deep inside a
    // list.
    GameObject* Target(std::string_view field, const Json& value, std::string& error) {
        if (value.is_null()) return nullptr;
        if (!value.is_string()) {
            error = "expected an object path";
            return nullptr;
        }
        auto origin = _component.origins.find(field);
        int up = origin == _component.origins.end() ? 0 : origin->second.scopeUp;
        Transform* scope = &_object.GetTransform();
        for (int i = 0; i < up && scope; ++i) scope = scope->GetParent();
        if (!scope) {
            error = "reference scope lies outside the tree";
            return nullptr;
        }
        std::string path = value.get<std::string>();
        Transform* target = path.empty() ? scope : scope->Find(path);
        if (!target) error = "dangling reference \"" + path + "\"";
        return target ? &target->GetGameObject() : nullptr;
    }

    GameObject& _object;
    const ComponentNode& _component;
};

// A component created in the first pass and waiting for its fields. `node` points into the
// template, which has to stay alive until the second pass is over.
struct Fill {
    GameObject* object;
    Component* component;
    const ComponentNode* node;
};

// Creates the node's object, then its components, then its children, depth first. The transform is
// read at once because it is read without a resolver; the components are just noted in `fills`.
// Each component node needs a registration with an add function, which abstract types and
// Transform do not have.
GameObject& Build(Scene& scene, const TemplateNode& node, Transform* parent, std::vector<Fill>& fills,
                  const std::string& file) {
    GameObject& go = scene.CreateGameObject(node.name, parent);
    go.SetTag(node.tag);
    go.SetLayer(node.layer);
    go.SetActive(node.active);
    {
        JsonFieldReader reader(node.transform, JsonFieldReader::Missing::Keep);
        go.GetTransform().Fields(reader);
        for (const FieldError& e : reader.Errors())
            Debug::LogError(AssetErrorText(file, PathOf(go), "Transform", e.field, e.message));
    }
    for (const ComponentNode& c : node.components) {
        Component* component = c.registration->add(go);
        // The enabled state is set while activation is still suspended, so it is in place by the
        // time the tree activates.
        if (auto* b = dynamic_cast<Behaviour*>(component); b && !c.enabled) b->SetEnabled(false);
        fills.push_back({&go, component, &c});
    }
    for (const auto& child : node.children) Build(scene, *child, &go.GetTransform(), fills, file);
    return go;
}

// A snapshot of the original tree, taken before anything is created (the copy may be placed
// inside the original).
struct SourceNode {
    const GameObject* object;
    std::vector<SourceNode> children;
};

SourceNode Snapshot(const GameObject& object) {
    SourceNode node{&object, {}};
    // A child waiting for destruction is left out together with everything below it. The top
    // object itself is not tested.
    for (Transform* child : object.GetTransform().Children())
        if (!child->GetGameObject().IsDestroyRequested()) node.children.push_back(Snapshot(child->GetGameObject()));
    return node;
}

// Creates the counterparts without their serialized fields. `map` records which copy stands for
// which original, and `pairs` lists the components whose fields are still to be transferred.
// References can be translated only once the whole tree is in `map`.
GameObject& Copy(Scene& scene, const SourceNode& source, Transform* parent,
                 std::unordered_map<const Object*, Object*>& map,
                 std::vector<std::pair<Component*, Component*>>& pairs) {
    const GameObject& original = *source.object;
    GameObject& go = scene.CreateGameObject(original.GetName(), parent);
    go.SetTag(original.GetTag());
    go.SetLayer(original.GetLayer());
    go.SetActive(original.ActiveSelf());
    map[&original] = &go;
    map[&original.GetTransform()] = &go.GetTransform();
    // Fields takes a non-const object because the same method serves reading and writing; the
    // writer used on this side only reads the values.
    pairs.emplace_back(const_cast<Transform*>(&original.GetTransform()), &go.GetTransform());
    for (const auto& c : original.Components()) {
        // The transform came with the new object and is already mapped. Its registration has no
        // add function, so without this test it would be reported as not registered.
        if (c.get() == &original.GetTransform() || c->IsDestroyRequested()) continue;
        const ComponentRegistration* registration = ComponentRegistry::FindFor(*c);
        if (!registration || !registration->add) {
            const Component& component = *c;
            Debug::LogError("Instantiate: object \"" + PathOf(original) + "\", component \"" +
                            detail::UnqualifiedTypeName(typeid(component)) +
                            "\": not a registered component type; not copied");
            continue;
        }
        Component* copy = registration->add(go);
        // The cast holds because the registration was found by the component's exact type, so the
        // copy is of that same type.
        if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->IsEnabled())
            static_cast<Behaviour*>(copy)->SetEnabled(false);
        map[c.get()] = copy;
        pairs.emplace_back(c.get(), copy);
    }
    for (const SourceNode& child : source.children) Copy(scene, child, &go.GetTransform(), map, pairs);
    return go;
}

// Maps the original's references to the copy's objects.
class CopyResolver final : public ReferenceResolver {
public:
    CopyResolver(const CopyTable& table, const std::unordered_map<const Object*, Object*>& map)
        : _table(table), _map(map) {}

    // The resolvers of a copy report no errors: a value that maps to nothing, or to an object of
    // another kind, gives an empty reference.
    bool ResolveObject(std::string_view, const Json& value, ObjectRef<GameObject>& out, std::string&) override {
        out.Reset(dynamic_cast<GameObject*>(Mapped(value)));
        return true;
    }
    bool ResolveComponent(std::string_view, const Json& value, const ComponentType&, ObjectRef<Component>& out,
                          std::string&) override {
        out.Reset(dynamic_cast<Component*>(Mapped(value)));
        return true;
    }
    // The stored reference is assigned as a whole, so the copy does not look the asset up again by
    // its path.
    bool ResolveAsset(std::string_view, const Json& value, std::type_index, AssetRefBase& out, std::string&) override {
        if (value.is_number_unsigned() && value.get<size_t>() < _table.assets.size())
            out = _table.assets[value.get<size_t>()];
        else out.Reset();
        return true;
    }

private:
    // The JSON value is an index into the table that the writer filled. Index 0 gives objects[0]:
    // its counterpart if it was copied, or else that same object, which is how references out of
    // the tree are kept. Null or an index past the end gives null.
    Object* Mapped(const Json& value) const {
        if (!value.is_number_unsigned() || value.get<size_t>() >= _table.objects.size()) return nullptr;
        Object* original = _table.objects[value.get<size_t>()];
        auto it = _map.find(original);
        return it == _map.end() ? original : it->second;
    }

    const CopyTable& _table;
    const std::unordered_map<const Object*, Object*>& _map;
};

}  // namespace

GameObject* Instantiate(const Template& source, Transform* parent) {
    Scene& scene = parent ? parent->GetGameObject().GetScene() : Scene::Active();
    scene.SuspendActivation();
    std::vector<Fill> fills;
    GameObject& root = Build(scene, source.Root(), parent, fills, source.File());
    root.SetName(root.GetName() + "(Clone)");
    for (const Fill& fill : fills) {
        InstanceResolver resolver(*fill.object, *fill.node);
        JsonFieldReader reader(fill.node->fields, JsonFieldReader::Missing::Keep, &resolver);
        fill.component->Fields(reader);
        for (const FieldError& e : reader.Errors()) {
            // Origins are kept by top-level field, so "parts[1].color" is cut to "parts"; a name
            // without "." or "[" stays whole. The message then names the file that set the field,
            // if one is recorded, or the template's own.
            auto origin = fill.node->origins.find(e.field.substr(0, e.field.find_first_of(".[")));
            Debug::LogError(AssetErrorText(
                origin == fill.node->origins.end() || !origin->second.file ? source.File() : *origin->second.file,
                PathOf(*fill.object), fill.node->type, e.field, e.message));
        }
    }
    scene.ResumeActivation(&root);
    return &root;
}

GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    Scene& scene = parent ? parent->GetGameObject().GetScene() : Scene::Active();
    // The pose is set before activation so that Awake already sees it.
    scene.SuspendActivation();
    // The inner call suspends and resumes too. This relies on such pairs nesting: activation has
    // to wait for the outer resume, after the pose is set.
    GameObject* root = Instantiate(source, parent);
    root->GetTransform().SetPositionAndRotation(position, rotation);
    scene.ResumeActivation(root);
    return root;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    Scene& scene = parent ? parent->GetGameObject().GetScene() : original.GetScene();
    // Without a parent the copy goes to the original's scene, which need not be the active one.
    SourceNode snapshot = Snapshot(original);
    scene.SuspendActivation();
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> pairs;
    GameObject& root = Copy(scene, snapshot, parent, map, pairs);
    root.SetName(original.GetName() + "(Clone)");
    for (auto& [from, to] : pairs) {
        // The table is new for each component, since its indices mean something only together with
        // the JSON written beside it. The values stay in memory as Json and are not turned into
        // text, so NaN and infinities come through unchanged.
        CopyTable table;
        JsonFieldWriter writer(&table);
        from->Fields(writer);
        CopyResolver resolver(table, map);
        JsonFieldReader reader(writer.Result(), JsonFieldReader::Missing::Keep, &resolver);
        to->Fields(reader);
    }
    // The copied local pose was relative to a parent that the new root does not have. An original
    // at local (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0) puts the copy at (6, 0,
    // 0). Scale is not adjusted here.
    if (!parent && original.GetTransform().GetParent())
        root.GetTransform().SetPositionAndRotation(original.GetTransform().GetPosition(),
                                                   original.GetTransform().GetRotation());
    scene.ResumeActivation(&root);
    return &root;
}

}  // namespace engine
