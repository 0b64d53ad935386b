#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

// Where the UI gets its textures from. Ids are texture registry ids (Textures), which the GL
// backend draws and which keep their CPU pixels, so headless runs and tests need no GL and can
// read what the UI made through Textures::Get. Id 0 is plain white and is never returned.
class ITextureProvider {
public:
    virtual ~ITextureProvider() = default;
    // Pixels are tightly packed rows, bottom row first (row 0 at v = 0); null leaves the
    // texture cleared.
    virtual uint32_t CreateTexture(TextureFormat format, int width, int height, const uint8_t* pixels) = 0;
    // Replaces the whole image of an existing texture (same size and format).
    virtual void UpdateTexture(uint32_t id, const uint8_t* pixels) = 0;
    // The same when only rows [firstRow, firstRow + rowCount) (bottom first) of the image
    // changed: a provider may take just those.
    virtual void UpdateTextureRows(uint32_t id, const uint8_t* pixels, int /*firstRow*/, int /*rowCount*/) {
        UpdateTexture(id, pixels);
    }
    virtual void DestroyTexture(uint32_t id) = 0;
};

// The default provider: the texture registry. The registry stores rows from the top; this is
// the one place where the UI's bottom-first rows are turned over.
class RegistryTextureProvider final : public ITextureProvider {
public:
    uint32_t CreateTexture(TextureFormat format, int width, int height, const uint8_t* pixels) override;
    void UpdateTexture(uint32_t id, const uint8_t* pixels) override;
    void UpdateTextureRows(uint32_t id, const uint8_t* pixels, int firstRow, int rowCount) override;
    void DestroyTexture(uint32_t id) override;
};

inline int BytesPerPixel(TextureFormat format) { return format == TextureFormat::Rgba8 ? 4 : 1; }

}  // namespace engine
