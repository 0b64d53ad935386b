#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

class Font;

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

// Text in a rectangle, drawn with a TrueType font through the glyph atlas. Rich text (on by
// default) understands <b>…</b>, <color=#RRGGBB>…</color> (also #RRGGBBAA) and
// <link="id">…</link>; other tags are shown as written. With auto-size the font size is the
// largest whole size between the bounds at which the text fits its rectangle.
class Text : public Graphic {
public:
    std::string_view TypeName() const override { return "Text"; }
    void Fields(FieldVisitor& visitor) override;

    const std::string& GetText() const { return _text; }
    void SetText(std::string_view text);
    // Font by name under the font folder; "<name>-Bold" serves bold runs.
    const std::string& GetFontName() const { return _fontName; }
    void SetFontName(std::string_view name);
    float GetFontSize() const { return _fontSize; }
    void SetFontSize(float size);
    bool GetBold() const { return _bold; }
    void SetBold(bool bold);
    TextAlignment GetAlignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment);
    HorizontalOverflow GetHorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalOverflow value);
    VerticalOverflow GetVerticalOverflow() const { return _verticalOverflow; }
    void SetVerticalOverflow(VerticalOverflow value);
    float GetLineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float value);
    bool GetRichText() const { return _richText; }
    void SetRichText(bool value);
    void SetAutoSize(bool enabled, float minSize = 10, float maxSize = 72);
    bool GetAutoSize() const { return _autoSize; }

    // Results of the layout, in local units.
    float GetAppliedFontSize();  // the auto-sized size, or the font size
    int GetLineCount();
    float GetPreferredWidth();  // widest line without wrapping
    float GetPreferredHeight();
    // Visible characters after tags are taken out.
    std::u32string_view GetVisibleText();
    // The rectangle of one visible character (x, y, width, height) in local units; the line box.
    Vector4 GetCharacterRect(int index);
    int GetLinkCount();
    std::string_view GetLinkId(int index);

    // Index of the link under a screen point, or -1.
    int FindLinkIndexAt(const Vector2& screenPoint);
    // Id of the link under a screen point; empty when there is none.
    std::string_view FindLinkAt(const Vector2& screenPoint);

    void Populate(DrawList2D& list, const UiDrawContext& context) override;

private:
    struct Char {
        char32_t codepoint;
        bool bold;
        bool hasColor;
        int16_t link;
        Color color;
    };
    struct Placed {
        float x, baseline, advance;
        int line;
    };
    struct Line {
        int begin, end;
        float width, baseline;
    };

    void MarkDirty() { _dirty = true; }
    void Parse();
    bool ParseTag(std::string_view text, size_t& i);
    void EnsureLayout();
    // Breaks lines at `size`; returns the size the text needs (widest line, total height).
    Vector2 BreakLines(float size, float maxWidth);
    Font* FontFor(bool bold) const;

    std::string _text;
    std::string _fontName = "DejaVuSans";
    float _fontSize = 36;
    bool _bold = false;
    TextAlignment _alignment = TextAlignment::UpperLeft;
    HorizontalOverflow _horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow _verticalOverflow = VerticalOverflow::Truncate;
    float _lineSpacing = 1;
    bool _richText = true;
    bool _autoSize = false;
    float _autoMin = 10, _autoMax = 72;

    // Layout cache, rebuilt when the text, its settings or its rectangle size change.
    bool _dirty = true;
    bool _parsed = false;
    Vector2 _layoutSize{-1};
    std::vector<Char> _chars;
    std::u32string _visible;
    std::vector<std::string> _links;
    std::vector<Placed> _placed;
    std::vector<Line> _lines;
    int _visibleLines = 0;
    float _appliedSize = 36;
    int _lastPixelSize = -1;                        // the exact glyph size of the last draw (Populate)
    static constexpr int kExactWhileResizing = 16;  // pixels; smaller resizing text stays exact
    float _lineHeight = 0, _ascent = 0;
    int _parseBold = 0;
    std::vector<Color> _parseColors;
    int16_t _parseLink = -1;
    Font* _regular = nullptr;
    Font* _boldFont = nullptr;
};

}  // namespace engine
