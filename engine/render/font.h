#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/texture.h"

namespace engine {

// One baked glyph. Offsets are in pixels at the bake size, from the pen position on the
// baseline, y up; uv corners address the atlas (uvMin at the bottom-left of the quad).
struct Glyph {
    uint32_t codepoint = 0;
    float advance = 0;
    Vector2 min{0}, max{0};
    Vector2 uvMin{0}, uvMax{0};
};

// A positioned glyph of laid-out text, in the units of the requested size.
struct GlyphQuad {
    Vector2 min, max;
    Vector2 uvMin, uvMax;
    uint32_t codepoint;
};

// A TrueType font baked once into a single-channel atlas (Latin, Cyrillic and common
// punctuation), shared by 3D labels and the UI. Layout works headless; the atlas texture is
// uploaded the first time something draws with it.
class Font {
public:
    // Null, with the reason logged, when the file cannot be read or is not a font.
    static std::shared_ptr<Font> Load(const std::string& path, float bakePixelSize = 48);
    // DejaVu Sans (or Bold) from the shipped assets, loaded on first use.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> DefaultBold();
    // $CRAYON_ASSETS_DIR/fonts/... when set, else the source tree's assets folder.
    static std::string DefaultFontPath(bool bold = false);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    TextureId Atlas() const { return _atlas; }
    float BakeSize() const { return _bakeSize; }

    // Vertical metrics at a pixel size: ascent above the baseline, descent (negative) below it.
    float Ascent(float size) const { return _ascent * size; }
    float Descent(float size) const { return _descent * size; }
    float LineHeight(float size) const { return _lineHeight * size; }

    // Null when the font has no such glyph.
    const Glyph* FindGlyph(uint32_t codepoint) const;
    // The glyph, else '?', else the space.
    const Glyph& GlyphOrFallback(uint32_t codepoint) const;
    float Advance(uint32_t codepoint, float size) const { return GlyphOrFallback(codepoint).advance * size / _bakeSize; }
    float Kerning(uint32_t left, uint32_t right, float size) const;

    // Width of one line of UTF-8 text (newlines are not special here).
    float MeasureWidth(std::string_view utf8, float size) const;
    // Appends the quads of one line with the pen starting at `origin` on the baseline; returns
    // the pen's x at the end. Spaces give no quad.
    float LayoutLine(std::string_view utf8, float size, Vector2 origin, std::vector<GlyphQuad>& out) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> _impl;
    TextureId _atlas;
    float _bakeSize = 48;
    float _ascent = 0, _descent = 0, _lineHeight = 0;  // per pixel of size
    std::vector<Glyph> _ascii;   // codepoints 0..255, advance 0 and codepoint 0 when missing
    std::vector<Glyph> _others;  // sorted by codepoint
};

// Next code point of UTF-8 text at i (advanced past it); U+FFFD for a malformed sequence.
uint32_t DecodeUtf8(std::string_view text, size_t& i);

}  // namespace engine
