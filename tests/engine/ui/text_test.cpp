#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/texture.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;

class TextTest : public UiFixture {
protected:
    // The canvas is created on the first call and reused by later ones, so several texts in a test
    // share it. The element is centred on the canvas, with size in canvas units.
    Text& MakeText(const std::string& content, Vector2 size = {600, 200}, float fontSize = 40) {
        if (!canvas) canvas = &MakeCanvas("Canvas");
        Text& text = MakeElement("Text", canvas->GetTransform(), {0, 0}, size).AddComponent<Text>();
        text.SetFontSize(fontSize);
        text.SetText(content);
        return text;
    }
    // Centre of a visible character in screen pixels.
    Vector2 CharCentre(Text& text, int index) {
        // The rectangle is x, y, width, height in local space; its middle goes through the
        // element's transform, so canvas scale is included. Call UpdateLayout first after a screen
        // change, or the point belongs to the old layout.
        Vector4 r = text.GetCharacterRect(index);
        Vector3 p = text.GetTransform().TransformPoint({r.x + r.z / 2, r.y + r.w / 2, 0});
        return {p.x, p.y};
    }
    // Null until MakeText first runs; each test gets a fresh fixture, so it never carries over.
    Canvas* canvas = nullptr;
};

TEST_F(TextTest, RichTextTagsStyleRunsAndUnknownTagsStayVisible) {
    Text& text = MakeText("<b>Hi</b> <color=#FF0000>red</color> <i>x</i>");
    EXPECT_EQ(text.GetVisibleText(), U"Hi red <i>x</i>");
    const DrawList2D& list = UiSystem::Instance().BuildDrawList();
    // Bold and regular glyphs come out in a single command, so both faces must share one texture.
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_TRUE(list.Commands()[0].alphaTexture);
    // Non-blank characters: H i r e d < i > x < / i > = 13 glyph quads.
    ASSERT_EQ(list.Vertices().size(), 13u * 4);
    EXPECT_EQ(list.Vertices()[0].color, Color::White());
    // Blanks get no quad, so quad 2 is the 'r' of "red", although its character index is 3. Quad 5
    // is the first '<', where the colour must be back to white.
    EXPECT_EQ(list.Vertices()[2 * 4].color, Color(1, 0, 0, 1));
    EXPECT_EQ(list.Vertices()[5 * 4].color, Color::White());
    // Bold runs come from the bold face.
    Font* bold = UiSystem::Instance().GetFont("DejaVuSans-Bold");
    ASSERT_NE(bold, nullptr);
    EXPECT_GT(text.GetCharacterRect(0).z, 0);
    // A character's rectangle is as wide as its advance, not its ink, which lets the width reveal
    // the face used.
    EXPECT_NEAR(text.GetCharacterRect(0).z, bold->Advance('H', 40), 1e-3f);
}

TEST_F(TextTest, RichTextOffShowsTagsAsWritten) {
    Text& text = MakeText("<b>x</b>");
    // Switched off after the text was set, so the visible text has to be worked out again from the
    // source string.
    text.SetRichText(false);
    EXPECT_EQ(text.GetVisibleText(), U"<b>x</b>");
}

TEST_F(TextTest, LinkUnderAScreenPoint) {
    Text& text =
        MakeText("Read the <link=\"terms\">terms</link> and <link=privacy>privacy policy</link>.", {1000, 200});
    ASSERT_EQ(text.GetLinkCount(), 2);
    std::u32string_view visible = text.GetVisibleText();
    int terms = static_cast<int>(visible.find(U"terms")), privacy = static_cast<int>(visible.find(U"policy"));
    UiSystem::Instance().UpdateLayout();
    EXPECT_EQ(text.FindLinkAt(CharCentre(text, terms + 2)), "terms");
    EXPECT_EQ(text.FindLinkAt(CharCentre(text, privacy)), "privacy");
    EXPECT_EQ(text.FindLinkAt(CharCentre(text, 0)), "");
    EXPECT_EQ(text.FindLinkIndexAt({5, 5}), -1);

    // The same hit on a smaller screen, where the canvas scales the text down.
    UiSystem::Instance().SetScreen(540, 960);
    UiSystem::Instance().UpdateLayout();
    Vector2 p = CharCentre(text, terms + 1);
    EXPECT_LT(p.x, 540);
    EXPECT_EQ(text.FindLinkAt(p), "terms");
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRectangle) {
    Text& text = MakeText("Level", {600, 200});
    Vector4 rect = text.GetRectTransform()->GetRect();
    int last = 4;
    struct Case {
        TextAlignment alignment;
        int column, row;
    };
    for (Case c : {Case{TextAlignment::UpperLeft, 0, 0}, Case{TextAlignment::MiddleCenter, 1, 1},
                   Case{TextAlignment::LowerRight, 2, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        text.SetAlignment(c.alignment);
        float left = text.GetCharacterRect(0).x;
        Vector4 lastRect = text.GetCharacterRect(last);
        float right = lastRect.x + lastRect.z;
        float top = lastRect.y + lastRect.w, bottom = lastRect.y;
        if (c.column == 0) {
            EXPECT_NEAR(left, rect.x, 0.01f);
        }
        if (c.column == 1) {
            EXPECT_NEAR((left + right) / 2, rect.x + rect.z / 2, 0.01f);
        }
        if (c.column == 2) {
            EXPECT_NEAR(right, rect.x + rect.z, 0.01f);
        }
        if (c.row == 0) {
            EXPECT_NEAR(top, rect.y + rect.w, 0.01f);
        }
        if (c.row == 1) {
            EXPECT_NEAR((top + bottom) / 2, rect.y + rect.w / 2, 0.01f);
        }
        if (c.row == 2) {
            EXPECT_NEAR(bottom, rect.y, 0.01f);
        }
    }
}

TEST_F(TextTest, WrappingOverflowAndTruncation) {
    Text& text = MakeText("one two three four five six seven eight", {300, 1000});
    int wrapped = text.GetLineCount();
    EXPECT_GT(wrapped, 2);
    for (int i = 0; i < static_cast<int>(text.GetVisibleText().size()); ++i) {
        Vector4 r = text.GetCharacterRect(i);
        if (text.GetVisibleText()[i] != U' ') {
            EXPECT_LE(r.x + r.z, 150 + 0.01f) << i;
        }
    }
    text.SetHorizontalOverflow(HorizontalOverflow::Overflow);
    EXPECT_EQ(text.GetLineCount(), 1);
    text.SetHorizontalOverflow(HorizontalOverflow::Wrap);

    // Room for two lines only: the rest is cut off.
    float lineHeight = UiSystem::Instance().GetFont("DejaVuSans")->LineHeight(40);
    text.GetRectTransform()->SetSizeDelta({300, lineHeight * 2.5f});
    EXPECT_EQ(text.GetLineCount(), 2);
    text.SetVerticalOverflow(VerticalOverflow::Overflow);
    EXPECT_EQ(text.GetLineCount(), wrapped);

    // Explicit new lines; a word longer than the line breaks inside.
    Text& other = MakeText("a\nb\n", {300, 1000});
    EXPECT_EQ(other.GetLineCount(), 3);
    other.SetText("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    EXPECT_GT(other.GetLineCount(), 1);
}

TEST_F(TextTest, AutoSizeTakesTheLargestSizeThatFits) {
    Text& text = MakeText("+1,234", {300, 100});
    // Without this the text could wrap, and a size too wide for one line might still seem to fit.
    text.SetHorizontalOverflow(HorizontalOverflow::Overflow);
    text.SetAutoSize(true, 10, 200);
    float size = text.GetAppliedFontSize();
    // Strictly between the limits, so the size came from fitting and not from clamping.
    EXPECT_GT(size, 10);
    EXPECT_LT(size, 200);
    EXPECT_LE(text.GetPreferredWidth(), 300.01f);
    // Equal limits pin the size one above the chosen one. If that still fitted both ways, the
    // search had stopped too early.
    text.SetAutoSize(true, size + 1, size + 1);
    EXPECT_TRUE(text.GetPreferredWidth() > 300 || text.GetPreferredHeight() > 100);
}

TEST_F(TextTest, GlyphAtlasIsAnAlphaTextureOfTheRegistry) {
    Text& text = MakeText("Coins");
    const DrawList2D& list = UiSystem::Instance().BuildDrawList();
    uint32_t atlas = list.Commands()[0].texture;
    const TextureInfo* info = Textures::Get(TextureId{atlas});
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->format, TextureFormat::Alpha8);
    // The atlas draws its glyphs into that texture: its pixels are held once.
    EXPECT_EQ(TextureId{atlas}, UiSystem::Instance().Atlas().Texture());
    uint32_t version = info->version;
    int lit = 0;
    for (uint8_t a : info->pixels) lit += a > 128;
    EXPECT_GT(lit, 100);
    UiSystem::Instance().BuildDrawList();  // nothing new: no upload
    EXPECT_EQ(info->version, version);

    // A glyph's uv rectangle names its pixels in the registry's image (rows from the top,
    // v = 0 at the bottom): the 'C' has ink inside its rectangle.
    const UiVertex* quad = &list.Vertices()[0];
    Vector2 uvMin = glm::min(quad[0].uv, quad[2].uv), uvMax = glm::max(quad[0].uv, quad[2].uv);
    int ink = 0;
    for (int y = static_cast<int>(uvMin.y * info->height); y < static_cast<int>(uvMax.y * info->height); ++y)
        for (int x = static_cast<int>(uvMin.x * info->width); x < static_cast<int>(uvMax.x * info->width); ++x)
            ink += info->pixels[static_cast<size_t>(info->height - 1 - y) * info->width + x] > 128;
    EXPECT_GT(ink, 20);

    // A new glyph is one change of the rows it went into, which a backend uploads alone.
    text.SetText("Coins W");
    UiSystem::Instance().BuildDrawList();
    EXPECT_EQ(info->version, version + 1);
    int from = 0, to = 0;
    ASSERT_TRUE(Textures::RowsChangedSince(*info, version, from, to));
    EXPECT_GT(to, from);
    EXPECT_LT(to - from, 80);
}

// The atlas's table holds kMaxGlyphs glyphs; one more starts the atlas over, as a full bitmap
// does, and every glyph asked for is there (at the same address while the atlas holds it).
TEST(GlyphAtlasTest, AFullTableStartsOver) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    GlyphAtlas atlas;
    const GlyphAtlas::Glyph* first = atlas.Get(*font, 'A', 6);
    ASSERT_NE(first, nullptr);
    size_t asked = 1;
    // Small sizes, so that the bitmap has room long after the table is full.
    for (int size = 4; size <= 12 && asked < GlyphAtlas::kMaxGlyphs; ++size)
        for (uint32_t cp = 33; cp < 383 && asked < GlyphAtlas::kMaxGlyphs; ++cp) {
            if (size == 6 && cp == 'A') continue;
            ASSERT_NE(atlas.Get(*font, cp, size), nullptr);
            ++asked;
        }
    ASSERT_EQ(atlas.GlyphCount(), GlyphAtlas::kMaxGlyphs);
    EXPECT_FALSE(atlas.Overflowed());
    EXPECT_EQ(atlas.Get(*font, 'A', 6), first);  // found again, not added
    const GlyphAtlas::Glyph* more = atlas.Get(*font, 'B', 40);
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->empty);
    EXPECT_TRUE(atlas.Overflowed());
    EXPECT_EQ(atlas.GlyphCount(), 1u);
    EXPECT_EQ(atlas.Get(*font, 'B', 40), more);
}

TEST_F(TextTest, TheUiAndLabelsShareTheShippedFont) {
    // Compares pointers, so both sides must hand out the very same Font object, not an equal copy.
    EXPECT_EQ(UiSystem::Instance().GetFont("DejaVuSans"), Font::Default().get());
    EXPECT_EQ(UiSystem::Instance().GetFont("DejaVuSans-Bold"), Font::DefaultBold().get());
}

TEST_F(TextTest, MissingFontIsLoggedAndDrawsNothing) {
    // Starts before the bad name is set, so the error is captured whenever the lookup happens.
    LogCapture log;
    Text& text = MakeText("Hello");
    text.SetFontName("NoSuchFont");
    EXPECT_TRUE(UiSystem::Instance().BuildDrawList().Vertices().empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "NoSuchFont"));
    // The centre of the text: a hit test must also cope with having no font.
    EXPECT_EQ(text.FindLinkAt({540, 960}), "");
}
