/*
 * Loads TrueType faces through stb_truetype and turns them into metrics, single-glyph bitmaps and
 * one lazily baked atlas. Load and LoadFromMemory fill an Impl with the file's bytes and hand it
 * to FromImpl, which parses the tables and precomputes what the size-scaled calls need. Text goes
 * through DecodeUtf8 to GlyphOrFallback, whose first call bakes the atlas. MeasureWidth and
 * LayoutLine advance the pen by the same steps, so a measured width is the distance the pen moves.
 * The font cache, the id counter and the lazy atlas are plain state without locks.
 */
#include "engine/render/font.h"

#include <fcntl.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"

namespace engine {

struct Font::Impl {
    // The font file's bytes: given in memory, or mapped from the file. Mapped, only the pages
    // of the tables and glyphs in use are resident; a face is some 700 KB, most of it glyphs
    // of scripts the game never shows.
    std::vector<unsigned char> bytes;
    // Null when the bytes came from memory or from a stream; the destructor unmaps only when it is
    // set.
    void* mapped = nullptr;
    size_t mappedSize = 0;
    // Points into bytes or into the mapping. stb keeps this pointer inside info, so neither may be
    // resized or released while the font is in use.
    const unsigned char* data = nullptr;
    size_t size = 0;
    stbtt_fontinfo info{};
    int offset = 0;

    Impl() = default;
    // Two copies would unmap the same pages twice.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        if (mapped) munmap(mapped, mappedSize);
    }
    // Maps the whole file read-only; false (nothing held) when it cannot be.
    bool Map(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        void* m = MAP_FAILED;
        // mmap refuses a length of zero, so an empty file leaves m at MAP_FAILED and Load goes on
        // to its stream path.
        if (fstat(fd, &st) == 0 && st.st_size > 0)
            m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        // A mapping outlives its descriptor, so the descriptor can go at once, whether or not mmap
        // worked.
        close(fd);
        if (m == MAP_FAILED) return false;
        mapped = m;
        mappedSize = static_cast<size_t>(st.st_size);
        data = static_cast<const unsigned char*>(m);
        size = mappedSize;
        return true;
    }
};

namespace {
struct Range {
    int first, count;
};
// The ranges must not overlap, or _others would hold a glyph twice; their order is free, since
// Bake sorts. {160, 224} runs from 160 to 383, so its glyphs are split at 256 between _ascii and
// _others.
constexpr Range kRanges[] = {
    {32, 95},    {160, 224},  {0x400, 96}, {0x2010, 24}, {0x20AC, 1},
    {0x2122, 1}, {0x2190, 4}, {0x25CF, 1}, {0x2605, 2},  {0x2713, 2},
};
// Tried in this order, smallest first: at one byte a pixel they take 1 MB and 4 MB.
constexpr int kAtlasSizes[] = {1024, 2048};
uint32_t g_nextFontId = 1;
}  // namespace

// The lead byte tells how many continuation bytes follow, and each adds six bits. i must be below
// s.size() on entry. E2 82 AC: extra is 2, cp starts as 0x2, becomes 0x82, then 0x20AC.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    // A stray continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot lead a sequence; it
    // alone is consumed and gives one U+FFFD.
    int extra = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so decoding resumes at it and a character after a
        // cut-off sequence is kept.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

std::string Font::DefaultFontPath(bool bold) {
    return (AssetRoot() / "fonts" / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf")).string();
}

// The static holds its reference until the process ends. A failed load is kept as well: later
// calls return null without trying again.
std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = Load(DefaultFontPath(false));
    return font;
}

std::shared_ptr<Font> Font::DefaultBold() {
    static std::shared_ptr<Font> font = Load(DefaultFontPath(true));
    return font;
}

Font::~Font() {
    if (_atlas) Textures::Destroy(_atlas);
}

std::shared_ptr<Font> Font::Load(const std::string& path, float bakePixelSize) {
    // A file already loaded (by the UI, by a label) is the same font while anyone holds it: its
    // bytes, some 700 KB for a face, are held once.
    static std::map<std::pair<std::string, float>, std::weak_ptr<Font>> loaded;
    // The size is part of the key because each font carries one atlas; the same path at two sizes
    // gives two fonts.
    const auto key = std::make_pair(path, bakePixelSize);
    if (auto it = loaded.find(key); it != loaded.end())
        if (std::shared_ptr<Font> font = it->second.lock()) return font;
    auto impl = std::make_unique<Impl>();
    if (!impl->Map(path)) {
        // Not mappable (an empty file, a file system without mappings): read at its size.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) {
            Debug::LogError("[Font] cannot read font file '" + path + "'");
            return nullptr;
        }
        // The stream was opened at its end, so its position is the file size. A failed tellg gives
        // -1, which becomes an empty buffer that FromImpl rejects.
        const std::streamoff size = in.tellg();
        impl->bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
        in.seekg(0);
        if (!impl->bytes.empty() &&
            !in.read(reinterpret_cast<char*>(impl->bytes.data()), static_cast<std::streamsize>(impl->bytes.size()))) {
            Debug::LogError("[Font] cannot read font file '" + path + "'");
            return nullptr;
        }
        impl->data = impl->bytes.data();
        impl->size = impl->bytes.size();
    }
    std::shared_ptr<Font> font = FromImpl(std::move(impl), bakePixelSize, "'" + path + "'");
    // Only successes are cached, so a file that failed is tried again on the next call.
    if (font) loaded[key] = font;
    return font;
}

// Bypasses the cache: each successful call makes a new font with its own id.
std::shared_ptr<Font> Font::LoadFromMemory(std::vector<uint8_t> bytes, float bakePixelSize, const std::string& what) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    impl->data = impl->bytes.data();
    impl->size = impl->bytes.size();
    return FromImpl(std::move(impl), bakePixelSize, what);
}

// The last step shared by both loaders. Metrics are stored for an em of one pixel, so callers only
// multiply by a size: an ascent of 1536 in a face of 2048 units per em becomes 0.75, which is 36
// at size 48.
std::shared_ptr<Font> Font::FromImpl(std::unique_ptr<Impl> fontImpl, float bakePixelSize, const std::string& what) {
    std::shared_ptr<Font> font(new Font());
    font->_impl = std::move(fontImpl);
    Impl& impl = *font->_impl;
    // stb is given no length to check against, so data shorter than the twelve-byte table header
    // is turned away before it is read.
    impl.offset = impl.size < 12 ? -1 : stbtt_GetFontOffsetForIndex(impl.data, 0);
    if (impl.offset < 0 || !stbtt_InitFont(&impl.info, impl.data, impl.offset)) {
        Debug::LogError("[Font] " + what + " is not a TrueType font");
        return nullptr;
    }
    font->_id = g_nextFontId++;
    font->_bakeSize = bakePixelSize > 0 ? bakePixelSize : 48;
    font->_emScale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &gap);
    font->_ascent = static_cast<float>(ascent) * font->_emScale;
    font->_descent = static_cast<float>(descent) * font->_emScale;
    // descent is negative, so subtracting it adds its depth: 1500 - (-500) + 100 is 2100 font
    // units.
    font->_lineHeight = static_cast<float>(ascent - descent + gap) * font->_emScale;
    int question = stbtt_FindGlyphIndex(&impl.info, '?');
    int space = stbtt_FindGlyphIndex(&impl.info, ' ');
    for (int c = 0; c < 128; ++c) {
        int glyph = stbtt_FindGlyphIndex(&impl.info, c);
        font->_asciiGlyph[static_cast<size_t>(c)] = glyph ? glyph : question ? question : space;
    }
    return font;
}

int Font::GlyphIndex(uint32_t codepoint) const {
    if (codepoint < 128) return _asciiGlyph[codepoint];
    int glyph = stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint));
    return glyph ? glyph : _asciiGlyph['?'];
}

float Font::Advance(uint32_t codepoint, float size) const {
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, GlyphIndex(codepoint), &advance, &lsb);
    return static_cast<float>(advance) * _emScale * size;
}

float Font::Kerning(uint32_t left, uint32_t right, float size) const {
    int k = stbtt_GetGlyphKernAdvance(&_impl->info, GlyphIndex(left), GlyphIndex(right));
    return static_cast<float>(k) * _emScale * size;
}

// The box is computed first, so width, height and offsets are set even when the result is false;
// out is touched only for a glyph with pixels.
bool Font::Rasterize(int glyph, int pixelSize, std::vector<uint8_t>& out, int& width, int& height, int& offsetX,
                     int& offsetY) const {
    float scale = _emScale * static_cast<float>(pixelSize);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&_impl->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    width = x1 - x0;
    height = y1 - y0;
    offsetX = x0;
    offsetY = y0;
    if (width <= 0 || height <= 0) return false;
    out.assign(static_cast<size_t>(width) * height, 0);
    stbtt_MakeGlyphBitmap(&_impl->info, out.data(), width, height, width, scale, scale, glyph);
    return true;
}

void Font::Bake() const {
    if (_baked) return;
    // Set before the work, so a font that does not fit is reported once. After that it answers
    // with no atlas and zero-sized glyphs instead of packing again on each call.
    _baked = true;
    _ascii.assign(256, Glyph{});
    constexpr int rangeCount = static_cast<int>(std::size(kRanges));
    // The inner vectors are sized once below and then left alone, because ranges holds raw
    // pointers into them.
    std::vector<std::vector<stbtt_packedchar>> packed(rangeCount);
    std::vector<stbtt_pack_range> ranges(rangeCount);
    for (int r = 0; r < rangeCount; ++r) {
        packed[r].resize(static_cast<size_t>(kRanges[r].count));
        ranges[r] = {};
        ranges[r].font_size = STBTT_POINT_SIZE(_bakeSize);  // the em square, like every size here
        ranges[r].first_unicode_codepoint_in_range = kRanges[r].first;
        ranges[r].num_chars = kRanges[r].count;
        ranges[r].chardata_for_range = packed[r].data();
    }
    std::vector<unsigned char> pixels;
    int size = 0;
    for (int candidate : kAtlasSizes) {
        pixels.assign(static_cast<size_t>(candidate) * candidate, 0);
        stbtt_pack_context ctx;
        if (!stbtt_PackBegin(&ctx, pixels.data(), candidate, candidate, 0, 1, nullptr)) continue;
        stbtt_PackSetOversampling(&ctx, 1, 1);
        // Zero when some glyph found no room; the loop then tries the next size.
        int ok = stbtt_PackFontRanges(&ctx, _impl->data, _impl->offset, ranges.data(), rangeCount);
        stbtt_PackEnd(&ctx);
        if (ok) {
            size = candidate;
            break;
        }
    }
    if (!size) {
        Debug::LogError("[Font] '" + _name + "' does not fit in a font atlas");
        return;
    }
    float inv = 1.f / static_cast<float>(size);
    for (int r = 0; r < rangeCount; ++r) {
        for (int k = 0; k < kRanges[r].count; ++k) {
            uint32_t cp = static_cast<uint32_t>(kRanges[r].first + k);
            // Left out, so that FindGlyph reports it missing and the '?' is drawn instead of the
            // face's missing-glyph box.
            if (stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(cp)) == 0) continue;
            const stbtt_packedchar& pc = packed[r][static_cast<size_t>(k)];
            Glyph g;
            g.codepoint = cp;
            g.advance = pc.xadvance;
            // stb measures y downwards from the baseline and Glyph upwards, so the two ends are
            // negated and change places: yoff -35 and yoff2 0 give min.y 0 and max.y 35.
            g.min = {pc.xoff, -pc.yoff2};
            g.max = {pc.xoff2, -pc.yoff};
            // Atlas rows count from the top and v from the bottom: a glyph ending at row 256 of
            // 1024 has its lower edge at v 0.75.
            g.uvMin = {pc.x0 * inv, 1 - pc.y1 * inv};
            g.uvMax = {pc.x1 * inv, 1 - pc.y0 * inv};
            if (cp < 256) _ascii[cp] = g;
            else _others.push_back(g);
        }
    }
    // FindGlyph's binary search needs this order. Nothing is added afterwards, so the pointers it
    // returns stay valid as long as the font.
    std::sort(_others.begin(), _others.end(), [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    _atlas = Textures::CreateAlpha(size, size, pixels.data());
    // Only drawn (labels), never read here: once uploaded, the GL copy is the only one.
    Textures::ReleasePixelsOnUpload(_atlas);
}

TextureId Font::Atlas() const {
    Bake();
    return _atlas;
}

const Glyph* Font::FindGlyph(uint32_t cp) const {
    Bake();
    // A missing entry has codepoint 0, so the comparison tests presence; cp 0 itself would match
    // such an entry and is excluded.
    if (cp < 256) return _ascii[cp].codepoint == cp && (cp != 0) ? &_ascii[cp] : nullptr;
    auto it = std::lower_bound(_others.begin(), _others.end(), cp,
                               [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
    return it != _others.end() && it->codepoint == cp ? &*it : nullptr;
}

const Glyph& Font::GlyphOrFallback(uint32_t cp) const {
    if (const Glyph* g = FindGlyph(cp)) return *g;
    if (const Glyph* g = FindGlyph('?')) return *g;
    return _ascii[' '];
}

float Font::MeasureWidth(std::string_view text, float size) const {
    float x = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = DecodeUtf8(text, i);
        // Kerning belongs between two characters, so it comes before cp's own advance; prev is 0
        // at the start of the line, where there is no pair.
        if (prev) x += Kerning(prev, cp, size);
        // Advances are stored at the bake size: 24 baked at 48 counts as 12 at size 24.
        x += GlyphOrFallback(cp).advance * size / _bakeSize;
        prev = cp;
    }
    return x;
}

float Font::LayoutLine(std::string_view text, float size, Vector2 origin, std::vector<GlyphQuad>& out) const {
    float k = size / _bakeSize;
    float x = origin.x;
    uint32_t prev = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = DecodeUtf8(text, i);
        if (prev) x += Kerning(prev, cp, size);
        const Glyph& g = GlyphOrFallback(cp);
        Vector2 pen(x, origin.y);
        if (g.max.x > g.min.x && g.max.y > g.min.y)
            out.push_back({pen + g.min * k, pen + g.max * k, g.uvMin, g.uvMax, cp});
        x += g.advance * k;
        prev = cp;
    }
    return x;
}

}  // namespace engine
