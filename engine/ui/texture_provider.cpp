#include "engine/ui/texture_provider.h"

#include <cassert>
#include <cstring>

namespace engine {

uint32_t MemoryTextureProvider::CreateTexture(TextureFormat format, int width, int height, const uint8_t* pixels) {
    assert(width > 0 && height > 0 && "Texture size must be positive");
    uint32_t id = _nextId++;
    Bitmap& bitmap = _textures[id];
    bitmap.format = format;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.assign(static_cast<size_t>(width) * height * BytesPerPixel(format), 0);
    if (pixels) std::memcpy(bitmap.pixels.data(), pixels, bitmap.pixels.size());
    return id;
}

void MemoryTextureProvider::UpdateTexture(uint32_t id, const uint8_t* pixels) {
    auto it = _textures.find(id);
    if (it == _textures.end() || !pixels) return;
    std::memcpy(it->second.pixels.data(), pixels, it->second.pixels.size());
    ++it->second.updates;
}

void MemoryTextureProvider::DestroyTexture(uint32_t id) { _textures.erase(id); }

const MemoryTextureProvider::Bitmap* MemoryTextureProvider::Find(uint32_t id) const {
    auto it = _textures.find(id);
    return it == _textures.end() ? nullptr : &it->second;
}

}  // namespace engine
