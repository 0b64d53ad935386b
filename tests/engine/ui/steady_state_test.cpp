#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/allocation_counter.h"

// A steady UI frame (draw list, raycast, link lookup, a changing fill) allocates nothing and
// leaves the object trees as they are.
using namespace engine;

TEST_F(UiFixture, SteadyFramesAllocateNothing) {
    Canvas& canvas = MakeCanvas("Canvas");
    GameObject& window = MakeElement("Window", canvas.GetTransform(), {0, 0}, {600, 600});
    window.AddComponent<RectMask>();
    window.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Image& coin = MakeImage("Coin", window.GetTransform(), Color(1, 0.8f, 0));
    coin.SetSprite(Sprite::FromShape(SpriteShape::Coin));
    Image& bar = MakeImage("Bar", window.GetTransform(), Color::White(), {0, -200}, {400, 40});
    bar.SetType(ImageType::Filled);
    bar.SetFillMethod(FillMethod::Radial360);
    bar.SetFillAmount(0.4f);
    Text& text = MakeElement("Text", window.GetTransform(), {0, 200}, {500, 100}).AddComponent<Text>();
    text.SetText("<b>LEVEL</b> 12 <link=\"a\">link</link>");
    Canvas& overlay = MakeCanvas("Overlay", 3);
    MakeImage("Dim", overlay.GetTransform(), Color(0, 0, 0, 0.5f));

    UiSystem& ui = UiSystem::Instance();
    for (int i = 0; i < 3; ++i) {
        ui.BuildDrawList();
        ui.Raycast({540, 960});
        app->Step();
    }
    // Nor does it change the shape of the trees, so raycasts keep the targets they gathered.
    const uint64_t treeVersion = GameObject::TreeVersion();
    testing_support::AllocationWatch allocations;
    for (int i = 0; i < 10; ++i) {
        ui.BuildDrawList();
        ui.Raycast({540, 960});
        text.FindLinkAt({540, 1160});
        bar.SetFillAmount(0.4f + i * 0.01f);
        app->Step();
    }
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(GameObject::TreeVersion(), treeVersion);
}
