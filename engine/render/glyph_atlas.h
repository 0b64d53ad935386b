#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/texture.h"

namespace engine {

class Font;

// One single-channel bitmap holding every glyph drawn so far at the pixel size it is shown at,
// packed in shelves; screen text drawn from it is pixel-exact at any size. When full (its
// bitmap, or its table of kMaxGlyphs glyphs) it starts over (the caller redraws the frame). Row
// 0 of the bitmap is at v = 0 (bottom row first); its uv rectangles are those of the texture.
//
// The bitmap is an alpha texture of the texture registry, which the atlas owns and draws its
// glyphs into: the pixels are held once, not once here and once more in the registry.
//
// Its memory is taken once: a new glyph (text that grows or shrinks shows new pixel sizes every
// frame) allocates nothing, so a frame of play does not either.
class GlyphAtlas {
public:
    struct Glyph {
        Vector4 uvRect{0};             // u0, v0 (the glyph's top row), u1, v1
        int width = 0, height = 0;     // pixels
        int offsetX = 0, offsetY = 0;  // top-left from the pen, y down, pixels
        bool empty = true;
    };

    // Glyphs held at most before the atlas starts over; far more than a full bitmap holds at
    // the sizes the UI shows.
    static constexpr size_t kMaxGlyphs = 2048;
    // The largest glyph bitmap rasterised without allocating, in pixels.
    static constexpr size_t kScratchPixels = 256 * 256;

    explicit GlyphAtlas(int size = 1024);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Null only when the glyph does not fit even in an empty atlas.
    const Glyph* Get(const Font& font, uint32_t codepoint, int pixelSize);

    int Size() const { return _size; }
    // The registry texture that holds the bitmap (rows from the top, as the registry keeps
    // them). New glyphs are in its pixels at once; Publish tells the registry which rows changed.
    TextureId Texture() const { return _texture; }
    // The rows (bottom first, [DirtyFrom, DirtyTo)) changed since the flag was last cleared.
    bool Dirty() const { return _dirtyTo > _dirtyFrom; }
    int DirtyFrom() const { return _dirtyFrom; }
    int DirtyTo() const { return _dirtyTo; }
    void ClearDirty() { _dirtyFrom = _dirtyTo = 0; }
    // Notes the changed rows in the texture (one change, so that a backend uploads just them)
    // and clears the flag.
    void Publish();
    // Set when the atlas started over since the flag was last cleared.
    bool Overflowed() const { return _overflowed; }
    void ClearOverflowed() { _overflowed = false; }
    size_t GlyphCount() const { return _count; }
    void Clear();

private:
    // An open-addressed table of twice kMaxGlyphs entries, never rehashed: a glyph's address
    // holds until the atlas starts over.
    struct Entry {
        uint64_t key = 0;
        bool used = false;
        Glyph glyph;
    };
    bool Place(int width, int height, int& x, int& y);
    void MarkRows(int from, int to);
    Entry& Find(uint64_t key);

    int _size;
    TextureId _texture;
    std::vector<Entry> _table;
    size_t _count = 0;
    std::vector<uint8_t> _scratch;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    int _dirtyFrom = 0, _dirtyTo = 0;  // rows changed; all of them at first
    bool _overflowed = false;
};

}  // namespace engine
