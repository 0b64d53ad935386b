#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/texture.h"
#include "engine/ui/procedural_sprites.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;

namespace {

// The colours of the drawn quads in draw order (each quad's first vertex).
std::vector<Color> QuadColors(const DrawList2D& list) {
    std::vector<Color> out;
    const auto& v = list.Vertices();
    // Works only while the list is made of quads with four vertices each; radial fills are
    // measured by area instead. A sliced image adds nine entries, one per slice.
    for (size_t i = 0; i + 3 < v.size(); i += 4) out.push_back(v[i].color);
    return out;
}

const Color kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1};

// Area of the triangles of a draw list.
float TriangleArea(const DrawList2D& list) {
    const auto& v = list.Vertices();
    const auto& idx = list.Indices();
    float area = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        // Half the cross product of two edges. The absolute value makes the winding irrelevant,
        // and overlapping triangles are counted twice.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

}  // namespace

TEST_F(UiFixture, CanvasesDrawInSortingOrderThenHierarchyOrder) {
    Canvas& top = MakeCanvas("Top", 5);
    Canvas& bottom = MakeCanvas("Bottom", -1);
    Canvas& middleA = MakeCanvas("MiddleA", 2);
    Canvas& middleB = MakeCanvas("MiddleB", 2);
    MakeImage("T", top.GetTransform(), kRed);
    MakeImage("B", bottom.GetTransform(), kGreen);
    MakeImage("MA", middleA.GetTransform(), kBlue);
    MakeImage("MB", middleB.GetTransform(), kWhite);

    // Orders -1, 2, 2, 5. The creation order starts with the top canvas, so it alone would put red
    // first.
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()), (std::vector<Color>{kGreen, kBlue, kWhite, kRed}));

    middleA.GetTransform().SetAsLastSibling();  // equal orders follow the hierarchy
    // -5 is now below the bottom canvas's -1, so red moves from last to first.
    top.SetSortingOrder(-5);
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()), (std::vector<Color>{kRed, kGreen, kWhite, kBlue}));

    // A canvas on an inactive object drops out altogether.
    middleB.GetGameObject().SetActive(false);
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()), (std::vector<Color>{kRed, kGreen, kBlue}));
}

TEST_F(UiFixture, NestedCanvasOverridingSortingDrawsOnItsOwn) {
    Canvas& root = MakeCanvas("Root", 0);
    MakeImage("Back", root.GetTransform(), kRed);
    // Order 10 is given but has no effect until the override is switched on.
    Canvas& popup = UiBuilder::CreateCanvas(GetScene(), "Popup", 10, &root.GetTransform());
    MakeImage("PopupImage", popup.GetTransform(), kBlue);
    MakeImage("Front", root.GetTransform(), kGreen);
    Canvas& other = MakeCanvas("Other", 3);
    MakeImage("OtherImage", other.GetTransform(), kWhite);

    // Without override the nested canvas draws in place with its parent.
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()), (std::vector<Color>{kRed, kBlue, kGreen, kWhite}));
    // Blue leaves its place between red and green and follows the canvas with order 3.
    popup.SetOverrideSorting(true);
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()), (std::vector<Color>{kRed, kGreen, kWhite, kBlue}));
}

TEST_F(UiFixture, SiblingOrderIsDrawOrder) {
    Canvas& canvas = MakeCanvas("Canvas");
    Image& red = MakeImage("Red", canvas.GetTransform(), kRed);
    MakeImage("Green", canvas.GetTransform(), kGreen);
    Image& blue = MakeImage("Blue", canvas.GetTransform(), kBlue);
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()), (std::vector<Color>{kRed, kGreen, kBlue}));
    blue.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()), (std::vector<Color>{kBlue, kRed, kGreen}));
    // Applies to the order left by the previous move: blue, red, green becomes blue, green, red.
    red.GetTransform().SetAsLastSibling();
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()), (std::vector<Color>{kBlue, kGreen, kRed}));
}

TEST_F(UiFixture, AlphaGroupsMultiplyDownTheTree) {
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& outer = MakeElement("Outer", canvas.GetTransform());
    outer.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    GameObject& inner = MakeElement("Inner", outer.GetTransform());
    auto& innerGroup = inner.AddComponent<CanvasGroup>();
    innerGroup.SetAlpha(0.5f);
    MakeImage("Image", inner.GetTransform(), Color(1, 1, 1, 0.8f));
    Image& hidden = MakeImage("Hidden", outer.GetTransform(), Color(1, 1, 1, 0));

    auto colors = QuadColors(UiSystem::Instance().BuildDrawList());
    ASSERT_EQ(colors.size(), 1u);  // the fully transparent image is not drawn
    // 0.5 * 0.5 * 0.8: both groups and the image's own alpha.
    EXPECT_NEAR(colors[0].a, 0.2f, 1e-6f);

    // The outer group no longer counts, so 0.5 * 0.8 = 0.4 remains.
    innerGroup.SetIgnoreParentGroups(true);
    EXPECT_NEAR(QuadColors(UiSystem::Instance().BuildDrawList())[0].a, 0.4f, 1e-6f);
    innerGroup.SetEnabled(false);
    // The same 0.4 by another route: the disabled group neither dims nor shields, so the outer 0.5
    // applies again.
    EXPECT_NEAR(QuadColors(UiSystem::Instance().BuildDrawList())[0].a, 0.4f, 1e-6f);
    hidden.SetAlpha(1);
    // Raising the alpha brings back the image that was skipped at 0.
    EXPECT_EQ(QuadColors(UiSystem::Instance().BuildDrawList()).size(), 2u);
}

TEST_F(UiFixture, MasksClipChildrenWhileEnabled) {
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& window = MakeElement("Window", canvas.GetTransform(), {0, 0}, {400, 200});
    auto& mask = window.AddComponent<RectMask>();
    GameObject& inner = MakeElement("Inner", window.GetTransform(), {150, 0}, {200, 400});
    // A mask inside a mask, and reaching beyond it on the right, above and below, so the result
    // can be neither of the two rectangles alone.
    inner.AddComponent<RectMask>();
    MakeImage("Clipped", inner.GetTransform(), kRed);
    Image& free = MakeImage("Free", window.GetTransform(), kGreen);
    // Opts out of clipping although it sits inside the window, and therefore needs a draw command
    // of its own.
    free.SetMaskable(false);

    const DrawList2D& list = UiSystem::Instance().BuildDrawList();
    ASSERT_EQ(list.Commands().size(), 2u);
    EXPECT_TRUE(list.Commands()[0].clip);
    // Window 340..740 x 860..1060, inner 590..790 x 760..1160: the intersection.
    ExpectRectNear(list.Commands()[0].clipRect, {590, 860, 150, 200});
    EXPECT_FALSE(list.Commands()[1].clip);

    mask.SetEnabled(false);
    const DrawList2D& unmasked = UiSystem::Instance().BuildDrawList();
    // Only the inner mask is left, so its whole rectangle applies.
    ExpectRectNear(unmasked.Commands()[0].clipRect, {590, 760, 200, 400});
}

TEST_F(UiFixture, HorizontalAndRadialFillsCoverTheirShare) {
    Canvas& canvas = MakeCanvas("Canvas");
    Image& bar = MakeImage("Bar", canvas.GetTransform(), kWhite, {0, 0}, {400, 100});
    bar.SetType(ImageType::Filled);
    bar.SetFillAmount(0.25f);
    const DrawList2D& list = UiSystem::Instance().BuildDrawList();
    ASSERT_EQ(list.Vertices().size(), 4u);
    EXPECT_NEAR(list.Vertices()[0].position.x, 340, 1e-3f);
    EXPECT_NEAR(list.Vertices()[1].position.x, 440, 1e-3f);
    EXPECT_NEAR(list.Vertices()[1].uv.x, 0.25f, 1e-6f);

    bar.SetFillOrigin(1);  // from the right
    const DrawList2D& right = UiSystem::Instance().BuildDrawList();
    EXPECT_NEAR(right.Vertices()[0].position.x, 640, 1e-3f);
    EXPECT_NEAR(right.Vertices()[0].uv.x, 0.75f, 1e-6f);

    bar.SetFillMethod(FillMethod::Radial360);
    bar.GetRectTransform()->SetSizeDelta({200, 200});
    for (int origin : {0, 1, 2, 3})
        for (bool clockwise : {true, false})
            for (float amount : {0.125f, 0.25f, 0.625f, 1.f}) {
                SCOPED_TRACE(testing::Message()
                             << "origin " << origin << " clockwise " << clockwise << " amount " << amount);
                bar.SetFillOrigin(origin);
                bar.SetFillClockwise(clockwise);
                bar.SetFillAmount(amount);
                EXPECT_NEAR(TriangleArea(UiSystem::Instance().BuildDrawList()), 40000 * amount, 1.f);
            }
    bar.SetFillAmount(0);
    EXPECT_TRUE(UiSystem::Instance().BuildDrawList().Vertices().empty());
}

TEST_F(UiFixture, RadialFillStartsAtItsOriginAndTurnsClockwise) {
    Canvas& canvas = MakeCanvas("Canvas");
    Image& dial = MakeImage("Dial", canvas.GetTransform(), kWhite, {0, 0}, {200, 200});
    dial.SetType(ImageType::Filled);
    dial.SetFillMethod(FillMethod::Radial360);
    dial.SetFillOrigin(static_cast<int>(FillOrigin::Top));
    dial.SetFillAmount(0.25f);
    const DrawList2D& list = UiSystem::Instance().BuildDrawList();
    // A quarter clockwise from the top covers the top-right quadrant only.
    for (const UiVertex& v : list.Vertices()) {
        // The dial's centre is (540, 960). Turning the other way would reach x = 440. The small
        // margin allows for float error on the axes.
        EXPECT_GE(v.position.x, 540 - 1e-3f);
        EXPECT_GE(v.position.y, 960 - 1e-3f);
    }
}

TEST_F(UiFixture, SlicedRoundedRectKeepsItsCorners) {
    Canvas& canvas = MakeCanvas("Canvas");
    Image& panel = MakeImage("Panel", canvas.GetTransform(), kWhite, {0, 0}, {400, 100});
    panel.SetSprite(Sprite::FromShape(SpriteShape::RoundedRect));
    panel.SetType(ImageType::Sliced);
    const DrawList2D& list = UiSystem::Instance().BuildDrawList();
    // Three by three slices, each a quad of four vertices.
    ASSERT_EQ(list.Vertices().size(), 9u * 4);
    const UiVertex* corner = &list.Vertices()[0];  // bottom-left slice
    // Vertex 1 lies to the right of vertex 0 and vertex 3 above it. The corner keeps the sprite's
    // border of 24 although the panel is 400 x 100.
    EXPECT_NEAR(corner[1].position.x - corner[0].position.x, 24, 1e-3f);
    EXPECT_NEAR(corner[3].position.y - corner[0].position.y, 24, 1e-3f);
    EXPECT_NE(list.Commands()[0].texture, 0u);
}

// Quads whose texture coordinates reach only opaque white texels (a panel sprite's middle) are
// drawn untextured, which gives the same pixels; a texel of any other value within reach, with a
// linear filter's neighbour beyond the quad's edge, keeps the texture.
TEST_F(UiFixture, QuadsThatSampleOnlyWhiteAreDrawnUntextured) {
    // 16 x 16 and white but for its outer two rings (translucent), sliced with borders of 4;
    // `dark` puts one grey texel at (x, y from the top).
    auto texture = [](int darkX, int darkY) {
        std::vector<uint8_t> rgba(16 * 16 * 4, 255);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (x < 2 || x >= 14 || y < 2 || y >= 14) rgba[(y * 16 + x) * 4 + 3] = 128;
        if (darkX >= 0) rgba[(darkY * 16 + darkX) * 4] = 200;
        return Textures::CreateRgba(16, 16, rgba.data()).value;
    };
    struct Case {
        const char* name;
        int darkX, darkY;
        ImageType type;
        bool middleUntextured;
    };
    const Case cases[] = {
        {"white middle", -1, 0, ImageType::Sliced, true},
        {"grey texel inside the middle", 8, 8, ImageType::Sliced, false},
        // The middle's first column is texel 4: a linear filter there also reads texel 3.
        {"grey texel just beyond the middle", 8, 3, ImageType::Sliced, false},
        {"simple image of a texture with a border", -1, 0, ImageType::Simple, false},
    };
    // The same whether the texture keeps its pixels or let them go once a GL backend has them.
    for (bool released : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (released ? ", pixels let go after upload" : ""));
            Canvas& canvas = MakeCanvas("Canvas");
            Image& panel = MakeImage("Panel", canvas.GetTransform(), kWhite, {0, 0}, {400, 100});
            const uint32_t id = texture(c.darkX, c.darkY);
            if (released) {
                Textures::ReleasePixelsOnUpload(TextureId{id});
                Textures::Uploaded(TextureId{id});
                ASSERT_TRUE(Textures::Get(TextureId{id})->pixels.empty());
            }
            panel.SetSprite(Sprite::FromTexture(id, {16, 16}, {0, 0, 1, 1}, {4, 4, 4, 4}));
            panel.SetType(c.type);
            const DrawList2D& list = UiSystem::Instance().BuildDrawList();
            std::vector<uint32_t> textures;  // of each quad, in order
            for (const DrawCommand2D& cmd : list.Commands())
                for (uint32_t i = 0; i < cmd.indexCount; i += 6) textures.push_back(cmd.texture);
            canvas.GetGameObject().SetActive(false);  // the next case draws alone
            if (c.type == ImageType::Simple) {
                EXPECT_EQ(textures, std::vector<uint32_t>{id});
                continue;
            }
            ASSERT_EQ(textures.size(), 9u);
            // The middle quad may be drawn apart from the others; every other one keeps the texture.
            EXPECT_EQ(std::count(textures.begin(), textures.end(), 0u), c.middleUntextured ? 1 : 0);
            EXPECT_EQ(std::count(textures.begin(), textures.end(), id), c.middleUntextured ? 8 : 9);
        }
}

TEST_F(UiFixture, PlainOpaqueImagesGetDrawCommandsOfTheirOwn) {
    Canvas& canvas = MakeCanvas("Canvas");
    MakeImage("Opaque", canvas.GetTransform(), kRed);
    MakeImage("Translucent", canvas.GetTransform(), Color(0, 1, 0, 0.5f));
    MakeImage("Rounded", canvas.GetTransform(), kBlue).SetSprite(Sprite::FromShape(SpriteShape::RoundedRect));
    MakeImage("OpaqueAgain", canvas.GetTransform(), kWhite);
    MakeImage("AndAgain", canvas.GetTransform(), kGreen);
    const DrawList2D& list = UiSystem::Instance().BuildDrawList();
    std::vector<bool> opaque;
    for (const DrawCommand2D& c : list.Commands()) opaque.push_back(c.opaque);
    // A sprite may hold any alpha; a plain colour at full alpha needs no blending.
    EXPECT_EQ(opaque, (std::vector<bool>{true, false, false, true}));
    // The images are opaque but far too small to fill the screen.
    EXPECT_FALSE(list.CoversScreen());
}

// A panel's full-screen background, whole or in bands, hides everything drawn before it: the
// list drops that and says it covers the screen (so the backend skips the scene). What is
// drawn after it stays.
TEST_F(UiFixture, OpaqueBackgroundOverTheScreenHidesWhatIsDrawnBeforeIt) {
    struct Case {
        const char* name;
        std::function<void(Image& background, GameObject& panel)> change;
        bool covers;
        float coveringArea = 0;  // of what is left when it covers: the panel and its button
    };
    const Vector2 screen(1080, 1920);
    const float button = 100 * 100;
    // The background's lower half, and bands over the upper half (the last one with a gap
    // below it when `gap`).
    auto inBands = [this, screen](Image& background, GameObject& panel, float gap) {
        background.GetRectTransform()->SetSizeDelta({screen.x, screen.y / 2});
        background.GetRectTransform()->SetAnchoredPosition({0, -screen.y / 4});
        for (int i = 0; i < 4; ++i) {
            float y = screen.y / 16 * (2 * i + 1) + (i == 3 ? gap : 0);
            Image& band =
                MakeImage("Band", panel.GetTransform(), Color(0.2f, 0.4f, 0.8f), {0, y}, {screen.x, screen.y / 8});
            band.GetTransform().SetSiblingIndex(1 + i);
        }
    };
    const Case cases[] = {
        {"plain, exactly the screen", [](Image&, GameObject&) {}, true, 1080 * 1920 + button},
        {"larger than the screen",
         [](Image& i, GameObject&) {
             i.GetRectTransform()->SetSizeDelta({1300, 2200});
         },
         true, 1300 * 2200 + button},
        {"in bands", [&](Image& i, GameObject& p) { inBands(i, p, 0); }, true, 1080 * 1920 + button},
        {"in bands with a gap", [&](Image& i, GameObject& p) { inBands(i, p, 1); }, false},
        {"a pixel short",
         [](Image& i, GameObject&) {
             i.GetRectTransform()->SetSizeDelta({1079, 1920});
         },
         false},
        {"translucent", [](Image& i, GameObject&) { i.SetAlpha(0.95f); }, false},
        {"under a fading group", [](Image&, GameObject& p) { p.AddComponent<CanvasGroup>().SetAlpha(0.5f); }, false},
        {"a sprite", [](Image& i, GameObject&) { i.SetSprite(Sprite::FromShape(SpriteShape::Circle)); }, false},
        {"partly filled",
         [](Image& i, GameObject&) {
             i.SetType(ImageType::Filled);
             i.SetFillAmount(0.5f);
         },
         false},
        {"turned",
         [](Image& i, GameObject&) {
             i.GetTransform().SetLocalEulerAngles({0, 0, 10});
         },
         false},
        {"clipped by a mask",
         [](Image&, GameObject& p) {
             p.GetComponent<RectTransform>()->SetSizeDelta({1080, 900});
             p.AddComponent<RectMask>();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Canvas& hud = MakeCanvas("Hud", 0);
        MakeImage("Hud", hud.GetTransform(), kRed);
        Canvas& panels = MakeCanvas("Panels", 1);
        GameObject& panel = MakeElement("Panel", panels.GetTransform(), {0, 0}, screen);
        Image& background = MakeImage("Background", panel.GetTransform(), kWhite, {0, 0}, screen);
        MakeImage("Button", panel.GetTransform(), kBlue);
        c.change(background, panel);

        const DrawList2D& list = UiSystem::Instance().BuildDrawList();
        std::vector<Color> colors = QuadColors(list);
        EXPECT_EQ(list.CoversScreen(), c.covers);
        EXPECT_EQ(std::count(colors.begin(), colors.end(), kRed), c.covers ? 0 : 1);
        EXPECT_EQ(colors.back().b, 1.f);  // the button over the panel
        // What is left draws just what it drew: the dropped part is gone from the indices too.
        if (c.covers) {
            EXPECT_NEAR(TriangleArea(list), c.coveringArea, 1);
        }
        uint32_t indexed = 0;
        for (const DrawCommand2D& command : list.Commands()) {
            EXPECT_EQ(command.firstIndex, indexed);
            indexed += command.indexCount;
        }
        EXPECT_EQ(indexed, list.Indices().size());
        for (uint32_t i : list.Indices()) ASSERT_LT(i, list.Vertices().size());
    }
}

// Counts what the UI asks of a provider and keeps the textures in the registry.
class CountingProvider final : public ITextureProvider {
public:
    uint32_t CreateTexture(TextureFormat format, int width, int height, const uint8_t* pixels) override {
        ++created;
        // Passes the call on, so the ids and pixels are those of a real registry and only the
        // count is added.
        return registry.CreateTexture(format, width, height, pixels);
    }
    void UpdateTexture(uint32_t id, const uint8_t* pixels) override { registry.UpdateTexture(id, pixels); }
    void DestroyTexture(uint32_t id) override {
        ++destroyed;
        registry.DestroyTexture(id);
    }
    RegistryTextureProvider registry;
    int created = 0, destroyed = 0;
};

TEST_F(UiFixture, GeneratedSpritesAreMadeOncePerProviderInTheTextureRegistry) {
    Canvas& canvas = MakeCanvas("Canvas");
    Image& lock = MakeImage("Lock", canvas.GetTransform(), Color(1, 0.8f, 0));
    lock.SetSprite(Sprite::FromShape(SpriteShape::Lock));
    UiSystem::Instance().BuildDrawList();
    uint32_t texture = UiSystem::Instance().GetDrawList().Commands()[0].texture;
    const TextureInfo* info = Textures::Get(TextureId{texture});
    ASSERT_NE(info, nullptr);
    UiSystem::Instance().BuildDrawList();
    EXPECT_EQ(UiSystem::Instance().GetDrawList().Commands()[0].texture, texture);
    EXPECT_EQ(info->version, 1u);

    // The generated bitmap's bottom row is the registry's last row (rows from the top); the
    // lock is not symmetric top to bottom, so a missing or doubled flip shows.
    ShapeBitmap bitmap = GenerateShape(SpriteShape::Lock);
    ASSERT_EQ(info->width, bitmap.width);
    ASSERT_EQ(info->height, bitmap.height);
    size_t row = static_cast<size_t>(bitmap.width) * 4;
    bool flipped = true, same = true;
    for (int y = 0; y < bitmap.height; ++y) {
        flipped = flipped && std::equal(bitmap.rgba.begin() + row * y, bitmap.rgba.begin() + row * (y + 1),
                                        info->pixels.begin() + row * (bitmap.height - 1 - y));
        same = same && std::equal(bitmap.rgba.begin() + row * y, bitmap.rgba.begin() + row * (y + 1),
                                  info->pixels.begin() + row * y);
    }
    EXPECT_TRUE(flipped);
    EXPECT_FALSE(same);

    // Another provider gets its own copy; going back drops it and the old registry textures.
    CountingProvider other;
    UiSystem::Instance().SetTextureProvider(&other);
    EXPECT_FALSE(Textures::Exists(TextureId{texture}));
    UiSystem::Instance().BuildDrawList();
    EXPECT_EQ(other.created, 1);
    UiSystem::Instance().SetTextureProvider(nullptr);
    EXPECT_EQ(other.destroyed, 1);
}

TEST_F(UiFixture, AnotherProviderDrawsTextFromItsOwnCopyOfTheGlyphAtlas) {
    CountingProvider other;
    UiSystem::Instance().SetTextureProvider(&other);
    Canvas& canvas = MakeCanvas("Canvas");
    Text& text = MakeElement("Text", canvas.GetTransform(), {0, 0}, {600, 200}).AddComponent<Text>();
    text.SetText("Hi");
    // The copy holds the atlas's pixels, glyphs placed later in the build included, and again
    // after new glyphs come in.
    const auto expectCopy = [&] {
        UiSystem::Instance().BuildDrawList();
        const std::vector<DrawCommand2D>& commands = UiSystem::Instance().GetDrawList().Commands();
        ASSERT_FALSE(commands.empty());
        const uint32_t drawn = commands.back().texture;
        const TextureInfo* atlas = Textures::Get(UiSystem::Instance().Atlas().Texture());
        const TextureInfo* copy = Textures::Get(TextureId{drawn});
        ASSERT_NE(drawn, UiSystem::Instance().Atlas().Texture().value);
        ASSERT_TRUE(atlas && copy);
        EXPECT_EQ(copy->pixels, atlas->pixels);
        EXPECT_NE(std::count(copy->pixels.begin(), copy->pixels.end(), 0), static_cast<long>(copy->pixels.size()));
    };
    expectCopy();
    EXPECT_EQ(other.created, 1);
    text.SetText("Hello, world");
    expectCopy();
    UiSystem::Instance().SetTextureProvider(nullptr);
    EXPECT_EQ(other.destroyed, 1);
}

TEST(ProceduralSprites, ShapesAreOpaqueInsideAndClearAtTheCorners) {
    auto alphaAt = [](const ShapeBitmap& b, float fx, float fy) {
        int x = static_cast<int>(fx * (b.width - 1)), y = static_cast<int>(fy * (b.height - 1));
        return b.rgba[(static_cast<size_t>(y) * b.width + x) * 4 + 3];
    };
    struct Case {
        SpriteShape shape;
        float insideX, insideY;
    };
    for (Case c : {Case{SpriteShape::Circle, 0.5f, 0.5f}, Case{SpriteShape::Coin, 0.5f, 0.5f},
                   Case{SpriteShape::Cross, 0.5f, 0.5f}, Case{SpriteShape::Star, 0.5f, 0.5f},
                   Case{SpriteShape::Check, 0.4f, 0.25f}, Case{SpriteShape::Arrow, 0.3f, 0.5f},
                   Case{SpriteShape::Lock, 0.25f, 0.2f}, Case{SpriteShape::Wifi, 0.5f, 0.12f}}) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        ShapeBitmap b = GenerateShape(c.shape);
        ASSERT_EQ(b.rgba.size(), static_cast<size_t>(b.width * b.height * 4));
        EXPECT_EQ(alphaAt(b, c.insideX, c.insideY), 255);
        EXPECT_EQ(alphaAt(b, 0, 0), 0);
        EXPECT_EQ(alphaAt(b, 1, 1), 0);
    }
    ShapeBitmap rounded = GenerateShape(SpriteShape::RoundedRect);
    EXPECT_EQ(rounded.border, Vector4(24));
    EXPECT_EQ(alphaAt(rounded, 0.5f, 0.5f), 255);
    EXPECT_EQ(alphaAt(rounded, 0, 0), 0);
    EXPECT_EQ(alphaAt(rounded, 0, 0.5f), 255);
}

// Commands of one state that lie apart are joined when nothing drawn between them overlaps the
// later one; a command over something of another state stays after it. Every triangle is kept.
TEST(DrawListMergeTest, JoinsCommandsOfOneStateAroundWhatTheyDoNotOverlap) {
    DrawList2D list;
    auto rect = [&](uint32_t texture, const Vector4& r) {
        list.SetTexture(texture);
        list.AddRect(r, kWhite);
    };
    rect(0, {0, 0, 10, 10});   // A
    rect(7, {20, 0, 10, 10});  // B, beside A
    rect(0, {40, 0, 10, 10});  // C, beside B: drawn with A
    rect(7, {40, 0, 10, 10});  // D, over C: with B, which comes after A and C
    rect(0, {45, 0, 10, 10});  // E, over D: after it
    ASSERT_EQ(list.Commands().size(), 5u);
    list.MergeCommands();
    std::vector<uint32_t> textures, counts;
    for (const DrawCommand2D& c : list.Commands()) {
        textures.push_back(c.texture);
        counts.push_back(c.indexCount);
    }
    EXPECT_EQ(textures, (std::vector<uint32_t>{0, 7, 0}));
    EXPECT_EQ(counts, (std::vector<uint32_t>{12, 12, 6}));
    // Quads by their first vertex (four vertices each): A C, B D, E.
    std::vector<uint32_t> quads;
    for (size_t i = 0; i < list.Indices().size(); i += 6) quads.push_back(list.Indices()[i] / 4);
    EXPECT_EQ(quads, (std::vector<uint32_t>{0, 2, 1, 3, 4}));
}
