#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/mathf.h"

namespace engine {

// A TrueType font read with stb_truetype. Metrics are given for a font size in canvas units
// (the size of the em square).
class UiFont {
public:
    UiFont();
    ~UiFont();
    UiFont(const UiFont&) = delete;
    UiFont& operator=(const UiFont&) = delete;

    // False (and nothing kept) when the file is missing or not a font.
    bool Load(const std::string& path);
    bool LoadFromMemory(std::vector<uint8_t> bytes);
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    float Scale(float size) const;  // font units to canvas units
    float Ascent(float size) const;  // above the baseline, positive
    float Descent(float size) const;  // below the baseline, negative
    float LineHeight(float size) const;  // ascent - descent + line gap
    float Advance(uint32_t codepoint, float size);
    int GlyphIndex(uint32_t codepoint);

    // Rasterises one glyph at a pixel size into `out` (rows top first); false for empty glyphs.
    // Offsets are of the bitmap's top-left corner from the pen on the baseline, y down.
    bool Rasterize(int glyph, int pixelSize, std::vector<uint8_t>& out, int& width, int& height,
                   int& offsetX, int& offsetY) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _name;
    std::unordered_map<uint32_t, int> _glyphs;
    std::unordered_map<uint32_t, int> _advances;  // font units, by codepoint
};

// One single-channel texture holding every glyph drawn so far, packed in shelves. When full it
// starts over (the caller redraws the frame). Row 0 of the bitmap is at v = 0.
class GlyphAtlas {
public:
    struct Glyph {
        Vector4 uvRect{0};  // u0, v0 (top row), u1, v1
        int width = 0, height = 0;  // pixels
        int offsetX = 0, offsetY = 0;  // top-left from the pen, y down, pixels
        bool empty = true;
    };

    explicit GlyphAtlas(int size = 1024);

    // Null only when the glyph does not fit even in an empty atlas.
    const Glyph* Get(UiFont& font, int fontIndex, uint32_t codepoint, int pixelSize);

    int Size() const { return _size; }
    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    bool Dirty() const { return _dirty; }
    void ClearDirty() { _dirty = false; }
    // Set when the atlas started over since the flag was last cleared.
    bool Overflowed() const { return _overflowed; }
    void ClearOverflowed() { _overflowed = false; }
    size_t GlyphCount() const { return _glyphs.size(); }
    void Clear();

private:
    bool Place(int width, int height, int& x, int& y);

    int _size;
    std::vector<uint8_t> _pixels;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    std::vector<uint8_t> _scratch;
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    bool _dirty = true;
    bool _overflowed = false;
};

}  // namespace engine
