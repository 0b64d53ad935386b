/*
 * Keeps textures as CPU pixels in a process-wide slot list, where an id is a slot's index plus
 * one. Each change to the pixels raises the texture's version and notes the touched rows in a
 * small ring, from which a backend works out what to upload through RowsChangedSince. Pixels have
 * three states: not yet allocated (clear), held, or released after an upload with only a bitmap of
 * opaque white texels kept. Writers therefore go through Get first, then Reclaim for a full
 * overwrite or Restore for a partial one, before touching memory.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>

namespace engine {

namespace {
std::vector<std::unique_ptr<TextureInfo>>& Slots() {
    // Never destroyed: fonts and other statics free their textures at exit, in any order.
    static auto* slots = new std::vector<std::unique_ptr<TextureInfo>>();  // index = id - 1
    return *slots;
}
}  // namespace

void (*Textures::OnDestroyed)(TextureId) = nullptr;
bool (*Textures::ReadBack)(TextureId, std::vector<uint8_t>&) = nullptr;

namespace {
// The texture as it is, pixels not yet taken included.
TextureInfo* Slot(TextureId id) {
    auto& slots = Slots();
    // Id 0 is tested first because value - 1 would wrap round. A destroyed texture's slot holds
    // null, so its id also gives null here.
    return id.value == 0 || id.value > slots.size() ? nullptr : slots[id.value - 1].get();
}
// Going through Get means a clear texture has its pixels allocated by the time the caller sees it.
TextureInfo* Mutable(TextureId id) { return const_cast<TextureInfo*>(Textures::Get(id)); }
size_t ByteSize(const TextureInfo& info) {
    // Widening before the multiplication keeps a large image's size from overflowing int.
    return static_cast<size_t>(info.width) * info.height * (info.format == TextureFormat::Rgba8 ? 4 : 1);
}
// Before the pixels change whole: room for them again, if they were let go.
void Reclaim(TextureInfo& info) {
    if (!info.pixelsReleased) return;
    // The released vector is empty, so this fills it with zeros; callers that overwrite everything
    // never show them.
    info.pixels.resize(ByteSize(info));
    info.pixelsReleased = false;
    std::vector<uint64_t>().swap(info.opaqueWhite);
}
// Before the pixels change in part: what the backend holds, read back, if they were let go.
void Restore(TextureId id, TextureInfo& info) {
    if (!info.pixelsReleased) return;
    std::vector<uint8_t> pixels;
    // A read-back of the wrong size is refused, since later row copies index the vector by
    // ByteSize.
    if (Textures::ReadBack && Textures::ReadBack(id, pixels) && pixels.size() == ByteSize(info)) {
        info.pixels = std::move(pixels);
        info.pixelsReleased = false;
        std::vector<uint64_t>().swap(info.opaqueWhite);
    } else {
        Reclaim(info);  // nothing to read them from: the rows not given stay blank
    }
}
}  // namespace

void Textures::ReleasePixelsOnUpload(TextureId id) {
    // Uses Slot rather than Get, so marking a clear texture allocates nothing. Pixels already held
    // stay until the next Uploaded call.
    if (TextureInfo* info = Slot(id)) info->releasePixelsOnUpload = true;
}

void Textures::Uploaded(TextureId id) {
    TextureInfo* info = Mutable(id);
    if (!info || !info->releasePixelsOnUpload || info->pixelsReleased) return;
    if (info->format == TextureFormat::Rgba8 && info->pixels.size() == ByteSize(*info)) {
        const size_t texels = static_cast<size_t>(info->width) * info->height;
        // Rounded up to whole 64-bit words: 100 texels need (100 + 63) / 64 = 2 words, and texel
        // 70 is bit 6 of word 1.
        info->opaqueWhite.assign((texels + 63) / 64, 0);
        const uint8_t* p = info->pixels.data();
        for (size_t i = 0; i < texels; ++i, p += 4)
            if ((p[0] & p[1] & p[2] & p[3]) == 255) info->opaqueWhite[i / 64] |= uint64_t{1} << (i % 64);
    }
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(info->pixels);
    info->pixelsReleased = true;
}

bool TextureInfo::IsOpaqueWhite(int x, int y) const {
    if (format != TextureFormat::Rgba8 || x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t i = static_cast<size_t>(y) * width + x;
    if (pixels.size() == static_cast<size_t>(width) * height * 4) {
        const uint8_t* p = pixels.data() + i * 4;
        return (p[0] & p[1] & p[2] & p[3]) == 255;
    }
    // A clear texture whose pixels were never allocated reaches this line too and gives false,
    // which is right for zeros.
    return pixelsReleased && i / 64 < opaqueWhite.size() && (opaqueWhite[i / 64] >> (i % 64) & 1) != 0;
}

void Textures::RestorePixels(TextureId id, std::vector<uint8_t> pixels) {
    TextureInfo* info = Mutable(id);
    if (!info || !info->pixelsReleased || pixels.size() != ByteSize(*info)) return;
    // The version is left alone: these are the pixels the texture already had, so there is nothing
    // new to upload.
    info->pixels = std::move(pixels);
    info->pixelsReleased = false;
    std::vector<uint64_t>().swap(info->opaqueWhite);
}

TextureId Textures::Create(int width, int height, TextureFormat format, const uint8_t* pixels, bool linearFilter) {
    assert(width > 0 && height > 0 && "Texture size must be positive");
    auto info = std::make_unique<TextureInfo>();
    info->width = width;
    info->height = height;
    info->format = format;
    info->linearFilter = linearFilter;
    // Made without pixels, a texture is clear; its room is taken when it is first looked at
    // (Get), so one that nothing reads (a headless game's pictures, which only give their size)
    // costs none.
    if (pixels) {
        info->pixels.resize(ByteSize(*info));
        std::memcpy(info->pixels.data(), pixels, info->pixels.size());
    }
    // Versions start at 1, which leaves 0 free to mean that a backend holds no copy;
    // RowsChangedSince answers false for it.
    info->version = 1;
    info->changes[1 % TextureInfo::kChangesKept] = {1, 0, height};
    auto& slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        // The lowest free slot is reused, so a destroyed texture's id can come back for a new one
        // whose version starts at 1 again.
        if (!slots[i]) {
            slots[i] = std::move(info);
            return TextureId{static_cast<uint32_t>(i + 1)};
        }
    }
    slots.push_back(std::move(info));
    return TextureId{static_cast<uint32_t>(slots.size())};
}

TextureId Textures::CreateRgba(int width, int height, const uint8_t* rgba, bool linearFilter) {
    return Create(width, height, TextureFormat::Rgba8, rgba, linearFilter);
}

TextureId Textures::CreateAlpha(int width, int height, const uint8_t* alpha, bool linearFilter) {
    return Create(width, height, TextureFormat::Alpha8, alpha, linearFilter);
}

const TextureInfo* Textures::Get(TextureId id) {
    TextureInfo* info = Slot(id);
    // A clear texture not looked at before: its pixels now.
    if (info && info->pixels.empty() && !info->pixelsReleased) info->pixels.resize(ByteSize(*info));
    return info;
}

bool Textures::Update(TextureId id, const uint8_t* pixels) {
    auto* info = const_cast<TextureInfo*>(Get(id));
    if (!info || !pixels) return false;
    Reclaim(*info);
    // The length comes from the texture, so the caller's buffer must hold at least ByteSize bytes.
    std::memcpy(info->pixels.data(), pixels, info->pixels.size());
    ++info->version;
    info->changes[info->version % TextureInfo::kChangesKept] = {info->version, 0, info->height};
    return true;
}

namespace {
// The source's row 0 lands in the last row of the image. The pixels must already have their full
// size.
void CopyTurningOver(TextureInfo& info, const uint8_t* bottomFirst) {
    const size_t row = static_cast<size_t>(info.width) * (info.format == TextureFormat::Rgba8 ? 4 : 1);
    for (int y = 0; y < info.height; ++y)
        std::memcpy(info.pixels.data() + row * static_cast<size_t>(info.height - 1 - y),
                    bottomFirst + row * static_cast<size_t>(y), row);
}
}  // namespace

TextureId Textures::CreateFromBottomRows(int width, int height, TextureFormat format, const uint8_t* pixels) {
    TextureId id = Create(width, height, format, nullptr, true);
    // Create left the pixels empty and Mutable allocates them. No version bump is needed, as
    // version 1 already covers the whole image.
    if (pixels) CopyTurningOver(*Mutable(id), pixels);
    return id;
}

bool Textures::UpdateFromBottomRows(TextureId id, const uint8_t* pixels) {
    auto* info = const_cast<TextureInfo*>(Get(id));
    if (!info || !pixels) return false;
    Reclaim(*info);
    CopyTurningOver(*info, pixels);
    ++info->version;
    info->changes[info->version % TextureInfo::kChangesKept] = {info->version, 0, info->height};
    return true;
}

bool Textures::UpdateRowsFromBottomRows(TextureId id, const uint8_t* pixels, int firstRow, int rowCount) {
    auto* info = const_cast<TextureInfo*>(Get(id));
    if (!info || !pixels) return false;
    // With height 10, firstRow 8 and rowCount 5 the range becomes [8, 10). An empty range succeeds
    // without a new version.
    const int from = std::clamp(firstRow, 0, info->height), to = std::clamp(firstRow + rowCount, from, info->height);
    if (to == from) return true;
    // The rows outside the range must survive, so released pixels are read back here rather than
    // merely given room.
    Restore(id, *info);
    const size_t row = static_cast<size_t>(info->width) * (info->format == TextureFormat::Rgba8 ? 4 : 1);
    // The source is indexed by y from the image's bottom row, so `pixels` points at the whole
    // image, not at firstRow.
    for (int y = from; y < to; ++y)
        std::memcpy(info->pixels.data() + row * static_cast<size_t>(info->height - 1 - y),
                    pixels + row * static_cast<size_t>(y), row);
    ++info->version;
    // Bottom-first rows [from, to) are rows [height - to, height - from) from the top.
    info->changes[info->version % TextureInfo::kChangesKept] = {info->version, info->height - to, info->height - from};
    return true;
}

// Changes made through the pointer go unnoticed until RowsChanged is called. Once an upload
// releases the pixels the pointer is dead, so ask for it again before drawing.
uint8_t* Textures::PixelsToChange(TextureId id) {
    TextureInfo* info = Mutable(id);
    if (!info) return nullptr;
    Restore(id, *info);
    return info->pixels.data();
}

bool Textures::RowsChanged(TextureId id, int from, int to) {
    TextureInfo* info = Mutable(id);
    if (!info) return false;
    from = std::clamp(from, 0, info->height);
    to = std::clamp(to, from, info->height);
    if (to == from) return true;
    ++info->version;
    info->changes[info->version % TextureInfo::kChangesKept] = {info->version, from, to};
    return true;
}

bool Textures::RowsChangedSince(const TextureInfo& info, uint32_t version, int& from, int& to) {
    // The ring holds eight changes: from version 2 to 10 the entries 3 to 10 are all still there,
    // while from version 1 entry 2 has been overwritten by 10.
    if (version == 0 || version > info.version || info.version - version > TextureInfo::kChangesKept) return false;
    // Starts as an inverted range that the first change replaces. If `version` is already current
    // the loop does not run, and the result is true with from = height and to = 0.
    from = info.height;
    to = 0;
    for (uint32_t v = version + 1; v <= info.version; ++v) {
        const TextureInfo::Change& c = info.changes[v % TextureInfo::kChangesKept];
        if (c.version != v) return false;
        // The result is one span covering each change, so [2, 5) and [9, 12) give [2, 12),
        // untouched rows between included.
        from = std::min(from, c.from);
        to = std::max(to, c.to);
    }
    return true;
}

void Textures::Destroy(TextureId id) {
    auto& slots = Slots();
    if (id.value == 0 || id.value > slots.size() || !slots[id.value - 1]) return;
    // The slot is emptied but kept, so other ids stay valid. It happens before the callback, which
    // therefore finds the id already unknown.
    slots[id.value - 1].reset();
    if (OnDestroyed) OnDestroyed(id);
}

void Textures::Reset() {
    auto& slots = Slots();
    // Goes through Destroy so that the backend hears of each texture before the list is emptied
    // and ids start from 1 again.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) Destroy(TextureId{static_cast<uint32_t>(i + 1)});
    slots.clear();
}

}  // namespace engine
