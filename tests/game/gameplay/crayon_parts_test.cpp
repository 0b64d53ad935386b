// The palette's colour bag and lookups, and the parts' colours, rainbow and pose.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/game/gameplay/behaviours/collectable_part_behaviour.h"
#include "src/game/gameplay/behaviours/crayon_part_behaviour.h"
#include "src/game/gameplay/models/crayon_color_data.h"
#include "tests/game/gameplay/crayon_fixture.h"

namespace crayon {
namespace {

// Builds a palette in memory with its entries in the order given. Each entry gets a material of
// its own, so pointer comparisons tell entries apart, and a trail whose red is the colour's number
// over ten: number 3 gives 0.3.
CrayonColorData Palette(std::vector<CrayonColors> colors) {
    CrayonColorData data;
    for (CrayonColors c : colors) {
        ColorMaterialIndex entry;
        entry.MatColor = c;
        entry.Material.Set("m" + std::to_string(static_cast<int>(c)), engine::Material::Create());
        entry.TrailColor = engine::Color(static_cast<float>(c) / 10.f, 0, 0);
        data.ColorMaterialList.push_back(entry);
    }
    return data;
}

TEST(CrayonColorBagTest, ThreeColoursComeTwoAtATimeNeverTheSameTwiceInARow) {
    // A fixed seed makes a failing run of draws repeat exactly.
    engine::Random::InitState(11);
    CrayonColorData data = Palette({CrayonColors::Red, CrayonColors::Green, CrayonColors::Blue});
    // Before any draw the last colour is Red: the first bag holds Green and Blue.
    const CrayonColors first = data.GetRandomColor(), second = data.GetRandomColor();
    // Compared as sets because the order within a bag is random. A colour drawn twice would shrink
    // the left set to one element and fail.
    EXPECT_EQ((std::set<CrayonColors>{first, second}),
              (std::set<CrayonColors>{CrayonColors::Green, CrayonColors::Blue}));
    CrayonColors previous = second;
    // Two draws a pass keep the loop in step with the refills, so each pass begins on an empty
    // bag.
    for (int i = 0; i < 200; i += 2) {
        // Each refill holds the two colours other than the one drawn last.
        const CrayonColors a = data.GetRandomColor(), b = data.GetRandomColor();
        EXPECT_NE(a, previous);
        EXPECT_NE(b, a);
        // Stricter than differing neighbours: the last colour must stay out of the whole bag.
        // After Red, a and b must be Green and Blue in either order, never Green and then Red.
        EXPECT_NE(b, previous);
        previous = b;
    }
}

TEST(CrayonColorBagTest, NoNeighbouringDrawsAreEqualInTheShippedSizesOfPalette) {
    // Two is the tightest case: with Red drawn last only Green is left, so the draws must
    // alternate.
    for (int size = 2; size <= 7; ++size) {
        SCOPED_TRACE(size);
        engine::Random::InitState(static_cast<uint32_t>(size));
        std::vector<CrayonColors> colors;
        for (int c = 0; c < size; ++c) colors.push_back(static_cast<CrayonColors>(c));
        CrayonColorData data = Palette(colors);
        CrayonColors previous = data.GetRandomColor();
        for (int i = 0; i < 300; ++i) {
            const CrayonColors next = data.GetRandomColor();
            // An ASSERT, so the first repeat ends the test instead of reporting up to 300
            // failures.
            ASSERT_NE(next, previous) << "draw " << i;
            previous = next;
        }
    }
}

TEST(CrayonColorBagTest, APaletteOfOneColourRepeatsItAndAnEmptyOneGivesRed) {
    // Leaving out the last colour would empty a bag of one, so the rule has to give way here. Red
    // meets this on the first draw, since Red counts as drawn before any draw; Pink meets it from
    // the second.
    CrayonColorData one = Palette({CrayonColors::Red});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(one.GetRandomColor(), CrayonColors::Red);
    CrayonColorData pink = Palette({CrayonColors::Pink});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pink.GetRandomColor(), CrayonColors::Pink);
    CrayonColorData none;
    EXPECT_EQ(none.GetRandomColor(), CrayonColors::Red);
    // With no first entry to fall back on, the material lookup gives null, which callers must
    // expect, while the trail lookup still gives a usable colour.
    EXPECT_EQ(none.GetMaterialByColor(CrayonColors::Blue), nullptr);
    EXPECT_EQ(none.GetTrailColorByColor(CrayonColors::Blue), engine::Color::White());
}

TEST(CrayonColorBagTest, AColourMissingFromThePaletteTakesTheFirstEntry) {
    CrayonColorData data = Palette({CrayonColors::Yellow, CrayonColors::Cyan});
    // Cyan sits at index 1, so this shows that a colour the palette does have is not answered by
    // the fallback to index 0.
    EXPECT_EQ(data.GetMaterialByColor(CrayonColors::Cyan), data.ColorMaterialList[1].Material.Get());
    EXPECT_EQ(data.GetMaterialByColor(CrayonColors::Red), data.ColorMaterialList[0].Material.Get());
    EXPECT_EQ(data.GetTrailColorByColor(CrayonColors::Purple), data.ColorMaterialList[0].TrailColor);
}

class CrayonPartTest : public testing_crayon::CrayonWorld {
protected:
    // The prefab must load and carry the part behaviour on its top object, as both results are
    // dereferenced unchecked.
    CrayonPartBehaviour& MakePart(const char* prefab = "Prefabs/CrayonPart") {
        engine::GameObject* go = engine::Instantiate(*engine::Resources::LoadTemplate(prefab));
        return *go->GetComponent<CrayonPartBehaviour>();
    }
};

TEST_F(CrayonPartTest, TheShippedPaletteHasEveryColourWithItsMaterialAndTrail) {
    auto palette = CrayonColorData::Load();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette, CrayonColorData::Load());  // one palette, one bag, for the whole run
    ASSERT_EQ(palette->ColorMaterialList.size(), 7u);
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        // An entry's index equals its colour's number. This check also proves that the colour is
        // really there: the lookup below would answer a missing colour with the first entry's
        // material and still not be null.
        EXPECT_EQ(palette->ColorMaterialList[static_cast<size_t>(c)].MatColor, static_cast<CrayonColors>(c));
        ASSERT_NE(palette->GetMaterialByColor(static_cast<CrayonColors>(c)), nullptr);
    }
    ASSERT_TRUE(palette->RainbowPartMat);
    EXPECT_EQ(palette->RainbowPartMat->shader, engine::MaterialShader::Rainbow);
}

TEST_F(CrayonPartTest, ColoursRainbowAndTheJointShade) {
    CrayonPartBehaviour& part = MakePart();
    auto palette = CrayonColorData::Load();
    part.SetColor(CrayonColors::Blue);
    // Pointers are compared, so the part must wear the palette's own shared material and not an
    // equal copy.
    EXPECT_EQ(part.Renderer()->GetSharedMaterial(), palette->GetSharedMaterialByColor(CrayonColors::Blue));
    const engine::Color blue = palette->GetMaterialByColor(CrayonColors::Blue)->GetColor();
    const engine::Color joint = part._jointRenderer->DrawnMaterial()->GetColor();
    // The joint is drawn in the part's colour scaled by the shade factor; only the blue channel is
    // compared.
    EXPECT_NEAR(joint.b, blue.b * part._jointShade, 1e-5f);
    // Without a rainbow trail of its own the part still switches its material.
    ASSERT_FALSE(part._rainbowTrail);
    part.SetRainbowMat(true);
    EXPECT_EQ(part.Renderer()->GetSharedMaterial(), palette->RainbowPartMat.Shared());
    // Turning the rainbow off takes no colour, so the part has to remember the one set before it.
    part.SetRainbowMat(false);
    EXPECT_EQ(part.Renderer()->GetSharedMaterial(), palette->GetSharedMaterialByColor(CrayonColors::Blue));
    // The tip and the cap wear the palette material of their authored colour.
    CrayonPartBehaviour& tip = MakePart("Prefabs/CrayonTip");
    // SetColor was not called on the tip, so its colour comes from the prefab.
    EXPECT_EQ(tip.Renderer()->GetSharedMaterial(), palette->GetSharedMaterialByColor(tip.PartColor()));
}

TEST_F(CrayonPartTest, APartStandsItsHeightAboveTheFollowedPointAndLeansTowardIt) {
    CrayonPartBehaviour& part = MakePart();
    // With smoothing time 0 the part lands at once: x 0.5, and y 1 + 0.42 = 1.42. The last
    // argument, 30, turns the visual child about y.
    part.UpdatePartPositions({0.5f, 1, 0}, {0.5f, 1, 0}, 0, 30);
    EXPECT_NEAR(part.GetTransform().GetLocalPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(part.GetTransform().GetLocalPosition().y, 1.42f, 1e-5f);
    EXPECT_NEAR(part.LeanAngle(), 0, 1e-3f);
    EXPECT_NEAR(part._partVisual->GetLocalEulerAngles().y, 30, 1e-3f);
    // With smoothing the part lags sideways and leans toward the point it stands on.
    app->Step();
    part.UpdatePartPositions({1.5f, 1, 0}, {1.5f, 1, 0}, 0.03f, 0);
    const engine::Vector3 p = part.GetTransform().GetLocalPosition();
    EXPECT_GT(p.x, 0.5f);
    EXPECT_LT(p.x, 1.5f);
    // The distance to the point stays 0.42 however far the part lags, so lagging also lowers it.
    // Lagging 0.2 in x leaves a height of about 0.37, a y near 1.37 instead of 1.42.
    EXPECT_NEAR(glm::length(p - engine::Vector3(1.5f, 1, 0)), 0.42f, 1e-4f);
    EXPECT_GT(part.LeanAngle(), 1.f);
    // Leaning toward +x: the part's down turns toward +x.
    const engine::Vector3 down = part.GetTransform().TransformDirection({0, -1, 0});
    EXPECT_GT(down.x, 0);
}

}  // namespace
}  // namespace crayon

#include "tests/engine/assets/round_trip.h"

namespace crayon {
namespace {

TEST(GameplayComponentsTest, EveryRegisteredTypeKeepsItsFieldsThroughWriteAndRead) {
    // Registration comes first, because the lookups and the round trip below both work from the
    // registry.
    engine::RegisterEngineComponents();
    RegisterGameplayComponents();
    // The names are spelled out because a type dropped from registration would simply be skipped
    // by the round trip, which covers registered types only.
    for (const char* name :
         {"CrayonStackController", "CrayonPartBehaviour", "CollectablePartBehaviour", "CrayonTrailParticleController",
          "BlockerBehaviour", "CutterBehaviour", "ObstacleBehaviour", "ConnectDotsController", "DotBehaviour",
          "EndGamePlatformBehaviour", "EndGamePlaneBehaviour", "UpgradeButtonBehaviour", "ProgressBarBehaviour",
          "TextUIController"})
        EXPECT_TRUE(engine::ComponentRegistry::Find(name)) << name;
    EXPECT_TRUE(engine::ComponentRegistry::FindDataAsset("CrayonColorData"));
    EXPECT_TRUE(engine::ComponentRegistry::FindDataAsset("TextData"));
    assets_test::ExpectEveryRegisteredTypeRoundTrips();
}

}  // namespace
}  // namespace crayon

#include "src/game/gameplay/models/color_extensions.h"

namespace crayon {
namespace {

TEST_F(CrayonPartTest, TheBakedPickUpsAgreeWithTheirAuthoringLayout) {
    for (const char* prefab : {"Prefabs/Collectable_1", "Prefabs/Collectable_2", "Prefabs/Collectable_3"}) {
        SCOPED_TRACE(prefab);
        auto* piece =
            engine::Instantiate(*engine::Resources::LoadTemplate(prefab))->GetComponent<CollectablePartBehaviour>();
        // Copied before SetPositions runs, since it moves these same parts and would overwrite the
        // baked values.
        std::vector<engine::Vector3> baked;
        std::vector<CrayonColors> colours;
        for (auto& ref : piece->CrayonPartList) {
            baked.push_back(ref->GetTransform().GetLocalPosition());
            colours.push_back(ref->PartColor());
        }
        // The baked parts must match the authored colours in number and order before their
        // positions are worth comparing.
        ASSERT_EQ(colours, piece->_colorsList);
        piece->SetPositions();
        for (size_t i = 0; i < baked.size(); ++i)
            EXPECT_NEAR(glm::length(piece->CrayonPartList[i]->GetTransform().GetLocalPosition() - baked[i]), 0, 1e-4f)
                << i;
    }
}

TEST_F(CrayonPartTest, AGradientRunsALabelsColourThroughItsKeys) {
    // Alpha replaces only the transparency; red, green and blue pass through unchanged.
    EXPECT_EQ(ColorExtensions::Alpha(engine::Color(1, 0.5f, 0), 0.25f), engine::Color(1, 0.5f, 0, 0.25f));
    engine::TextLabel& label = GetScene().CreateGameObject("Label").AddComponent<engine::TextLabel>();
    const engine::Color red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
    // Key times are fractions of the 2 s duration: green at 0.5 is reached after 1 s and blue at 1
    // after 2 s.
    ColorExtensions::DOGradientColor(label, {{red, 0}, {green, 0.5f}, {blue, 1}}, 2);
    app->Step();
    EXPECT_GT(label.color.r, 0.9f);  // the first key at once
    Run(1.0);
    // The tolerance leaves room for a frame that does not land exactly on the key's time.
    EXPECT_NEAR(label.color.g, 1, 0.03f);
    Run(1.0);
    EXPECT_NEAR(label.color.b, 1, 0.03f);
}

}  // namespace
}  // namespace crayon
