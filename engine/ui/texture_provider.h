#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace engine {


// Where the UI gets its textures from. The GL backend implements it with real textures; the
// in-memory provider below keeps the bitmaps so that headless runs and tests need no GL.
// Id 0 is reserved for plain white and is never returned.
class ITextureProvider {
public:
    virtual ~ITextureProvider() = default;
    // Pixels are tightly packed rows, bottom row first; null leaves the texture cleared.
    virtual uint32_t CreateTexture(TextureFormat format, int width, int height, const uint8_t* pixels) = 0;
    // Replaces the whole image of an existing texture (same size and format).
    virtual void UpdateTexture(uint32_t id, const uint8_t* pixels) = 0;
    virtual void DestroyTexture(uint32_t id) = 0;
};

class MemoryTextureProvider final : public ITextureProvider {
public:
    struct Bitmap {
        TextureFormat format = TextureFormat::Rgba8;
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        int updates = 0;
    };

    uint32_t CreateTexture(TextureFormat format, int width, int height, const uint8_t* pixels) override;
    void UpdateTexture(uint32_t id, const uint8_t* pixels) override;
    void DestroyTexture(uint32_t id) override;

    const Bitmap* Find(uint32_t id) const;
    size_t Count() const { return _textures.size(); }

private:
    std::unordered_map<uint32_t, Bitmap> _textures;
    uint32_t _nextId = 1;
};

inline int BytesPerPixel(TextureFormat format) { return format == TextureFormat::Rgba8 ? 4 : 1; }

}  // namespace engine
