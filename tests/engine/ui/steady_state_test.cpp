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

// Changes in the scene's other trees leave the gathered raycast targets alone; changes in a
// canvas's tree, or above one, make the next raycast gather again.
TEST_F(UiFixture, RaycastTargetsFollowOnlyTheCanvasTrees) {
    GameObject& holder = GetScene().CreateGameObject("Holder");
    Canvas& canvas = MakeCanvas("Canvas");
    canvas.GetTransform().SetParent(&holder.GetTransform());
    Image& panel = MakeImage("Panel", canvas.GetTransform(), Color::White(), {0, 0}, {2000, 3000});
    GameObject& level = GetScene().CreateGameObject("Level");
    GameObject& piece = GetScene().CreateGameObject("Piece", &level.GetTransform());
    Image& cover = MakeImage("Cover", level.GetTransform(), Color::White(), {0, 0}, {2000, 3000});
    UiSystem& ui = UiSystem::Instance();
    ASSERT_EQ(ui.Raycast({540, 960}), &panel);

    const uint64_t watched = GameObject::WatchedTreeVersion();
    const uint64_t tree = GameObject::TreeVersion();
    GameObject& extra = GetScene().CreateGameObject("Extra", &piece.GetTransform());
    piece.SetActive(false);
    piece.SetActive(true);
    extra.GetTransform().SetParent(&level.GetTransform());
    extra.GetTransform().SetSiblingIndex(0);
    GetScene().Destroy(extra);
    app->Step();
    EXPECT_NE(GameObject::TreeVersion(), tree);
    EXPECT_EQ(GameObject::WatchedTreeVersion(), watched);
    EXPECT_EQ(ui.Raycast({540, 960}), &panel);

    // Each change below reaches the canvas: the raycast sees it at once.
    holder.SetActive(false);
    EXPECT_EQ(ui.Raycast({540, 960}), nullptr);
    holder.SetActive(true);
    EXPECT_EQ(ui.Raycast({540, 960}), &panel);
    cover.GetTransform().SetParent(&panel.GetTransform(), false);
    EXPECT_EQ(ui.Raycast({540, 960}), &cover);
    cover.GetTransform().SetParent(&level.GetTransform(), false);
    EXPECT_EQ(ui.Raycast({540, 960}), &panel);
    panel.SetEnabled(false);
    EXPECT_EQ(ui.Raycast({540, 960}), nullptr);
    panel.SetEnabled(true);
    GetScene().Destroy(panel.GetGameObject());
    EXPECT_EQ(ui.Raycast({540, 960}), nullptr);
}
