/*
 * Reads TrueType data through stb_truetype, answers metric queries and packs rasterised glyphs
 * into one square single-channel bitmap. A glyph request first looks in the atlas map. On a miss
 * the font renders into a scratch buffer, a shelf slot is chosen and the rows are copied there. A
 * full atlas wipes itself, so glyph pointers and texture coordinates handed out earlier are no
 * longer valid.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

// Kept private to this file so another user of stb_truetype in the program cannot clash.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

struct UiFont::Impl {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

// Defined here because the unique_ptr member needs the complete Impl to destroy it.
UiFont::UiFont() = default;
UiFont::~UiFont() = default;

bool UiFont::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromMemory(std::move(bytes));
}

bool UiFont::LoadFromMemory(std::vector<uint8_t> bytes) {
    auto impl = std::make_unique<Impl>();
    // The bytes move in before stbtt_InitFont because stbtt_fontinfo keeps a pointer into them;
    // they must live as long as info does.
    impl->bytes = std::move(bytes);
    if (impl->bytes.size() < 12) return false;
    int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) return false;
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    // Replaced only after every check has passed, so a failed load leaves the previous font and
    // its caches in place.
    _impl = std::move(impl);
    // Both caches are keyed by codepoint alone, so entries of the old font would answer for the
    // new one.
    _glyphs.clear();
    _advances.clear();
    return true;
}

float UiFont::Scale(float size) const { return _impl ? stbtt_ScaleForMappingEmToPixels(&_impl->info, size) : 0.f; }
float UiFont::Ascent(float size) const { return _impl ? _impl->ascent * Scale(size) : 0.f; }
float UiFont::Descent(float size) const { return _impl ? _impl->descent * Scale(size) : 0.f; }
float UiFont::LineHeight(float size) const {
    // Descent is negative, so subtracting it adds: 1900 + 500 + 0 units at size 32 with a
    // 2048-unit em gives 37.5.
    return _impl ? (_impl->ascent - _impl->descent + _impl->lineGap) * Scale(size) : 0.f;
}

int UiFont::GlyphIndex(uint32_t codepoint) {
    if (!_impl) return 0;
    auto it = _glyphs.find(codepoint);
    if (it != _glyphs.end()) return it->second;
    int glyph = stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint));
    // Glyph 0, meaning the font lacks the codepoint, is cached too.
    _glyphs.emplace(codepoint, glyph);
    return glyph;
}

float UiFont::Advance(uint32_t codepoint, float size) {
    if (!_impl) return 0;
    auto it = _advances.find(codepoint);
    int advance;
    if (it != _advances.end()) {
        advance = it->second;
    } else {
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&_impl->info, GlyphIndex(codepoint), &advance, &lsb);
        // Cached in font units, so one entry serves every size.
        _advances.emplace(codepoint, advance);
    }
    return advance * Scale(size);
}

bool UiFont::Rasterize(int glyph, int pixelSize, std::vector<uint8_t>& out, int& width, int& height, int& offsetX,
                     int& offsetY) const {
    if (!_impl) return false;
    float scale = stbtt_ScaleForMappingEmToPixels(&_impl->info, static_cast<float>(pixelSize));
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&_impl->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    width = x1 - x0;
    height = y1 - y0;
    // With y down, a box from (1, -20) to (15, 0) gives a 14 by 20 bitmap at offset (1, -20).
    offsetX = x0;
    offsetY = y0;
    if (width <= 0 || height <= 0) return false;
    out.assign(static_cast<size_t>(width) * height, 0);
    stbtt_MakeGlyphBitmap(&_impl->info, out.data(), width, height, width, scale, scale, glyph);
    return true;
}

GlyphAtlas::GlyphAtlas(int size) : _size(size), _pixels(static_cast<size_t>(size) * size, 0) {}

void GlyphAtlas::Clear() {
    std::fill(_pixels.begin(), _pixels.end(), 0);
    _glyphs.clear();
    _shelfX = _shelfY = _shelfHeight = 0;
    _dirty = true;
}

// Fills shelves left to right. In a 1024 atlas with _shelfX at 1000, a glyph 30 wide needs 32 with
// its padding, so it opens a new shelf below the tallest glyph of the current one.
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

const GlyphAtlas::Glyph* GlyphAtlas::Get(UiFont& font, int fontIndex, uint32_t codepoint, int pixelSize) {
    // Font index from bit 48, pixel size in bits 32 to 47, codepoint below: font 1, size 32,
    // codepoint 65 gives 0x0001002000000041.
    uint64_t key = (static_cast<uint64_t>(fontIndex) << 48) | (static_cast<uint64_t>(pixelSize & 0xffff) << 32) | codepoint;
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return &it->second;

    Glyph glyph;
    int w = 0, h = 0;
    if (font.Rasterize(font.GlyphIndex(codepoint), pixelSize, _scratch, w, h, glyph.offsetX, glyph.offsetY)) {
        int x = 0, y = 0;
        if (!Place(w, h, x, y)) {
            Clear();
            // Tells the caller that glyphs already used this frame have lost their pixels.
            _overflowed = true;
            if (!Place(w, h, x, y)) return nullptr;
        }
        for (int row = 0; row < h; ++row)
            std::memcpy(&_pixels[static_cast<size_t>(y + row) * _size + x], &_scratch[static_cast<size_t>(row) * w], w);
        glyph.width = w;
        glyph.height = h;
        glyph.empty = false;
        float inv = 1.f / _size;
        glyph.uvRect = {x * inv, y * inv, (x + w) * inv, (y + h) * inv};
        _dirty = true;
    }
    // Blank glyphs such as a space are stored with empty still true, so they are not rasterised
    // again. The map keeps element addresses stable when it grows, so the pointer holds until
    // Clear.
    return &_glyphs.emplace(key, glyph).first->second;
}

}  // namespace engine
