#include "engine/ui/texture_provider.h"

#include <cassert>
#include <cstring>

namespace engine {

const uint8_t* RegistryTextureProvider::Flip(const uint8_t* pixels, int width, int height, int bytesPerPixel) {
    size_t row = static_cast<size_t>(width) * bytesPerPixel;
    _flipped.resize(row * height);
    for (int y = 0; y < height; ++y) std::memcpy(_flipped.data() + row * (height - 1 - y), pixels + row * y, row);
    return _flipped.data();
}

uint32_t RegistryTextureProvider::CreateTexture(TextureFormat format, int width, int height, const uint8_t* pixels) {
    assert(width > 0 && height > 0 && "Texture size must be positive");
    const uint8_t* rows = pixels ? Flip(pixels, width, height, BytesPerPixel(format)) : nullptr;
    TextureId id = format == TextureFormat::Rgba8 ? Textures::CreateRgba(width, height, rows)
                                                  : Textures::CreateAlpha(width, height, rows);
    return id.value;
}

void RegistryTextureProvider::UpdateTexture(uint32_t id, const uint8_t* pixels) {
    const TextureInfo* info = Textures::Get(TextureId{id});
    if (!info || !pixels) return;
    Textures::Update(TextureId{id}, Flip(pixels, info->width, info->height, BytesPerPixel(info->format)));
}

void RegistryTextureProvider::DestroyTexture(uint32_t id) { Textures::Destroy(TextureId{id}); }

}  // namespace engine
