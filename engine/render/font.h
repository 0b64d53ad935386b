#pragma once

#include <array>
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

// A TrueType font, the one font type of the engine. Sizes are the size of the em square (in
// pixels, canvas units or world units, whatever the caller lays out in). Two ways to draw it:
// - the UI rasterises each glyph at the exact pixel size it is shown at (Rasterize, through a
//   GlyphAtlas), so screen text stays crisp at every size;
// - 3D labels, whose pixel size changes with distance, use one atlas baked at BakeSize (Latin,
//   Cyrillic and common punctuation), made on first use.
// Layout and measuring work headless; atlases are CPU textures uploaded when first drawn.
class Font {
public:
    // Null, with the reason logged, when the file cannot be read or is not a font.
    static std::shared_ptr<Font> Load(const std::string& path, float bakePixelSize = 48);
    // Null, with the reason logged, when the bytes are not a font.
    static std::shared_ptr<Font> LoadFromMemory(std::vector<uint8_t> bytes, float bakePixelSize = 48,
                                                const std::string& what = "font data");
    // DejaVu Sans (or Bold) from the shipped assets, loaded on first use.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> DefaultBold();
    // <AssetRoot()>/fonts/... (engine/core/asset_root.h).
    static std::string DefaultFontPath(bool bold = false);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Unique among the fonts of the process (glyph caches key on it).
    uint32_t Id() const { return _id; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Vertical metrics at a size: ascent above the baseline, descent (negative) below it, and
    // the distance between baselines (ascent - descent + line gap).
    float Ascent(float size) const { return _ascent * size; }
    float Descent(float size) const { return _descent * size; }
    float LineHeight(float size) const { return _lineHeight * size; }

    // The font's glyph for a code point, else its '?', else its space: measuring and drawing
    // agree on what stands in for a missing character.
    int GlyphIndex(uint32_t codepoint) const;
    float Advance(uint32_t codepoint, float size) const;
    float Kerning(uint32_t left, uint32_t right, float size) const;

    // Rasterises one glyph with its em square at `pixelSize` pixels into `out` (rows top
    // first); false for empty glyphs (spaces). Offsets are of the bitmap's top-left corner from
    // the pen on the baseline, y down.
    bool Rasterize(int glyph, int pixelSize, std::vector<uint8_t>& out, int& width, int& height, int& offsetX,
                   int& offsetY) const;

    // The baked atlas (labels). Baked on first use.
    TextureId Atlas() const;
    float BakeSize() const { return _bakeSize; }
    // Null when the glyph is not in the baked atlas.
    const Glyph* FindGlyph(uint32_t codepoint) const;
    // The baked glyph, else '?', else the space.
    const Glyph& GlyphOrFallback(uint32_t codepoint) const;
    // Width of one line of UTF-8 text with kerning (newlines are not special here).
    float MeasureWidth(std::string_view utf8, float size) const;
    // Appends the baked quads of one line with the pen starting at `origin` on the baseline;
    // returns the pen's x at the end. Spaces give no quad.
    float LayoutLine(std::string_view utf8, float size, Vector2 origin, std::vector<GlyphQuad>& out) const;

private:
    Font() = default;
    void Bake() const;

    struct Impl;
    static std::shared_ptr<Font> FromImpl(std::unique_ptr<Impl> impl, float bakePixelSize, const std::string& what);
    std::unique_ptr<Impl> _impl;
    uint32_t _id = 0;
    std::string _name;
    float _bakeSize = 48;
    float _emScale = 0;                                // font units to pixels for an em of one pixel
    float _ascent = 0, _descent = 0, _lineHeight = 0;  // per unit of size
    std::array<int, 128> _asciiGlyph{};                // GlyphIndex of ASCII, looked up once
    // Baked lazily: labels need it, the UI does not.
    mutable bool _baked = false;
    mutable TextureId _atlas;
    mutable std::vector<Glyph> _ascii;   // codepoints 0..255, advance 0 and codepoint 0 when missing
    mutable std::vector<Glyph> _others;  // sorted by codepoint
};

// Next code point of UTF-8 text at i (advanced past it); U+FFFD for a malformed sequence.
uint32_t DecodeUtf8(std::string_view text, size_t& i);

}  // namespace engine
