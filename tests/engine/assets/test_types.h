/*
 * Gives the asset tests components and a data asset whose Fields methods hand each stored member
 * to a visitor under its key. Reading, writing, copying and listing all go through that one
 * method, so a member left out of it is neither loaded nor copied. The members that Awake fills in
 * are left out on purpose, as they record what the component saw when it woke. RegisterTestTypes
 * makes the types known and has to run before assets that use them are loaded.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/assets/template.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"

// Component and data-asset types that exercise every field kind the asset files use.
namespace assets_test {

using namespace engine;

// Listed as a plain number, so the order counts: Idle is 0, Run 1 and Boost 2.
enum class Mode { Idle, Run, Boost };

struct Tint {
    Color color;
    // Kept when a list entry in a file gives no weight.
    float weight = 1;
    void Fields(FieldVisitor& v) {
        v.Visit("color", color);
        v.Visit("weight", weight);
    }
};

struct Palette {
    std::vector<Color> colors;
    std::vector<std::string> words;
    int version = 0;
    void Fields(FieldVisitor& v) {
        v.Visit("colors", colors);
        v.Visit("words", words);
        v.Visit("version", version);
    }
};

// Stack and Mover refer to each other, so one of them has to be declared ahead.
class Mover;

class Stack : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Stack";
    std::string_view TypeName() const override { return kTypeName; }
    void Fields(FieldVisitor& v) override {
        v.Visit("count", count);
        v.VisitRefs("parts", parts);
        v.Visit("owner", owner);
    }
    void Awake() override { awakeCount = count; }

    int count = 0;
    std::vector<ObjectRef<GameObject>> parts;
    ObjectRef<Mover> owner;
    // -1 means that Awake has not run; a loaded count of 0 would otherwise look the same.
    int awakeCount = -1;
};

class Mover : public Behaviour {
public:
    std::string_view TypeName() const override { return "Mover"; }
    void Fields(FieldVisitor& v) override {
        v.Visit("speed", speed);
        v.Visit("mode", mode);
        v.Visit("label", label);
        v.Visit("target", target);
        v.Visit("stack", stack);
        v.Visit("tints", tints);
        v.Visit("points", points);
        v.Visit("palette", palette);
        v.Visit("part", part);
    }
    void Awake() override {
        awakeSpeed = speed;
        // Tells whether the reference already led to an object at the time of the call.
        awakeSawTarget = static_cast<bool>(target);
        ++awakeCalls;
    }

    float speed = 2;
    Mode mode = Mode::Idle;
    std::string label;
    ObjectRef<GameObject> target;
    ObjectRef<Stack> stack;
    std::vector<Tint> tints;
    std::vector<Vector3> points;
    AssetRef<Palette> palette;
    AssetRef<Template> part;

    // Starts at a value that differs from the default speed of 2, so a missing Awake can be told
    // from an early one.
    float awakeSpeed = -1;
    bool awakeSawTarget = false;
    int awakeCalls = 0;
};

// Not registered: copies skip it with an error.
class Unregistered : public Behaviour {};

inline void RegisterTestTypes() {
    ENGINE_REGISTER_COMPONENT(assets_test::Stack);
    ENGINE_REGISTER_COMPONENT(assets_test::Mover);
    ENGINE_REGISTER_DATA_ASSET(assets_test::Palette);
}

}  // namespace assets_test
