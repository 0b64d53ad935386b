#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <cstring>

#include "engine/render/font.h"

namespace engine {

GlyphAtlas::GlyphAtlas(int size) : _size(size), _pixels(static_cast<size_t>(size) * size, 0) {}

void GlyphAtlas::Clear() {
    std::fill(_pixels.begin(), _pixels.end(), 0);
    _glyphs.clear();
    _shelfX = _shelfY = _shelfHeight = 0;
    _dirty = true;
}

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
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return &it->second;

    Glyph glyph;
    int w = 0, h = 0;
    if (font.Rasterize(font.GlyphIndex(codepoint), pixelSize, _scratch, w, h, glyph.offsetX, glyph.offsetY)) {
        int x = 0, y = 0;
        if (!Place(w, h, x, y)) {
            Clear();
            _overflowed = true;
            if (!Place(w, h, x, y)) return nullptr;
        }
        for (int row = 0; row < h; ++row)
            std::memcpy(&_pixels[static_cast<size_t>(y + row) * _size + x], &_scratch[static_cast<size_t>(row) * w], w);
        glyph.width = w;
        glyph.height = h;
        glyph.empty = false;
        float inv = 1.f / static_cast<float>(_size);
        glyph.uvRect = {x * inv, y * inv, (x + w) * inv, (y + h) * inv};
        _dirty = true;
    }
    return &_glyphs.emplace(key, glyph).first->second;
}

}  // namespace engine
