/*
 * Checks how UI rectangles are derived from anchors, pivot, anchored position and size delta, and
 * how a canvas scale factor turns canvas units into screen pixels. The tests build elements under
 * a fixture canvas, change a layout input, and compare the resulting rectangle or size with
 * hand-computed values. Coordinates run from the bottom-left corner with y upwards. Screen
 * rectangles and world corners include the canvas scale, while sizes and anchored positions stay
 * in canvas units, so the two kinds of expectation differ whenever the scale is not 1.
 */
#include <cmath>

#include "engine/core/transform.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;

namespace {

// One element's layout inputs with the rectangle they should give, as left, bottom, width, height.
// The expectation is a function because anchors away from the bottom edge depend on the canvas
// height; a plain function pointer is enough as long as the lambdas capture nothing.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Expected rectangle in canvas units on the 1080-wide reference canvas whose height is H.
    Vector4 (*expected)(float H);
};

// Size is the anchor span plus sizeDelta, and anchoredPosition offsets the pivot from its anchor
// point. For "stretched with insets" the width is 1080 - 40 = 1040 and the pivot sits at 540 - 10
// = 530, so the left edge is 530 - 520 = 10. The height is H - 60, which puts the bottom edge at
// H/2 - 10 - (H - 60)/2 = 20.
const LayoutCase kCases[] = {
    {"top right corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {-20, -30},
     {200, 100},
     [](float H) { return Vector4(860, H - 130, 200, 100); }},
    {"centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {300, 300},
     [](float H) { return Vector4(390, H / 2 - 150, 300, 300); }},
    {"stretched with insets",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-10, -10},
     {-40, -60},
     [](float H) { return Vector4(10, 20, 1040, H - 60); }},
    {"bottom strip, pivot bottom",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 50},
     {0, 120},
     [](float) { return Vector4(0, 50, 1080, 120); }},
    {"left edge, pivot left",
     {0, 0.5f},
     {0, 0.5f},
     {0, 0.5f},
     {40, 100},
     {200, 80},
     [](float H) { return Vector4(40, H / 2 + 100 - 40, 200, 80); }},
};

}  // namespace

TEST_F(UiFixture, AnchorsAndPivotsScaleWithTheScreen) {
    Canvas& canvas = MakeCanvas("Canvas");
    canvas.SetReferenceResolution({1080, 1920});
    canvas.SetMatchWidthOrHeight(0);  // match width

    struct Screen {
        int w, h;
    };
    for (Screen screen : {Screen{1080, 1920}, Screen{720, 1600}}) {
        UiSystem::Instance().SetScreen(screen.w, screen.h);
        float scale = screen.w / 1080.f;
        // Matching width fixes the canvas at 1080 units wide, so only its height varies: 720x1600
        // gives scale 2/3 and H = 2400.
        float H = screen.h / scale;
        for (const LayoutCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(screen.w) + "x" + std::to_string(screen.h));
            GameObject& go = MakeElement(c.name, canvas.GetTransform());
            auto& rect = *go.GetComponent<RectTransform>();
            rect.SetAnchors(c.anchorMin, c.anchorMax);
            rect.SetPivot(c.pivot);
            rect.SetSizeDelta(c.sizeDelta);
            rect.SetAnchoredPosition(c.anchoredPosition);
            UiSystem::Instance().UpdateLayout();
            Vector4 e = c.expected(H);
            // The screen rectangle is in pixels, so the expectation is scaled; GetSize below is
            // compared unscaled because it stays in canvas units.
            ExpectRectNear(rect.GetScreenRect(), e * scale, 0.02f);
            EXPECT_NEAR(rect.GetSize().x, e.z, 0.01f);
            // Ends the use of go and rect; each pass builds its own element.
            GetScene().DestroyImmediate(go);
        }
    }
}

TEST_F(UiFixture, ChangingTheScreenRelaysOutExistingElements) {
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& panel = MakeElement("Panel", canvas.GetTransform());
    // Zero insets make the panel fill the canvas, so a new screen size has to pass through the
    // panel to reach the badge.
    panel.GetComponent<RectTransform>()->Stretch({0, 0, 0, 0});
    GameObject& badge = MakeElement("Badge", panel.GetTransform(), {-50, -50}, {100, 100}, {1, 1});
    auto& rect = *badge.GetComponent<RectTransform>();

    UiSystem::Instance().UpdateLayout();
    // The badge's centre lies 50 units in from the top-right corner and half its size is 50, so
    // its edges touch the corner: 1080 - 50 - 50 = 980 on the left.
    ExpectRectNear(rect.GetScreenRect(), {1080 - 100, 1920 - 100, 100, 100});
    UiSystem::Instance().SetScreen(540, 1200);  // scale 0.5, canvas 1080 x 2400
    UiSystem::Instance().UpdateLayout();
    ExpectRectNear(rect.GetScreenRect(), {540 - 50, 1200 - 50, 50, 50});
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2(-50, -50));
}

TEST_F(UiFixture, ScaleFactorBlendsWidthAndHeightLogarithmically) {
    Canvas& canvas = MakeCanvas("Canvas");
    canvas.SetReferenceResolution({1080, 1920});
    canvas.SetMatchWidthOrHeight(0.5f);
    // The width ratio is 2 and the height ratio 1. An even blend in log space gives their
    // geometric mean, about 1.414, where a linear blend would give 1.5.
    EXPECT_NEAR(canvas.ComputeScaleFactor(2160, 1920), std::sqrt(2.f), 1e-4f);
    canvas.SetMatchWidthOrHeight(1);
    // Full height matching ignores the width ratio of 2 and leaves 960 / 1920.
    EXPECT_NEAR(canvas.ComputeScaleFactor(2160, 960), 0.5f, 1e-5f);
    canvas.SetScaleMode(CanvasScaleMode::ConstantPixelSize);
    canvas.SetConstantScaleFactor(2);
    EXPECT_FLOAT_EQ(canvas.ComputeScaleFactor(2160, 960), 2.f);
}

// Expand keeps the whole 1080 x 1920 reference on every screen shape (the canvas grows along the
// longer side); Shrink covers the screen with it.
TEST_F(UiFixture, ExpandAndShrinkPickTheSmallerAndTheLargerRatio) {
    Canvas& canvas = MakeCanvas("Canvas");
    canvas.SetReferenceResolution({1080, 1920});
    struct Shape {
        const char* name;
        float w, h, expand, shrink;
    };
    const Shape shapes[] = {{"9:16", 540, 960, 0.5f, 0.5f},
                            {"9:20", 540, 1200, 0.5f, 0.625f},
                            {"3:4", 720, 960, 0.5f, 2.f / 3.f},
                            {"16:9", 960, 540, 0.28125f, 960.f / 1080.f}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        canvas.SetScreenMatchMode(CanvasScreenMatchMode::Expand);
        const float expand = canvas.ComputeScaleFactor(s.w, s.h);
        EXPECT_NEAR(expand, s.expand, 1e-5f);
        // Both reference sides must fit the screen. At 16:9 the height is the tight one: 1920 *
        // 0.28125 = 540, while the width needs just 303.75 of 960.
        EXPECT_LE(1080 * expand, s.w + 1e-3f);
        EXPECT_LE(1920 * expand, s.h + 1e-3f);
        canvas.SetScreenMatchMode(CanvasScreenMatchMode::Shrink);
        EXPECT_NEAR(canvas.ComputeScaleFactor(s.w, s.h), s.shrink, 1e-5f);
    }
}

TEST_F(UiFixture, WorldCornersFollowScaleAndRotation) {
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& go = MakeElement("Box", canvas.GetTransform(), {0, 0}, {200, 100});
    auto& rect = *go.GetComponent<RectTransform>();
    UiSystem::Instance().UpdateLayout();

    Vector3 corners[4];
    rect.GetWorldCorners(corners);
    // A 200x100 box centred on the 1080x1920 screen spans 540 ± 100 by 960 ± 50.
    EXPECT_NEAR(corners[0].x, 440, 0.01f);  // bottom-left
    EXPECT_NEAR(corners[0].y, 910, 0.01f);
    EXPECT_NEAR(corners[2].x, 640, 0.01f);  // top-right
    EXPECT_NEAR(corners[2].y, 1010, 0.01f);

    go.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRectNear(rect.GetScreenRect(), {490, 935, 100, 50});
    go.GetTransform().SetLocalScale({1, 1, 1});
    go.GetTransform().SetLocalEulerAngles({0, 0, 90});
    // A quarter turn about the centre swaps the extents, giving 490 to 590 across and 860 to 1060
    // up.
    ExpectRectNear(rect.GetScreenRect(), {490, 860, 100, 200}, 0.05f);
    // These two points tell the rotated box from the unrotated one: the first lies only in the
    // rotated box, the second only in the unrotated one.
    EXPECT_TRUE(rect.ContainsScreenPoint({540, 1050}));
    EXPECT_FALSE(rect.ContainsScreenPoint({620, 960}));
}

TEST_F(UiFixture, DirectTransformMovesBecomeAnchoredMoves) {
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& go = MakeElement("Box", canvas.GetTransform(), {10, 20});
    auto& rect = *go.GetComponent<RectTransform>();
    UiSystem::Instance().UpdateLayout();
    Vector3 p = go.GetTransform().GetPosition();
    go.GetTransform().SetPosition(p + Vector3(5, -7, 0));
    // The world move is added to the anchored position at once, before any layout pass: (10 + 5,
    // 20 - 7). World and canvas units agree here because the scale is 1.
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2(15, 13));
    UiSystem::Instance().UpdateLayout();  // the layout keeps the move
    EXPECT_NEAR(go.GetTransform().GetPosition().x, p.x + 5, 1e-3f);
}

// A rectangle's size follows its parent's rectangle through every change of who that parent is
// or whether it has a rectangle at all (the parent's rectangle is looked up once and kept).
TEST_F(UiFixture, StretchedSizeFollowsReparentingAndTheParentsRectangle) {
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& wide = MakeElement("Wide", canvas.GetTransform(), {0, 0}, {800, 200});
    GameObject& narrow = MakeElement("Narrow", canvas.GetTransform(), {0, 0}, {300, 100});
    GameObject& child = MakeElement("Child", wide.GetTransform());
    RectTransform& rect = *child.GetComponent<RectTransform>();
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({-20, -20});
    // Size is read without a layout pass throughout this test, so each change must show up at
    // once: 800 - 20 by 200 - 20.
    EXPECT_EQ(rect.GetSize(), Vector2(780, 180));

    child.GetTransform().SetParent(&narrow.GetTransform());
    EXPECT_EQ(rect.GetSize(), Vector2(280, 80));
    narrow.GetComponent<RectTransform>()->SetSizeDelta({400, 150});
    EXPECT_EQ(rect.GetSize(), Vector2(380, 130));

    // Under a plain object the parent's size is zero; once it has a rectangle that counts.
    GameObject& plain = app->GetScene().CreateGameObject("Plain", &canvas.GetTransform());
    child.GetTransform().SetParent(&plain.GetTransform());
    // With a zero parent size just the size delta remains, and the negative result is not clamped.
    EXPECT_EQ(rect.GetSize(), Vector2(-20, -20));
    plain.AddComponent<RectTransform>().SetSizeDelta({100, 60});
    EXPECT_EQ(rect.GetSize(), Vector2(80, 40));
    // A rectangle marked for destruction no longer counts, before and after it is freed.
    Destroy(*plain.GetComponent<RectTransform>());
    EXPECT_EQ(rect.GetSize(), Vector2(-20, -20));
    // Runs a frame so that the deferred destruction takes place; the size must be the same on both
    // sides of it.
    app->Step();
    EXPECT_EQ(rect.GetSize(), Vector2(-20, -20));
}
