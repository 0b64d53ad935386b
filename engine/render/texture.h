#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

enum class TextureFormat : uint8_t { Rgba8, Alpha8 };

// A handle to a texture of the texture registry; 0 is plain white (and "none").
struct TextureId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TextureId&) const = default;
};

struct TextureInfo {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::Rgba8;
    bool linearFilter = true;
    std::vector<uint8_t> pixels;  // rows from the top of the image
    uint32_t version = 0;         // bumped on every change; the GL backend uploads lazily
    // The rows from the top, [from, to), each of the latest changes touched (the whole image
    // for a full one), so that a backend holding a recent version uploads only those.
    struct Change {
        uint32_t version = 0;
        int from = 0, to = 0;
    };
    static constexpr size_t kChangesKept = 8;
    std::array<Change, kChangesKept> changes{};  // by version % kChangesKept
    // Set (Textures::ReleasePixelsOnUpload) for a texture that is only drawn: while a GL backend
    // holds an up-to-date copy of it, `pixels` is empty and pixelsReleased is set.
    bool releasePixelsOnUpload = false;
    bool pixelsReleased = false;
    // While the pixels of a colour texture are let go: one bit a texel (rows from the top), set
    // where it is opaque white, so that what draws it can still tell where it changes no colour.
    std::vector<uint64_t> opaqueWhite;

    // Whether the texel at column x, row y from the top, is opaque white (255 in every channel),
    // from the pixels or, while they are let go, from the bits kept of them.
    bool IsOpaqueWhite(int x, int y) const;
};

// Texture coordinates put (0, 0) at the bottom-left of the image and (1, 1) at its top-right.
// Textures live here as CPU pixels; the GL backend uploads each one the first time it is drawn
// after a change, so creating textures is free of GL and works headless.
class Textures {
public:
    // Pixels are rows from the top of the image, tightly packed (4 or 1 bytes a pixel).
    static TextureId CreateRgba(int width, int height, const uint8_t* rgba, bool linearFilter = true);
    static TextureId CreateAlpha(int width, int height, const uint8_t* alpha, bool linearFilter = true);
    // Replaces the pixels (same size and format); false for an unknown id or wrong size.
    static bool Update(TextureId id, const uint8_t* pixels);
    // The same with the rows given bottom first: they are turned over on the way in, with no
    // copy between.
    static TextureId CreateFromBottomRows(int width, int height, TextureFormat format, const uint8_t* pixels);
    static bool UpdateFromBottomRows(TextureId id, const uint8_t* pixels);
    // The same where only rows [firstRow, firstRow + rowCount) (bottom first) changed: only
    // they are copied, and the backend can upload just them.
    static bool UpdateRowsFromBottomRows(TextureId id, const uint8_t* pixels, int firstRow, int rowCount);
    // For a texture whose owner draws into it where it lies (the glyph atlas), so that its
    // pixels are held once: the pixels (rows from the top; null for an unknown id), and the
    // note that rows from the top [from, to) changed, which the backend uploads as it does an
    // update's (false for an unknown id).
    static uint8_t* PixelsToChange(TextureId id);
    static bool RowsChanged(TextureId id, int from, int to);
    // Backend side: the rows from the top, [from, to), that changed after `version`; false when
    // the texture's record of changes does not reach back that far (upload it whole).
    static bool RowsChangedSince(const TextureInfo& info, uint32_t version, int& from, int& to);
    // Lets the texture's CPU pixels go whenever the GL backend has uploaded them, for a texture
    // that is only drawn (a font's atlas): the GL copy is then the only one. They come back
    // when the texture changes in part or the backend's copy goes away; headless they stay.
    static void ReleasePixelsOnUpload(TextureId id);
    // Backend side: a texture was uploaded whole; its pixels go if it was marked so.
    static void Uploaded(TextureId id);
    // Backend side: gives the pixels (rows from the top) of a released texture back.
    static void RestorePixels(TextureId id, std::vector<uint8_t> pixels);
    // Backend side: reads a released texture's pixels back (rows from the top); set while a
    // backend holds textures. False when it cannot.
    static bool (*ReadBack)(TextureId id, std::vector<uint8_t>& pixels);
    static void Destroy(TextureId id);
    // Null for 0 or an unknown id.
    static const TextureInfo* Get(TextureId id);
    static bool Exists(TextureId id) { return Get(id) != nullptr; }

    // Backend side: called with each destroyed id so GL objects can be freed.
    static void (*OnDestroyed)(TextureId id);
    // Frees every texture (tests).
    static void Reset();

private:
    static TextureId Create(int width, int height, TextureFormat format, const uint8_t* pixels, bool linearFilter);
};

}  // namespace engine
