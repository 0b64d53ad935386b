/*
 * Turns a marked-up UTF-8 string into positioned, coloured glyph quads inside a UI rectangle. Work
 * runs in stages: parsing strips tags into one record per visible character, line breaking gives
 * those records positions along lines, and alignment moves the lines into the rectangle. Setters
 * only flag what is stale; EnsureLayout does the pending work when a getter, hit test or draw
 * needs it. Parsed characters and placements are parallel arrays, so one index serves both, and
 * lines are index ranges into them. Drawing then converts local positions to world corners and
 * emits a quad per glyph.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// The substr count is clamped to what is left, so an `s` shorter than the prefix simply compares
// unequal. `at` must not exceed s.size(), or substr throws.
bool StartsWith(std::string_view s, size_t at, std::string_view prefix) {
    return s.substr(at, prefix.size()) == prefix;
}

// Strips one pair of matching quotes, so "menu" and 'menu' both give menu. A lone quote or a
// mismatched pair comes back unchanged, and the result is a view into the argument's storage.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

void Text::Fields(FieldVisitor& visitor) {
    Graphic::Fields(visitor);
    visitor.Visit("text", _text);
    visitor.Visit("font", _fontName);
    visitor.Visit("fontSize", _fontSize);
    visitor.Visit("bold", _bold);
    int alignment = static_cast<int>(_alignment);
    visitor.Visit("alignment", alignment);
    // The enum travels through the visitor as an int, which may come back changed. Clamping keeps
    // the column and row arithmetic of the layout within its 3 by 3 grid: 12 becomes 8,
    // LowerRight.
    _alignment = static_cast<TextAlignment>(std::clamp(alignment, 0, 8));
    int horizontal = static_cast<int>(_horizontalOverflow), vertical = static_cast<int>(_verticalOverflow);
    visitor.Visit("horizontalOverflow", horizontal);
    visitor.Visit("verticalOverflow", vertical);
    // Any value other than 1 falls back to the enum's zero value, Wrap here and Truncate below.
    _horizontalOverflow = horizontal == 1 ? HorizontalOverflow::Overflow : HorizontalOverflow::Wrap;
    _verticalOverflow = vertical == 1 ? VerticalOverflow::Overflow : VerticalOverflow::Truncate;
    visitor.Visit("lineSpacing", _lineSpacing);
    visitor.Visit("richText", _richText);
    visitor.Visit("autoSize", _autoSize);
    visitor.Visit("autoSizeMin", _autoMin);
    visitor.Visit("autoSizeMax", _autoMax);
    // The visitor may have written the text, bold or rich text flags, which are baked into the
    // parsed characters, so both the parse and the layout are redone.
    _parsed = false;
    MarkDirty();
}

void Text::SetText(std::string_view text) {
    if (text == _text) return;
    _text.assign(text);
    _parsed = false;
    MarkDirty();
}
void Text::SetFontName(std::string_view name) {
    _fontName.assign(name);
    // Forgetting both fonts makes EnsureLayout look them up under the new name. The parsed
    // characters hold no font data and stay valid.
    _regular = _boldFont = nullptr;
    MarkDirty();
}
void Text::SetFontSize(float size) {
    if (size == _fontSize) return;
    _fontSize = size;
    MarkDirty();
}
void Text::SetBold(bool bold) {
    _bold = bold;
    // Parse folds this flag into every character's own bold flag, so a new layout alone would keep
    // the old weight.
    _parsed = false;
    MarkDirty();
}
void Text::SetAlignment(TextAlignment alignment) {
    _alignment = alignment;
    MarkDirty();
}
void Text::SetHorizontalOverflow(HorizontalOverflow value) {
    _horizontalOverflow = value;
    MarkDirty();
}
void Text::SetVerticalOverflow(VerticalOverflow value) {
    _verticalOverflow = value;
    MarkDirty();
}
void Text::SetLineSpacing(float value) {
    _lineSpacing = value;
    MarkDirty();
}
void Text::SetRichText(bool value) {
    _richText = value;
    _parsed = false;
    MarkDirty();
}
void Text::SetAutoSize(bool enabled, float minSize, float maxSize) {
    _autoSize = enabled;
    // Bounds given in the wrong order are swapped, since the size search needs the minimum first.
    _autoMin = std::min(minSize, maxSize);
    _autoMax = std::max(minSize, maxSize);
    MarkDirty();
}

// Bold characters fall back to the regular font when the bold one was not found. Null comes back
// only when there is no regular font either.
Font* Text::FontFor(bool bold) const { return bold && _boldFont ? _boldFont : _regular; }

// Reads a tag at text[i] ('<'); on success moves i past it and applies it.
bool Text::ParseTag(std::string_view text, size_t& i) {
    // On every failing path `i` is left alone, so Parse then reads the '<' as an ordinary
    // character and the unknown tag shows as written.
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) return false;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    auto& boldDepth = _parseBold;
    if (tag == "b") {
        ++boldDepth;
    } else if (tag == "/b") {
        // A closing tag without an opener is still swallowed; the check keeps the depth from going
        // negative, which would cancel a later <b>.
        if (boldDepth > 0) --boldDepth;
    } else if (StartsWith(tag, 0, "color=")) {
        Color color;
        // Copied to a std::string because the colour parser takes a C string and a view into the
        // text has no terminator of its own.
        std::string value(Unquote(tag.substr(6)));
        if (!Color::TryParseHtml(value.c_str(), color)) return false;
        // Colours are stacked, so </color> returns to the enclosing colour rather than to the
        // default.
        _parseColors.push_back(color);
    } else if (tag == "/color") {
        if (!_parseColors.empty()) _parseColors.pop_back();
    } else if (StartsWith(tag, 0, "link=")) {
        _links.emplace_back(Unquote(tag.substr(5)));
        // Characters carry the index of their link, not its id, so two links with the same id stay
        // distinct. Links do not nest: a new one replaces the current one, and </link> ends
        // linking altogether.
        _parseLink = static_cast<int16_t>(_links.size() - 1);
    } else if (tag == "/link") {
        _parseLink = -1;
    } else {
        return false;
    }
    i = close + 1;
    return true;
}

// Rebuilds the characters from the start, resetting the running tag state first so that tags left
// open by the previous text do not leak in. "<b>Hi</b>" yields two characters, both bold.
void Text::Parse() {
    _chars.clear();
    _visible.clear();
    _links.clear();
    _parseBold = 0;
    _parseColors.clear();
    _parseLink = -1;
    std::string_view s = _text;
    size_t i = 0;
    while (i < s.size()) {
        if (_richText && s[i] == '<' && ParseTag(s, i)) continue;
        char32_t cp = DecodeUtf8(s, i);
        // Dropping carriage returns makes "\r\n" count as a single line break.
        if (cp == '\r') continue;
        Char c{cp, _bold || _parseBold > 0, !_parseColors.empty(), _parseLink,
               _parseColors.empty() ? Color::White() : _parseColors.back()};
        _chars.push_back(c);
        // Pushed together with _chars, so an index into the visible text is also valid for
        // GetCharacterRect.
        _visible.push_back(cp);
    }
    _parsed = true;
}

// Needs _regular to be set and the text parsed. It overwrites _lines and _placed with unaligned
// positions, each line starting at x = 0, so callers must align them afterwards or mark the layout
// dirty.
Vector2 Text::BreakLines(float size, float maxWidth) {
    _placed.resize(_chars.size());
    _lines.clear();
    const int n = static_cast<int>(_chars.size());
    auto advance = [&](int k) {
        char32_t cp = _chars[k].codepoint;
        if (cp == '\n') return 0.f;
        Font* font = FontFor(_chars[k].bold);
        return font->Advance(cp, size);
    };
    bool wrap = _horizontalOverflow == HorizontalOverflow::Wrap;
    float widest = 0;
    int i = 0;
    // The body runs at least once, so empty text still produces one empty line and has a height.
    do {
        int begin = i, end = n, next = n, lastSpace = -1;
        float x = 0;
        while (i < n) {
            char32_t cp = _chars[i].codepoint;
            if (cp == '\n') {
                _placed[i] = {x, 0, 0, 0};
                end = i;
                next = i + 1;
                break;
            }
            float w = advance(i);
            // `i > begin` puts at least one character on each line, so a character wider than the
            // rectangle cannot stall the loop. Spaces may hang over the edge. With every advance
            // 10 and a width of 35, "aa bb" overflows at the first b (30 + 10): the line ends at
            // the space, index 2, and the next starts at index 3, where the b is measured again
            // from x = 0. Without a usable space the word is split at `i`.
            if (wrap && i > begin && x + w > maxWidth + 0.01f && cp != ' ') {
                if (lastSpace > begin) {
                    end = lastSpace;
                    next = lastSpace + 1;
                } else {
                    end = i;
                    next = i;
                }
                break;
            }
            if (cp == ' ') lastSpace = i;
            _placed[i] = {x, 0, w, 0};
            x += w;
            ++i;
        }
        if (i >= n && end == n) next = n;
        // The width of a line leaves out its trailing blanks.
        float width = 0;
        // A break drops just one space, so a run of blanks can leave others inside the range.
        // Recording the right edge at each non-space leaves them out, which keeps centred and
        // right-aligned lines from shifting.
        for (int k = begin; k < end; ++k)
            if (_chars[k].codepoint != ' ') width = _placed[k].x + _placed[k].advance;
        int line = static_cast<int>(_lines.size());
        // `next` may lie one past `end`, so the space or new line that ended the line is assigned
        // to it as well.
        for (int k = begin; k < std::max(end, next) && k < n; ++k) _placed[k].line = line;
        _lines.push_back({begin, end, width, 0});
        widest = std::max(widest, width);
        i = next;
        if (next == n && end < n && _chars[end].codepoint == '\n') {
            _lines.push_back({n, n, 0, 0});  // text ending in a new line has an empty last line
            break;
        }
    } while (i < n);
    float lineHeight = _regular->LineHeight(size) * _lineSpacing;
    return {widest, lineHeight * static_cast<float>(_lines.size())};
}

void Text::EnsureLayout() {
    RectTransform* rt = GetRectTransform();
    Vector4 rect = rt ? rt->GetRect() : Vector4(0);
    Vector2 size(rect.z, rect.w);
    if (!_dirty && size == _layoutSize) return;
    _dirty = false;
    _layoutSize = size;
    // Parsing comes before the font lookup, so the visible text and links are available even when
    // no font is found.
    if (!_parsed) Parse();
    if (!_regular) {
        UiSystem& ui = UiSystem::Instance();
        _regular = ui.GetFont(_fontName);
        _boldFont = _regular ? ui.GetFont(_fontName + "-Bold") : nullptr;
    }
    _lines.clear();
    _placed.clear();
    _visibleLines = 0;
    if (!_regular) return;

    float fontSize = _fontSize;
    if (_autoSize) {
        // Rounding inwards keeps the candidates whole and within the bounds: 10.5 to 20.7 searches
        // 11 to 20. The bisection relies on larger sizes needing more room. From 10 to 72 it tries
        // 41 first, then continues in 42 to 72 if that fits or 10 to 40 if not. When nothing fits,
        // the smallest candidate stays.
        int lo = static_cast<int>(std::ceil(_autoMin)), hi = static_cast<int>(std::floor(_autoMax));
        int best = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            Vector2 need = BreakLines(static_cast<float>(mid), size.x);
            if (need.x <= size.x + 0.01f && need.y <= size.y + 0.01f) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        fontSize = static_cast<float>(best);
    }
    _appliedSize = fontSize;
    // Must run again after the search, because the last size tried need not be the one chosen and
    // its lines are still in the arrays.
    BreakLines(fontSize, size.x);
    _lineHeight = _regular->LineHeight(fontSize) * _lineSpacing;
    _ascent = _regular->Ascent(fontSize);

    int lines = static_cast<int>(_lines.size());
    if (_verticalOverflow == VerticalOverflow::Truncate && _lineHeight > 0)
        lines = std::min(lines, static_cast<int>(std::floor(size.y / _lineHeight + 0.001f)));
    _visibleLines = lines;

    int column = static_cast<int>(_alignment) % 3, row = static_cast<int>(_alignment) / 3;
    float total = _lineHeight * static_cast<float>(lines);
    // y grows upwards, and the block height counts visible lines only. For a rectangle from -50 to
    // 50 and two lines of 30, the top is 50 for upper, 30 for middle and 10 for lower alignment.
    float top = row == 0 ? rect.y + rect.w : row == 1 ? rect.y + rect.w * 0.5f + total * 0.5f : rect.y + total;
    for (int l = 0; l < static_cast<int>(_lines.size()); ++l) {
        Line& line = _lines[l];
        line.baseline = top - _ascent - _lineHeight * static_cast<float>(l);
        float offset = column == 0   ? rect.x
                       : column == 1 ? rect.x + (rect.z - line.width) * 0.5f
                                     : rect.x + rect.z - line.width;
        for (int k = line.begin; k < line.end; ++k) {
            _placed[k].x += offset;
            _placed[k].baseline = line.baseline;
        }
    }
}

float Text::GetAppliedFontSize() {
    EnsureLayout();
    return _appliedSize;
}
int Text::GetLineCount() {
    EnsureLayout();
    return _visibleLines;
}
// Breaks the lines once more with wrapping off, at the size already applied. That replaces the
// aligned placements, so the layout is marked dirty and the next query or draw rebuilds it.
float Text::GetPreferredWidth() {
    EnsureLayout();
    if (!_regular) return 0;
    HorizontalOverflow keep = _horizontalOverflow;
    _horizontalOverflow = HorizontalOverflow::Overflow;
    float width = BreakLines(_appliedSize, 0).x;
    _horizontalOverflow = keep;
    MarkDirty();
    return width;
}
float Text::GetPreferredHeight() {
    EnsureLayout();
    // Counts every line, including those truncation hides, unlike GetLineCount.
    return _lineHeight * static_cast<float>(_lines.size());
}
std::u32string_view Text::GetVisibleText() {
    EnsureLayout();
    return _visible;
}
int Text::GetLinkCount() {
    EnsureLayout();
    return static_cast<int>(_links.size());
}
// An index out of range gives an empty view, which FindLinkAt relies on when it passes on -1. The
// view points into _links, so it does not outlive the next parse.
std::string_view Text::GetLinkId(int index) {
    EnsureLayout();
    return index >= 0 && index < static_cast<int>(_links.size()) ? std::string_view(_links[index]) : std::string_view();
}

Vector4 Text::GetCharacterRect(int index) {
    EnsureLayout();
    if (index < 0 || index >= static_cast<int>(_placed.size())) return Vector4(0);
    const Placed& p = _placed[index];
    // The line's top is its baseline plus the ascent. With baseline 20, ascent 30 and line height
    // 40, the box runs from 10 to 50.
    float bottom = p.baseline + _ascent - _lineHeight;
    return {p.x, bottom, p.advance, _lineHeight};
}

int Text::FindLinkIndexAt(const Vector2& screenPoint) {
    EnsureLayout();
    if (_links.empty()) return -1;
    Vector3 scale = GetTransform().GetLossyScale();
    // A zero scale collapses the rectangle, so there is no inverse to map the point with.
    if (scale.x == 0 || scale.y == 0) return -1;
    Vector3 local =
        GetTransform().InverseTransformPoint({screenPoint.x, screenPoint.y, GetTransform().GetPosition().z});
    // Lines hidden by truncation cannot be hit. Box edges are inclusive, so on a shared edge the
    // earlier character wins.
    for (int l = 0; l < _visibleLines; ++l) {
        const Line& line = _lines[l];
        for (int k = line.begin; k < line.end; ++k) {
            if (_chars[k].link < 0) continue;
            Vector4 r = GetCharacterRect(k);
            if (local.x >= r.x && local.x <= r.x + r.z && local.y >= r.y && local.y <= r.y + r.w) return _chars[k].link;
        }
    }
    return -1;
}

std::string_view Text::FindLinkAt(const Vector2& screenPoint) { return GetLinkId(FindLinkIndexAt(screenPoint)); }

void Text::Populate(DrawList2D& list, const UiDrawContext& context) {
    EnsureLayout();
    if (!_regular || _visibleLines == 0) return;
    Transform& t = GetTransform();
    float scale = std::abs(t.GetLossyScale().y);
    const int exactSize = std::clamp(static_cast<int>(std::lround(_appliedSize * scale)), 0, 256);
    // Text under half a pixel tall rounds to 0 and is not drawn; this also protects the division
    // below.
    if (exactSize == 0) return;
    // Text whose size changes from frame to frame (it scales in or out) is drawn from the
    // font's baked glyphs, scaled to fit: rasterising every size it passes through would fill
    // the glyph atlas (which then starts over), allocate and upload it again and again. Held
    // still, it is pixel-exact again. Tiny sizes cost little and stay exact.
    const bool resizing = _lastPixelSize >= 0 && exactSize != _lastPixelSize && exactSize > kExactWhileResizing;
    _lastPixelSize = exactSize;
    // Above the cap of 256 pixels this stretches the glyphs. A size of 36 at scale 1.5 gives 54
    // pixels and a factor of about 0.67.
    const float k = _appliedSize / static_cast<float>(exactSize);  // local units per atlas pixel

    UiSystem& ui = UiSystem::Instance();
    GlyphAtlas& atlas = ui.Atlas();
    Color base = FinalColor(context);
    // Returns before the clip is pushed, so there is nothing to pop.
    if (base.a <= 0) return;
    bool clipped = BeginClip(list, context);
    const Font* drawnFont = nullptr;
    if (!resizing) list.SetTexture(ui.AtlasTexture(), true);
    for (int l = 0; l < _visibleLines; ++l) {
        const Line& line = _lines[l];
        for (int i = line.begin; i < line.end; ++i) {
            const Char& c = _chars[i];
            if (c.codepoint == ' ' || c.codepoint == '\t') continue;
            const Font& font = c.bold && _boldFont ? *_boldFont : *_regular;
            const Placed& p = _placed[i];
            float x0, x1, y0, y1;
            Vector2 uvs[4];
            if (resizing) {
                const Glyph& g = font.GlyphOrFallback(c.codepoint);
                if (g.max.x <= g.min.x) continue;
                // Each font has its own baked texture, so mixed regular and bold text switches
                // only where the font changes.
                if (&font != drawnFont) {
                    list.SetTexture(font.Atlas().value, true);
                    drawnFont = &font;
                }
                const float f = _appliedSize / font.BakeSize();  // local units per baked pixel
                x0 = p.x + g.min.x * f, x1 = p.x + g.max.x * f;
                y0 = p.baseline + g.min.y * f, y1 = p.baseline + g.max.y * f;
                uvs[0] = g.uvMin, uvs[1] = {g.uvMax.x, g.uvMin.y}, uvs[2] = g.uvMax, uvs[3] = {g.uvMin.x, g.uvMax.y};
            } else {
                const GlyphAtlas::Glyph* g = atlas.Get(font, c.codepoint, exactSize);
                if (!g || g->empty) continue;
                x0 = p.x + g->offsetX * k, x1 = x0 + g->width * k;
                // offsetY is measured downwards from the baseline to the glyph's top edge, hence
                // the subtraction.
                y1 = p.baseline - g->offsetY * k, y0 = y1 - g->height * k;
                const Vector4& uv = g->uvRect;  // v0 is the glyph's top row
                uvs[0] = {uv.x, uv.w}, uvs[1] = {uv.z, uv.w}, uvs[2] = {uv.z, uv.y}, uvs[3] = {uv.x, uv.y};
            }
            // Each corner is transformed separately so that rotated text stays correct. The order,
            // bottom-left, bottom-right, top-right, top-left, must match that of `uvs`.
            Vector3 w[4] = {t.TransformPoint({x0, y0, 0}), t.TransformPoint({x1, y0, 0}), t.TransformPoint({x1, y1, 0}),
                            t.TransformPoint({x0, y1, 0})};
            Vector2 corners[4] = {{w[0].x, w[0].y}, {w[1].x, w[1].y}, {w[2].x, w[2].y}, {w[3].x, w[3].y}};
            Color color = base;
            // A tagged colour replaces the base colour but is still multiplied by the tint and the
            // base alpha, so tagged runs fade together with the rest.
            if (c.hasColor) color = Color(c.color.r, c.color.g, c.color.b, c.color.a) * _tint.WithAlpha(base.a);
            list.AddQuad(corners, uvs, color);
        }
    }
    // Back to plain white, so that later untextured drawing does not sample glyphs.
    list.SetTexture(0);
    if (clipped) list.PopClipRect();
}

}  // namespace engine
