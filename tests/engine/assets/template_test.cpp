/*
 * Loads object templates from JSON, builds live trees from them and checks the result against what
 * was written. Loading turns a file into a tree of nodes, with nested templates and their
 * overrides resolved, and Instantiate makes game objects from that tree or copies a live one. The
 * tests compare addresses as well as values, because a reference that still points into another
 * copy would look right by value alone. Components record what they saw in Awake, which proves
 * that fields and references were set first. The objects live in the fixture's scene.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/field_listing.h"
#include "engine/assets/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "tests/engine/assets/assets_fixture.h"

namespace assets_test {
namespace {

// The path is relative to root and leaves out root's own name, so "Stack/Cap" means Cap below
// Stack below root. The object must exist, since the result is a reference taken through the found
// transform.
GameObject& Child(GameObject& root, std::string_view path) {
    Transform* t = root.GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->GetGameObject();
}

// Every reference of a Crayon instance points inside that instance.
void ExpectCrayonWiredInside(GameObject& crayon) {
    // A failed ASSERT in this helper returns from the helper only; the calling test carries on
    // with its next line.
    auto* mover = crayon.GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    GameObject& stackObject = Child(crayon, "Stack");
    auto* stack = stackObject.GetComponent<Stack>();
    ASSERT_NE(stack, nullptr);
    // Pointers are compared here, so a reference to the equally named object of another instance
    // fails.
    EXPECT_EQ(mover->stack.Get(), stack);
    ASSERT_EQ(stack->parts.size(), 2u);
    EXPECT_EQ(stack->parts[0].Get(), &Child(crayon, "Stack/Tip"));
    EXPECT_EQ(stack->parts[1].Get(), &Child(crayon, "Stack/Cap"));
    EXPECT_EQ(stack->owner.Get(), mover);
}

using TemplateTest = AssetsTest;

// Two instances of one template are built side by side; then one is changed and destroyed to show
// that the other does not depend on it.
TEST_F(TemplateTest, InstancesAreIndependentCopiesWiredInsideThemselves) {
    auto crayon = Resources::LoadTemplate("Prefabs/Crayon");
    ASSERT_NE(crayon, nullptr) << Resources::LastError();

    GameObject* a = Instantiate(*crayon);
    GameObject* b = Instantiate(*crayon);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetName(), "Crayon(Clone)");
    EXPECT_EQ(a->GetTag(), "Player");
    EXPECT_EQ(a->GetTransform().GetLocalPosition(), Vector3(0, 1, 2));
    EXPECT_NEAR(a->GetTransform().GetLocalEulerAngles().y, 90, 1e-3);
    EXPECT_FALSE(Child(*a, "Stack/Cap").ActiveSelf());

    auto* mover = a->GetComponent<Mover>();
    EXPECT_EQ(mover->speed, 4.5f);
    EXPECT_EQ(mover->mode, Mode::Boost);
    EXPECT_EQ(mover->label, "crayon");
    EXPECT_EQ(mover->target.Get(), &Child(*a, "Stack/Tip"));
    ASSERT_EQ(mover->tints.size(), 2u);
    // The alpha comes from a byte: 128 / 255 is about 0.502, not one half.
    EXPECT_EQ(mover->tints[0].color, Color(1, 0, 0, 128 / 255.f));
    EXPECT_EQ(mover->tints[0].weight, 0.5f);
    EXPECT_EQ(mover->tints[1].color, Color(0, 1, 0, 1));
    EXPECT_EQ(mover->tints[1].weight, 1.f);  // not in the file: the field's default
    EXPECT_EQ(mover->points, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));
    ASSERT_TRUE(mover->palette);
    EXPECT_EQ(mover->palette->version, 3);
    EXPECT_EQ(mover->palette.Path(), "Data/Palette");

    // Awake ran after every field and reference was in place.
    EXPECT_EQ(mover->awakeCalls, 1);
    EXPECT_EQ(mover->awakeSpeed, 4.5f);
    EXPECT_TRUE(mover->awakeSawTarget);
    EXPECT_EQ(Child(*a, "Stack").GetComponent<Stack>()->awakeCount, 2);

    ExpectCrayonWiredInside(*a);
    ExpectCrayonWiredInside(*b);
    auto* moverB = b->GetComponent<Mover>();
    // Object references differ between instances because they were mapped to each one's own tree.
    EXPECT_NE(moverB->target.Get(), mover->target.Get());
    EXPECT_EQ(moverB->palette.Get(), mover->palette.Get());  // assets are shared

    // Both kinds of edit matter: a plain number and a list, whose elements would vanish from b too
    // if the storage were shared.
    mover->speed = 1;
    mover->tints.clear();
    EXPECT_EQ(moverB->speed, 4.5f);
    EXPECT_EQ(moverB->tints.size(), 2u);

    // From here on a and mover dangle, so only b may be used. Its references must still resolve to
    // its own objects.
    scene.DestroyImmediate(*a);
    ExpectCrayonWiredInside(*b);
}

TEST_F(TemplateTest, NestedTemplateTakesOverridesAndKeepsItsOwnReferences) {
    auto level = Resources::LoadTemplate("Levels/Level_1");
    ASSERT_NE(level, nullptr) << Resources::LastError();
    GameObject* root = Instantiate(*level);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Level(Clone)");

    GameObject& player = Child(*root, "Player");
    EXPECT_EQ(player.GetTag(), "Player");
    // The Crayon template itself has (0, 1, 2), while the rotation checked next is not overridden
    // and comes through unchanged.
    EXPECT_EQ(player.GetTransform().GetLocalPosition(), Vector3(5, 0, 0));  // overridden
    EXPECT_NEAR(player.GetTransform().GetLocalEulerAngles().y, 90, 1e-3);   // from the inner template
    EXPECT_TRUE(Child(player, "Stack/Cap").ActiveSelf());

    auto* mover = player.GetComponent<Mover>();
    EXPECT_EQ(mover->speed, 9.f);
    EXPECT_EQ(mover->label, "crayon");
    // Awake saw 9, not the inner template's 4.5, so overrides are in place before it runs.
    EXPECT_EQ(mover->awakeSpeed, 9.f);
    // The override's path starts at the outer root; the inner template's paths at its own root.
    EXPECT_EQ(mover->target.Get(), &Child(*root, "Player/Stack/Cap"));
    EXPECT_EQ(mover->stack.Get(), Child(player, "Stack").GetComponent<Stack>());
    EXPECT_EQ(Child(player, "Stack").GetComponent<Stack>()->count, 3);
    ASSERT_TRUE(mover->part);
    EXPECT_EQ(mover->part->Path(), "Prefabs/Crayon");
    {
        auto* stack = Child(player, "Stack").GetComponent<Stack>();
        EXPECT_EQ(stack->parts[0].Get(), &Child(player, "Stack/Tip"));
        EXPECT_EQ(stack->owner.Get(), mover);
    }

    auto* hat = Child(player, "Hat").GetComponent<Mover>();
    ASSERT_NE(hat, nullptr);
    // A disabled component still gets Awake, as its object is active; the count of 1 below shows
    // it.
    EXPECT_FALSE(hat->IsEnabled());
    EXPECT_EQ(hat->awakeCalls, 1);
    // References may also point upwards, here from a child added under the nested template to the
    // outer root.
    EXPECT_EQ(hat->target.Get(), root);

    auto* rootStack = root->GetComponent<Stack>();
    EXPECT_EQ(rootStack->count, 7);
    ASSERT_EQ(rootStack->parts.size(), 1u);
    EXPECT_EQ(rootStack->parts[0].Get(), &Child(*root, "Player/Stack/Cap"));
    EXPECT_EQ(rootStack->owner.Get(), mover);

    // The inner template itself is untouched by the outer one's overrides.
    GameObject* plain = Instantiate(*Resources::LoadTemplate("Prefabs/Crayon"));
    // Loaded after the level was built, so an override written into the inner template's own nodes
    // would show here as 9 instead of 4.5.
    EXPECT_EQ(plain->GetComponent<Mover>()->speed, 4.5f);
    EXPECT_FALSE(Child(*plain, "Stack/Cap").ActiveSelf());
    EXPECT_EQ(Child(*plain, "Stack").GetComponent<Stack>()->count, 2);
}

// A nested template's objects are shared by every tree that nests it, not copied: an override
// gives the objects it changes (and those above them) a copy of their own, and nothing else.
TEST_F(TemplateTest, NestedTemplatesAreSharedAndOverridesChangeOnlyTheirOwnCopy) {
    testing_support::TempDir root;
    std::filesystem::create_directories(root.Path() / "T");
    auto write = [&](const char* name, const char* text) { std::ofstream(root.Path() / name) << text; };
    write("T/Part.json", R"({"name":"Part","components":[{"type":"Stack","fields":{"count":1}}],
        "children":[{"name":"Arm","children":[{"name":"Hand","components":[{"type":"Stack","fields":{"count":2}}]}]},
                    {"name":"Leg","components":[{"type":"Stack","fields":{"count":3}}]}]})");
    // All three overrides of Left hit the same object. The second adds an owner key holding null
    // beside count, and the third renames Hand, so it is found as "Arm/Fist" afterwards. Right has
    // no overrides and serves as the comparison.
    write("T/Two.json", R"({"name":"Two","children":[
        {"template":"T/Part","name":"Left","overrides":[
            {"path":"Arm/Hand","type":"Stack","fields":{"count":20}},
            {"path":"Arm/Hand","type":"Stack","fields":{"owner":null}},
            {"path":"Arm/Hand","name":"Fist"}]},
        {"template":"T/Part","name":"Right"}]})");
    Resources::SetRoot(root.Path());
    auto part = Resources::LoadTemplate("T/Part");
    auto two = Resources::LoadTemplate("T/Two");
    ASSERT_TRUE(part && two) << Resources::LastError();
    // Shared nodes count once for each place they appear: Part, Arm, Hand and Leg make 4, twice is
    // 8, plus the root Two is 9.
    EXPECT_EQ(two->ObjectCount(), 9u);

    const TemplateNode& left = *two->Root().children[0];
    const TemplateNode& right = *two->Root().children[1];
    const TemplateNode& inner = part->Root();
    // Untouched subtrees are the nested template's own nodes; the changed way is copied.
    EXPECT_EQ(right.children[0].get(), inner.children[0].get());
    // Leg lies beside the changed path and stays shared; Arm has to be copied because it holds the
    // changed Hand.
    EXPECT_EQ(left.children[1].get(), inner.children[1].get());
    EXPECT_NE(left.children[0].get(), inner.children[0].get());
    ASSERT_NE(left.Find("Arm/Fist"), nullptr);
    EXPECT_EQ(left.Find("Arm/Fist")->components[0].fields["count"], 20);
    // The two keys are count and owner: an explicit null is kept as a field, and the later
    // override merges with the earlier one instead of replacing it.
    EXPECT_EQ(left.Find("Arm/Fist")->components[0].fields.size(), 2u);
    EXPECT_EQ(inner.Find("Arm/Hand")->components[0].fields["count"], 2);
    EXPECT_EQ(inner.Find("Arm/Fist"), nullptr);

    GameObject* made = Instantiate(*two);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Child(*made, "Left/Arm/Fist").GetComponent<Stack>()->count, 20);
    EXPECT_EQ(Child(*made, "Right/Arm/Hand").GetComponent<Stack>()->count, 2);
    EXPECT_EQ(Child(*made, "Left/Leg").GetComponent<Stack>()->count, 3);
    GameObject* plain = Instantiate(*part);
    EXPECT_EQ(Child(*plain, "Arm/Hand").GetComponent<Stack>()->count, 2);

    // What a shared subtree holds passed the nested template's own check; a reference into it
    // from outside is still checked against what it finds there.
    write("T/Wrong.json", R"({"name":"Wrong","children":[{"template":"T/Part","name":"P",
        "overrides":[{"type":"Stack","fields":{"owner":"P/Leg"}}]}]})");
    // The override has no path, so it applies to the nested root P. Its owner needs a Mover, but
    // Leg carries only a Stack, so the whole load fails and returns null. The capture must exist
    // before the load to see the error.
    LogCapture log;
    EXPECT_EQ(Resources::LoadTemplate("T/Wrong"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "object \"Wrong/P/Leg\" has no Mover component"))
        << Resources::LastError();
}

TEST_F(TemplateTest, InstanceUnderAnInactiveParentWakesAtActivation) {
    GameObject& holder = scene.CreateGameObject("Holder");
    // The holder has to be inactive before the instance is made, or Awake would run during
    // Instantiate.
    holder.SetActive(false);
    GameObject* crayon = Instantiate(*Resources::LoadTemplate("Prefabs/Crayon"), &holder.GetTransform());
    auto* mover = crayon->GetComponent<Mover>();
    EXPECT_EQ(crayon->GetTransform().GetParent(), &holder.GetTransform());
    EXPECT_EQ(mover->awakeCalls, 0);
    holder.SetActive(true);
    EXPECT_EQ(mover->awakeCalls, 1);
    EXPECT_EQ(mover->awakeSpeed, 4.5f);

    GameObject* placed = Instantiate(*Resources::LoadTemplate("Prefabs/Crayon"), Vector3(7, 8, 9), Quat::Identity());
    // The given position replaces the template's own (0, 1, 2).
    EXPECT_EQ(placed->GetTransform().GetPosition(), Vector3(7, 8, 9));
}

TEST_F(TemplateTest, CopyOfALiveTreeMapsInternalReferencesAndKeepsExternalOnes) {
    GameObject* original = Instantiate(*Resources::LoadTemplate("Prefabs/Crayon"));
    GameObject& outside = scene.CreateGameObject("Outside");
    auto* mover = original->GetComponent<Mover>();
    // These edits exist only on the live object, so a copy rebuilt from the template would show
    // 4.5 and "crayon" instead.
    mover->speed = 11;
    mover->label = "changed";
    mover->tints.push_back({Color(0, 0, 1, 1), 3});
    // The third entry, after Tip and Cap, points outside the tree being copied.
    Child(*original, "Stack").GetComponent<Stack>()->parts.emplace_back(&outside);
    // A type the registry does not know cannot be copied: it is logged and left out, and the rest
    // of the copy goes on.
    original->AddComponent<Unregistered>();

    LogCapture log;
    GameObject* copy = Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    // The suffix is added to the original's current name, which already ends in one.
    EXPECT_EQ(copy->GetName(), "Crayon(Clone)(Clone)");
    EXPECT_TRUE(log.Contains(LogType::Error, "not a registered component type"));
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);

    auto* copied = copy->GetComponent<Mover>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, mover);
    EXPECT_EQ(copied->speed, 11.f);
    EXPECT_EQ(copied->awakeSpeed, 11.f);
    EXPECT_EQ(copied->label, "changed");
    EXPECT_EQ(copied->tints.size(), 3u);
    EXPECT_EQ(copied->palette.Get(), mover->palette.Get());
    EXPECT_EQ(copied->target.Get(), &Child(*copy, "Stack/Tip"));
    EXPECT_EQ(copy->GetTransform().GetLocalPosition(), Vector3(0, 1, 2));
    EXPECT_FALSE(Child(*copy, "Stack/Cap").ActiveSelf());

    auto* stack = Child(*copy, "Stack").GetComponent<Stack>();
    ASSERT_EQ(stack->parts.size(), 3u);
    EXPECT_EQ(stack->parts[0].Get(), &Child(*copy, "Stack/Tip"));
    EXPECT_EQ(stack->parts[2].Get(), &outside);  // outside the copied tree: kept
    EXPECT_EQ(stack->owner.Get(), copied);

    // A copy placed inside its own original copies the tree as it was.
    GameObject* nested = Instantiate(Child(*original, "Stack"), &original->GetTransform());
    EXPECT_EQ(nested->GetTransform().GetParent(), &original->GetTransform());
    // Just Tip and Cap: the new copy sits beside the original Stack and does not contain itself.
    EXPECT_EQ(nested->GetTransform().ChildCount(), 2);
    // Stack is the root of this copy, so the path is "Tip" and no longer "Stack/Tip".
    EXPECT_EQ(nested->GetComponent<Stack>()->parts[0].Get(), &Child(*nested, "Tip"));
}

TEST_F(TemplateTest, FieldListingShowsNamesTypesAndValues) {
    GameObject* crayon = Instantiate(*Resources::LoadTemplate("Prefabs/Crayon"));
    std::string text = FieldListing::ToText(FieldListing::Of(*crayon->GetComponent<Mover>()));
    // A list prints its size, then its elements by index, with records split into dotted fields
    // and a vector kept on one line. The enum appears as its number, object references as quoted
    // names, and an unset asset as None. The alpha 0.5019608 is 128 / 255 again.
    EXPECT_EQ(text,
              "speed: float = 4.5\n"
              "mode: int = 2\n"
              "label: string = \"crayon\"\n"
              "target: GameObject = \"Tip\"\n"
              "stack: Stack = \"Stack\"\n"
              "tints: list = 2 items\n"
              "tints[0].color: Color = RGBA(1, 0, 0, 0.5019608)\n"
              "tints[0].weight: float = 0.5\n"
              "tints[1].color: Color = RGBA(0, 1, 0, 1)\n"
              "tints[1].weight: float = 1\n"
              "points: list = 2 items\n"
              "points[0]: Vector3 = (1, 2, 3)\n"
              "points[1]: Vector3 = (4, 5, 6)\n"
              "palette: asset = \"Data/Palette\"\n"
              "part: asset = None\n");
}

}  // namespace
}  // namespace assets_test
