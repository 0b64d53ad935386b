#include "engine/ui/texture_provider.h"

#include <cassert>
#include <cstring>

namespace engine {

// The rows are turned over as the registry copies them in: no image-sized buffer between (a
// glyph upload allocates nothing).
uint32_t RegistryTextureProvider::CreateTexture(TextureFormat format, int width, int height, const uint8_t* pixels) {
    assert(width > 0 && height > 0 && "Texture size must be positive");
    TextureId id = Textures::CreateFromBottomRows(width, height, format, pixels);
    // Colour textures (shapes, pictures) are only drawn: once uploaded, the GL copy is the only
    // one. The glyph atlas (alpha, changed row by row) keeps its copy for those uploads.
    if (format == TextureFormat::Rgba8) Textures::ReleasePixelsOnUpload(id);
    return id.value;
}

void RegistryTextureProvider::UpdateTexture(uint32_t id, const uint8_t* pixels) {
    Textures::UpdateFromBottomRows(TextureId{id}, pixels);
}

void RegistryTextureProvider::UpdateTextureRows(uint32_t id, const uint8_t* pixels, int firstRow, int rowCount) {
    Textures::UpdateRowsFromBottomRows(TextureId{id}, pixels, firstRow, rowCount);
}

void RegistryTextureProvider::DestroyTexture(uint32_t id) { Textures::Destroy(TextureId{id}); }

}  // namespace engine
