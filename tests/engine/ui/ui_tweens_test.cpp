/*
 * Runs UI tweens in a live application and checks how values move with time, how single-axis moves
 * and snapping behave, and how tweens end by a kill or by the loss of their target. Tests start
 * tweens on components built in SetUp, advance time with StepFrames, then read the components
 * back. A frame lasts 0.02 s, so durations and frame counts must change together.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;

namespace {

class UiTweensTest : public UiFixture {
protected:
    // The base SetUp comes first because MakeCanvas needs its application. The image's position
    // and size are the start values that the table of cases and the snapping test count on.
    void SetUp() override {
        UiFixture::SetUp();
        canvas = &MakeCanvas("Canvas");
        image = &MakeImage("Image", canvas->GetTransform(), Color(1, 1, 1, 1), {10, 20}, {100, 50});
        text = &MakeElement("Text", canvas->GetTransform()).AddComponent<Text>();
        // The group sits on the image's own object, so destroying that object takes image, rect
        // and group together, while text stays.
        group = &image->GetGameObject().AddComponent<CanvasGroup>();
        rect = image->GetRectTransform();
        app->Step();  // the first frame has no delta time
    }
    Canvas* canvas = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    CanvasGroup* group = nullptr;
    RectTransform* rect = nullptr;
};

// Every family: a linear 0.2 s tween is halfway after 0.1 s, at its end after 0.2 s, and its
// target is the component it changes.
TEST_F(UiTweensTest, EachFamilyReachesItsEndValueHalfwayAndAtTheEnd) {
    struct Case {
        std::string name;
        // A callable, so that the tween is created inside the loop, after the components are
        // reset, and not while the table is built.
        std::function<Tween()> start;
        std::function<float()> read;  // one number that the tween moves
        float from, to;
        Object* target;
    };
    const Case cases[] = {
        {"image colour", [&] { return UiTweens::Color(*image, Color(0, 0.5f, 1, 1), 0.2f); },
         [&] { return image->GetColor().g; }, 1, 0.5f, image},
        {"text colour", [&] { return UiTweens::Color(*text, Color(0, 0, 0, 1), 0.2f); },
         [&] { return text->GetColor().r; }, 1, 0, text},
        {"image alpha", [&] { return UiTweens::Fade(*image, 0, 0.2f); }, [&] { return image->GetAlpha(); }, 1, 0,
         image},
        {"text alpha", [&] { return UiTweens::Fade(*text, 0.5f, 0.2f); }, [&] { return text->GetAlpha(); }, 1, 0.5f,
         text},
        {"group alpha", [&] { return UiTweens::Fade(*group, 0, 0.2f); }, [&] { return group->GetAlpha(); }, 1, 0,
         group},
        {"anchored position",
         [&] {
             // Both axes move but only y is read: 20 to -20, so 0 at the halfway check.
             return UiTweens::AnchorPos(*rect, {30, -20}, 0.2f);
         },
         [&] { return rect->GetAnchoredPosition().y; }, 20, -20, rect},
        {"anchored x", [&] { return UiTweens::AnchorPosX(*rect, 50, 0.2f); },
         [&] { return rect->GetAnchoredPosition().x; }, 10, 50, rect},
        {"anchored y", [&] { return UiTweens::AnchorPosY(*rect, 60, 0.2f); },
         [&] { return rect->GetAnchoredPosition().y; }, 20, 60, rect},
        {"size delta",
         [&] {
             return UiTweens::SizeDelta(*rect, {200, 150}, 0.2f);
         },
         [&] { return rect->GetSizeDelta().y; }, 50, 150, rect},
        {"fill amount", [&] { return UiTweens::FillAmount(*image, 0.25f, 0.2f); },
         [&] { return image->GetFillAmount(); }, 1, 0.25f, image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the starting state.
        image->SetColor(Color::White());
        text->SetColor(Color::White());
        group->SetAlpha(1);
        // Needed between rows: the anchored position case leaves (30, -20), and the anchored x
        // case expects to start from 10.
        rect->SetAnchoredPosition({10, 20});
        rect->SetSizeDelta({100, 50});
        image->SetFillAmount(1);

        // The midpoint check holds only for a linear ease: the image colour case goes from 1 to
        // 0.5 and must read 0.75 after five frames.
        Tween tween = c.start().SetEase(Ease::Linear);
        EXPECT_EQ(tween.Target(), c.target);
        EXPECT_NEAR(c.read(), c.from, 1e-5f);  // nothing moves before the first update
        app->StepFrames(5);
        EXPECT_NEAR(c.read(), (c.from + c.to) / 2, 1e-4f);
        app->StepFrames(6);  // one frame more: ten steps of 0.02 s add up to a hair under 0.2 s
        EXPECT_NEAR(c.read(), c.to, 1e-5f);
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(UiTweensTest, AnchoredAxisMovesLeaveTheOtherAxisAndSnapToWholeUnits) {
    UiTweens::AnchorPosX(*rect, 13, 0.2f, true).SetEase(Ease::Linear);
    app->StepFrames(1);
    EXPECT_EQ(rect->GetAnchoredPosition().x, 10);  // 10.3 rounds to 10
    EXPECT_EQ(rect->GetAnchoredPosition().y, 20);
    // Eleven frames in all, one past the nominal ten, so the tween has ended. Snapped values are
    // whole, which allows exact comparison.
    app->StepFrames(10);
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2(13, 20));
}

TEST_F(UiTweensTest, KillByTargetTellsTheGraphicFromItsGameObject) {
    UiTweens::Fade(*image, 0, 1);
    UiTweens::AnchorPos(*rect, {0, 0}, 1);
    // Both tweens act on components of this object, yet their targets are the components
    // themselves, so killing by the object matches none.
    EXPECT_EQ(Tweens::Kill(&image->GetGameObject()), 0);
    EXPECT_TRUE(Tweens::IsTweening(image));
    EXPECT_EQ(Tweens::Kill(image), 1);
    EXPECT_EQ(Tweens::Kill(rect), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The tweens last 1 s and only four frames (0.08 s) pass, so they cannot have finished by
// themselves: what ends them is the destruction. Afterwards only the Tween handles are used, not
// the component pointers.
TEST_F(UiTweensTest, ADestroyedTargetEndsItsTweensUntouched) {
    Tween fade = UiTweens::Fade(*image, 0, 1);
    Tween move = UiTweens::AnchorPos(*rect, {0, 0}, 1);
    Tween groupFade = UiTweens::Fade(*group, 0, 1);
    app->StepFrames(2);
    GetScene().Destroy(image->GetGameObject());
    app->StepFrames(2);  // would touch freed components if the tweens still ran
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(groupFade.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
