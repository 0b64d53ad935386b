/*
 * Caches rasterised glyphs in one alpha texture and hands out their places in it. Get looks a
 * glyph up by font, pixel size and codepoint; on a miss it rasterises into the scratch buffer,
 * takes a spot on the current shelf, copies the pixels in and marks the rows for Publish. When the
 * table or the bitmap is full both are wiped, so glyph pointers and uv rectangles handed out
 * earlier no longer hold.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <cstring>

#include "engine/render/font.h"

namespace engine {

namespace {
constexpr size_t kTableSize = 2 * GlyphAtlas::kMaxGlyphs;  // a power of two
static_assert((kTableSize & (kTableSize - 1)) == 0);
}  // namespace

GlyphAtlas::GlyphAtlas(int size)
    : _size(size), _texture(Textures::CreateAlpha(size, size, nullptr)), _table(kTableSize) {
    _scratch.reserve(kScratchPixels);
    MarkRows(0, size);
}

GlyphAtlas::~GlyphAtlas() { Textures::Destroy(_texture); }

// In a 1024-row atlas, dirty rows [1, 13) are reported as [1011, 1023).
void GlyphAtlas::Publish() {
    // Bottom-first rows [from, to) are rows [size - to, size - from) from the top.
    if (Dirty()) Textures::RowsChanged(_texture, _size - _dirtyTo, _size - _dirtyFrom);
    ClearDirty();
}

void GlyphAtlas::MarkRows(int from, int to) {
    // An empty range is replaced, not merged: its zeros would stretch the union down to row 0.
    if (_dirtyTo <= _dirtyFrom) {
        _dirtyFrom = from;
        _dirtyTo = to;
        return;
    }
    _dirtyFrom = std::min(_dirtyFrom, from);
    _dirtyTo = std::max(_dirtyTo, to);
}

// Returns the key's entry, or the free slot where it belongs. The shift by 52 leaves 12 bits, one
// value for each of the 4096 slots.
GlyphAtlas::Entry& GlyphAtlas::Find(uint64_t key) {
    // Fibonacci hashing, then linear probing; the table is never more than half full.
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 52) & (kTableSize - 1);
    while (_table[i].used && _table[i].key != key) i = (i + 1) & (kTableSize - 1);
    return _table[i];
}

void GlyphAtlas::Clear() {
    if (uint8_t* pixels = Textures::PixelsToChange(_texture))
        std::fill_n(pixels, static_cast<size_t>(_size) * _size, 0);
    std::fill(_table.begin(), _table.end(), Entry{});
    _count = 0;
    _shelfX = _shelfY = _shelfHeight = 0;
    MarkRows(0, _size);
}

// A 10x12 glyph in an empty atlas lands at (1, 1) and moves the shelf on to x = 12 with height 14.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    constexpr int kPad = 1;
    if (width + 2 * kPad > _size || height + 2 * kPad > _size) return false;
    if (_shelfX + width + 2 * kPad > _size) {
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (_shelfY + height + 2 * kPad > _size) return false;
    x = _shelfX + kPad;
    y = _shelfY + kPad;
    _shelfX += width + 2 * kPad;
    _shelfHeight = std::max(_shelfHeight, height + 2 * kPad);
    return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::Get(const Font& font, uint32_t codepoint, int pixelSize) {
    uint64_t key = (static_cast<uint64_t>(font.Id() & 0xffff) << 48) |
                   (static_cast<uint64_t>(pixelSize & 0xffff) << 32) | codepoint;
    Entry* entry = &Find(key);
    if (entry->used) return &entry->glyph;
    if (_count >= kMaxGlyphs) {
        Clear();
        _overflowed = true;
        entry = &Find(key);
    }

    Glyph glyph;
    int w = 0, h = 0;
    if (font.Rasterize(font.GlyphIndex(codepoint), pixelSize, _scratch, w, h, glyph.offsetX, glyph.offsetY)) {
        int x = 0, y = 0;
        if (!Place(w, h, x, y)) {
            Clear();
            _overflowed = true;
            // Looked up again because the wipe emptied the probe chain: the old slot may lie past
            // free ones, where a later Find would stop.
            entry = &Find(key);
            if (!Place(w, h, x, y)) return nullptr;
        }
        if (uint8_t* pixels = Textures::PixelsToChange(_texture))
            for (int row = 0; row < h; ++row)
                std::memcpy(pixels + static_cast<size_t>(_size - 1 - (y + row)) * _size + x,
                            &_scratch[static_cast<size_t>(row) * w], w);
        glyph.width = w;
        glyph.height = h;
        glyph.empty = false;
        float inv = 1.f / static_cast<float>(_size);
        glyph.uvRect = {x * inv, y * inv, (x + w) * inv, (y + h) * inv};
        MarkRows(y, y + h);
    }
    // A glyph that did not rasterise is stored too, with empty left true, so it is not tried again
    // at the next Get.
    entry->used = true;
    entry->key = key;
    entry->glyph = glyph;
    ++_count;
    return &entry->glyph;
}

}  // namespace engine
