// Drawn pictures: what a headless game keeps of them is what a drawn one would show the UI.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "src/game/screens/elements/procedural_picture.h"
#include "tests/support/test_app.h"

namespace crayon {
namespace {

// Compares the pictures DrawPicture paints with the sprites a headless application hands out for
// the same data. Both tests use this list: the first shows that none of its pictures is fully
// opaque, which the second relies on when it compares opacity. The gradient joins only in the
// second test, since the first demands clear pixels of everything listed here.
std::vector<PictureData> EveryPaintedKind() {
    std::vector<PictureData> out;
    // Triangle is the upper bound, so an emblem placed after it in the enumeration is not covered
    // until this bound moves.
    for (int emblem = 0; emblem <= static_cast<int>(PictureEmblem::Triangle); ++emblem) {
        PictureData flag;
        flag.Colors = {engine::Color(1, 0, 0, 1), engine::Color(1, 1, 1, 1)};
        flag.Emblem = emblem;
        out.push_back(flag);
    }
    for (PictureKind kind : {PictureKind::HappyFace, PictureKind::SadFace, PictureKind::Cup, PictureKind::Rays,
                             PictureKind::Frame, PictureKind::Coin}) {
        PictureData p;
        p.Kind = static_cast<int>(kind);
        p.Colors = {engine::Color(0.9f, 0.7f, 0.2f, 1)};
        p.Width = p.Height = 64;
        out.push_back(p);
    }
    return out;
}

bool AllOpaque(const PictureBitmap& b) {
    // Alpha is the fourth byte of each pixel, hence the start at 3.
    for (size_t i = 3; i < b.rgba.size(); i += 4)
        if (b.rgba[i] != 255) return false;
    // An empty bitmap does not count as opaque.
    return !b.rgba.empty();
}

TEST(ProceduralPictureTest, EveryPaintedShapeHasClearPixelsAtItsEdge) {
    // Which is why a headless game, which paints none of them, can call them all see-through.
    for (const PictureData& p : EveryPaintedKind()) EXPECT_FALSE(AllOpaque(DrawPicture(p))) << p.Key();
}

class HeadlessPictureTest : public ::testing::Test {
protected:
    void TearDown() override {
        app.reset();
        engine::ResetProcessState();
    }
    std::unique_ptr<engine::Application> app;
};

TEST_F(HeadlessPictureTest, AHeadlessTextureHasTheDrawnSizeBorderAndOpacity) {
    engine::ResetProcessState();
    app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
    std::vector<PictureData> pictures = EveryPaintedKind();
    PictureData gradient;
    gradient.Kind = static_cast<int>(PictureKind::Gradient);
    gradient.Colors = {engine::Color(0.2f, 0.4f, 0.9f, 1), engine::Color(0.9f, 0.9f, 1, 1)};
    pictures.push_back(gradient);
    for (const PictureData& p : pictures) {
        const PictureBitmap drawn = DrawPicture(p);
        const engine::Sprite sprite = PictureTextures::Acquire(p);
        EXPECT_EQ(sprite.size, engine::Vector2(drawn.width, drawn.height)) << p.Key();
        EXPECT_EQ(sprite.border, drawn.border) << p.Key();
        EXPECT_EQ(sprite.opaque, AllOpaque(drawn)) << p.Key();
        // Acquire and Release are paired; the live count of 0 at the end shows that nothing is
        // still held.
        PictureTextures::Release(sprite);
    }
    EXPECT_EQ(PictureTextures::LiveCount(), 0);
}

}  // namespace
}  // namespace crayon
