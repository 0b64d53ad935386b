#include "engine/ui/ui_system.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <filesystem>

#include "engine/core/asset_root.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/transform.h"
#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/procedural_sprites.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct UiSystem::FontSlot {
    std::string name;
    std::shared_ptr<Font> font;  // null when loading failed
};

namespace {

// Rectangles are x, y, width, height. Two that do not meet give size zero, not a negative one: x 0
// to 10 against x 20 to 25 gives x0 = 20, x1 = 10 and width 0.
Vector4 Intersect(const Vector4& a, const Vector4& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool Contains(const Vector4& r, const Vector2& p) {
    return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

// Position of a transform in the scene's hierarchy as sibling indices from its root.
int HierarchyPath(const Transform& t, std::array<int, 64>& out) {
    int depth = 0;
    // Indices are gathered from the node upwards, then reversed so that two paths can be compared
    // from the root down.
    for (const Transform* p = &t; p && depth < 64; p = p->GetParent()) out[depth++] = p->GetSiblingIndex();
    std::reverse(out.begin(), out.begin() + depth);
    return depth;
}

// The first differing index decides, whatever the depths: {0, 2, 5} comes before {0, 3} because 2
// < 3.
bool HierarchyBefore(const Transform& a, const Transform& b) {
    std::array<int, 64> pa, pb;
    int da = HierarchyPath(a, pa), db = HierarchyPath(b, pb);
    for (int i = 0; i < std::min(da, db); ++i)
        if (pa[i] != pb[i]) return pa[i] < pb[i];
    return da < db;  // a parent before its children
}

}  // namespace

UiSystem& UiSystem::Instance() {
    static UiSystem instance;
    return instance;
}

UiSystem::UiSystem() : _fontDirectory((AssetRoot() / "fonts").string()) {
    _canvases.reserve(32);
    _sorted.reserve(32);
}

// Defined here and not in the header, where FontSlot and GlyphAtlas are incomplete types that
// unique_ptr could not delete.
UiSystem::~UiSystem() = default;

void UiSystem::Reset() {
    _raycastTargets.clear();
    _raycastMasks.clear();
    _raycastVersion = 0;
    _canvases.clear();
    GameObject::UnwatchAll();
    _sorted.clear();
    _drawList.Clear();
    DropTextures();
    _provider = &_registryProvider;
}

void UiSystem::SetScreen(int width, int height, float dpi) {
    if (width != _screenWidth || height != _screenHeight) GameObject::NoteTreeChanged();
    _screenWidth = std::max(1, width);
    _screenHeight = std::max(1, height);
    _dpi = dpi > 0 ? dpi : 160;
}

void UiSystem::DropTextures() {
    for (ShapeSlot& slot : _shapes)
        if (slot.made && slot.sprite.texture) _provider->DestroyTexture(slot.sprite.texture);
    _shapes.clear();
    if (_atlasCopy) _provider->DestroyTexture(_atlasCopy);
    _atlasCopy = 0;
    _atlasRows = {};
    if (_atlas) _atlas->Clear();
}

void UiSystem::SetTextureProvider(ITextureProvider* provider) {
    ITextureProvider* next = provider ? provider : &_registryProvider;
    if (next == _provider) return;
    // The old provider has to destroy its textures before it is replaced, because ids mean nothing
    // to another provider.
    DropTextures();
    _provider = next;
}

ResolvedSprite UiSystem::Resolve(const Sprite& sprite) {
    if (sprite.shape == SpriteShape::None) return {sprite.texture, sprite.uvRect, sprite.size, sprite.border};
    size_t index = static_cast<size_t>(sprite.shape);
    if (_shapes.size() <= index) _shapes.resize(static_cast<size_t>(SpriteShape::Vibrate) + 1);
    ShapeSlot& slot = _shapes[index];
    if (!slot.made) {
        ShapeBitmap bitmap = GenerateShape(sprite.shape);
        slot.sprite.texture =
            _provider->CreateTexture(TextureFormat::Rgba8, bitmap.width, bitmap.height, bitmap.rgba.data());
        slot.sprite.size = Vector2(bitmap.width, bitmap.height);
        slot.sprite.border = bitmap.border;
        slot.made = true;
    }
    return slot.sprite;
}

void UiSystem::SetFontDirectory(std::string path) {
    _fontDirectory = std::move(path);
    // Fonts already read stay (texts hold them); the ones that could not be read are tried again.
    _fonts.erase(
        std::remove_if(_fonts.begin(), _fonts.end(), [](const std::unique_ptr<FontSlot>& f) { return !f->font; }),
        _fonts.end());
}

Font* UiSystem::GetFont(std::string_view name) {
    for (auto& slot : _fonts)
        if (slot->name == name) return slot->font.get();
    auto slot = std::make_unique<FontSlot>();
    slot->name.assign(name);
    std::string path = _fontDirectory + "/" + slot->name + ".ttf";
    // A missing bold face is no error (bold runs use the regular one), and Font::Load would
    // log one, so only files that are there are read.
    bool optional = name.size() >= 5 && name.substr(name.size() - 5) == "-Bold";
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        if (path == Font::DefaultFontPath(false)) slot->font = Font::Default();
        else if (path == Font::DefaultFontPath(true)) slot->font = Font::DefaultBold();
        else slot->font = Font::Load(path);
        if (slot->font && slot->font->Name().empty()) slot->font->SetName(slot->name);
    }
    if (!slot->font && !optional)
        Debug::LogError("[UiSystem] Font \"" + slot->name + "\" could not be read from " + path);
    Font* result = slot->font.get();
    _fonts.push_back(std::move(slot));
    return result;
}

int UiSystem::FontIndex(const Font* font) const {
    for (size_t i = 0; i < _fonts.size(); ++i)
        if (_fonts[i]->font.get() == font) return static_cast<int>(i);
    return -1;
}

Font* UiSystem::FontAt(int index) const {
    return index >= 0 && index < static_cast<int>(_fonts.size()) ? _fonts[index]->font.get() : nullptr;
}

GlyphAtlas& UiSystem::Atlas() {
    if (!_atlas) _atlas = std::make_unique<GlyphAtlas>();
    return *_atlas;
}

// The atlas's own registry texture, which its glyphs are drawn into (the one copy of them), or
// another provider's copy of it.
uint32_t UiSystem::AtlasTexture() {
    GlyphAtlas& atlas = Atlas();
    if (_provider == &_registryProvider) return atlas.Texture().value;
    if (!_atlasCopy) {
        CopyAtlasRows(0, atlas.Size());
        _atlasCopy = _provider->CreateTexture(TextureFormat::Alpha8, atlas.Size(), atlas.Size(), _atlasRows.data());
    }
    return _atlasCopy;
}

// Bottom-first rows [from, to) of the atlas into _atlasRows (the registry keeps rows from the top).
void UiSystem::CopyAtlasRows(int from, int to) {
    GlyphAtlas& atlas = Atlas();
    const size_t size = static_cast<size_t>(atlas.Size());
    _atlasRows.resize(size * size);
    const TextureInfo* info = Textures::Get(atlas.Texture());
    if (!info || info->pixels.size() != size * size) return;
    for (int row = from; row < to; ++row)
        std::memcpy(&_atlasRows[static_cast<size_t>(row) * size], &info->pixels[(size - 1 - row) * size], size);
}

void UiSystem::RegisterCanvas(Canvas* canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), canvas) == _canvases.end()) {
        _canvases.push_back(canvas);
        GameObject::Watch(canvas->GetGameObject());
    }
    GameObject::NoteTreeChanged();
}

void UiSystem::UnregisterCanvas(Canvas* canvas) {
    auto it = std::find(_canvases.begin(), _canvases.end(), canvas);
    if (it != _canvases.end()) {
        _canvases.erase(it);
        GameObject::Unwatch(canvas->GetGameObject());
    }
    GameObject::NoteTreeChanged();
}

// Refills and returns the shared _sorted, so a caller's reference changes with the next call.
// Nothing may call this from inside a walk, which is iterating over the same vector.
const std::vector<Canvas*>& UiSystem::SortedCanvases() {
    _sorted.clear();
    for (Canvas* c : _canvases)
        if (c->IsActiveAndEnabled() && c->DrawsSeparately() && !c->IsDestroyRequested()) _sorted.push_back(c);
    // Insertion sort: stable, and unlike std::stable_sort it needs no buffer (a frame allocates
    // nothing); there are only a handful of canvases.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->GetSortingOrder() != b->GetSortingOrder()) return a->GetSortingOrder() < b->GetSortingOrder();
        return HierarchyBefore(a->GetTransform(), b->GetTransform());
    };
    for (size_t i = 1; i < _sorted.size(); ++i)
        for (size_t j = i; j > 0 && before(_sorted[j], _sorted[j - 1]); --j) std::swap(_sorted[j], _sorted[j - 1]);
    return _sorted;
}

void UiSystem::LayoutRootCanvas(Canvas& canvas) {
    RectTransform* rect = canvas.GetGameObject().GetComponent<RectTransform>();
    float w = static_cast<float>(_screenWidth), h = static_cast<float>(_screenHeight);
    float scale = canvas.ComputeScaleFactor(w, h);
    Transform& t = canvas.GetTransform();
    if (t.GetLocalScale() != Vector3(scale, scale, 1)) t.SetLocalScale({scale, scale, 1});
    if (!rect) return;
    if (rect->GetAnchorMin() != Vector2(0) || rect->GetAnchorMax() != Vector2(0))
        rect->SetAnchors(Vector2(0), Vector2(0));
    if (rect->GetPivot() != Vector2(0.5f)) rect->SetPivot(Vector2(0.5f));
    Vector2 size(w / scale, h / scale);
    if (rect->GetSizeDelta() != size) rect->SetSizeDelta(size);
    if (rect->GetAnchoredPosition() != Vector2(w * 0.5f, h * 0.5f)) rect->SetAnchoredPosition({w * 0.5f, h * 0.5f});
    rect->ApplyLayout();
}

// Alpha, raycast blocking and clipping handed down from above a canvas that draws on its own.
UiSystem::WalkState UiSystem::InheritedState(const Canvas& canvas) const {
    WalkState state;
    bool groupsDone = false;
    // Starts at the parent, because WalkNode applies the canvas's own group and mask. Groups
    // multiply upwards until one ignores its parents; masks go on being intersected to the root,
    // since that flag does not concern clipping.
    for (Transform* t = canvas.GetTransform().GetParent(); t; t = t->GetParent()) {
        GameObject& go = t->GetGameObject();
        if (!groupsDone)
            if (CanvasGroup* g = go.GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
                state.alpha *= g->GetAlpha();
                state.blocksRaycasts = state.blocksRaycasts && g->GetBlocksRaycasts();
                groupsDone = g->GetIgnoreParentGroups();
            }
        if (RectMask* m = go.GetComponent<RectMask>(); m && m->IsEnabled()) {
            Vector4 r = m->GetClipRect();
            state.clipRect = state.clip ? Intersect(state.clipRect, r) : r;
            state.clip = true;
        }
    }
    return state;
}

template <class Visit>
void UiSystem::WalkNode(Transform& node, const Canvas& canvas, WalkState state, Visit& visit, bool isCanvasRoot) {
    GameObject& go = node.GetGameObject();
    if (!go.ActiveSelf() || go.IsDestroyRequested()) return;
    if (!isCanvasRoot) {
        if (Canvas* nested = go.GetComponent<Canvas>(); nested && nested->IsEnabled() && nested->GetOverrideSorting())
            return;
        if (RectTransform* rect = go.GetComponent<RectTransform>()) rect->ApplyLayout();
    }
    // Groups apply to the object's own graphic and to everything below it.
    if (CanvasGroup* group = go.GetComponent<CanvasGroup>(); group && group->IsEnabled()) {
        if (group->GetIgnoreParentGroups()) {
            state.alpha = group->GetAlpha();
            state.blocksRaycasts = group->GetBlocksRaycasts();
        } else {
            state.alpha *= group->GetAlpha();
            state.blocksRaycasts = state.blocksRaycasts && group->GetBlocksRaycasts();
        }
    }
    for (auto& component : go.Components()) {
        auto* graphic = ComponentCast<Graphic>(component.get());
        if (graphic && graphic->IsEnabled() && !graphic->IsDestroyRequested()) visit(*graphic, state, canvas);
    }
    if (RectMask* mask = go.GetComponent<RectMask>(); mask && mask->IsEnabled()) {
        Vector4 r = mask->GetClipRect();
        state.clipRect = state.clip ? Intersect(state.clipRect, r) : r;
        state.clip = true;
    }
    const auto& children = node.Children();
    for (size_t i = 0; i < children.size(); ++i) WalkNode(*children[i], canvas, state, visit, false);
}

template <class Visit>
void UiSystem::Walk(Visit&& visit) {
    const std::vector<Canvas*>& canvases = SortedCanvases();
    for (size_t i = 0; i < canvases.size(); ++i) {
        Canvas& canvas = *canvases[i];
        WalkState state;
        if (canvas.IsRootCanvas()) {
            LayoutRootCanvas(canvas);
        } else {
            if (RectTransform* rect = canvas.GetGameObject().GetComponent<RectTransform>()) rect->ApplyLayout();
            state = InheritedState(canvas);
        }
        WalkNode(canvas.GetTransform(), canvas, state, visit, true);
    }
}

// The visitor does nothing because the walk itself applies the rectangles.
void UiSystem::UpdateLayout() {
    Walk([](Graphic&, const WalkState&, const Canvas&) {});
}

const DrawList2D& UiSystem::BuildDrawList() {
    GlyphAtlas& atlas = Atlas();
    for (int attempt = 0; attempt < 2; ++attempt) {
        _drawList.Clear();
        atlas.ClearOverflowed();
        _bandCount = 0;
        Walk([this](Graphic& graphic, const WalkState& state, const Canvas&) {
            UiDrawContext context{state.alpha, state.clip, state.clipRect};
            Vector4 opaque;
            if (graphic.OpaqueScreenRect(context, opaque)) NoteOpaqueRect(opaque);
            graphic.Populate(_drawList, context);
        });
        // A full atlas started over during the walk: what was drawn before that points at
        // glyphs that are gone, so the frame is built once more.
        if (!atlas.Overflowed()) break;
    }
    _drawList.MergeCommands();
    // Only the rows new glyphs went into are uploaded: a glyph or two, not the whole megabyte.
    if (_atlasCopy && atlas.Dirty()) {
        CopyAtlasRows(atlas.DirtyFrom(), atlas.DirtyTo());
        _provider->UpdateTextureRows(_atlasCopy, _atlasRows.data(), atlas.DirtyFrom(),
                                     atlas.DirtyTo() - atlas.DirtyFrom());
    }
    atlas.Publish();
    return _drawList;
}

// Opaque graphics that span the screen's width (a panel's background, whole or in bands) are
// gathered, from the first of them on, until together they cover the screen's height: then
// nothing drawn before the first one shows. That is dropped, and the list tells the backend to
// skip the scene and the lists below it as well.
void UiSystem::NoteOpaqueRect(const Vector4& r) {
    const float width = static_cast<float>(_screenWidth), height = static_cast<float>(_screenHeight);
    if (r.x > 0 || r.x + r.z < width) return;
    if (r.y <= 0 && r.y + r.w >= height) _bandCount = 0;  // covers all on its own: drop up to it
    // When the array is full, further partial bands are ignored, which only forgoes the saving. A
    // graphic that covers the screen alone has reset the count just above and still gets in.
    if (_bandCount == kMaxBands) return;
    if (_bandCount == 0) _bandsStart = _drawList.GetMark();
    _bands[_bandCount++] = {r.y, r.y + r.w};
    // Sweep up from the bottom edge over whatever band reaches beyond the covered height.
    constexpr float kSeam = 1e-3f;
    // Bands may arrive in any order, so passes repeat until none extends the cover. On a 1280 high
    // screen, (600, 1280) and then (0, 600) reach 600 in the first pass and 1280 in the second. A
    // gap wider than kSeam stops the sweep.
    float covered = 0;
    for (bool grew = true; grew && covered < height;) {
        grew = false;
        for (int i = 0; i < _bandCount; ++i)
            if (_bands[i].x <= covered + kSeam && _bands[i].y > covered) {
                covered = _bands[i].y;
                grew = true;
            }
    }
    if (covered < height) return;
    _drawList.DropBefore(_bandsStart);
    _drawList.SetCoversScreen(true);
    // Gathering starts afresh, so graphics drawn later can cover the screen again and drop more.
    _bandCount = 0;
}

void UiSystem::GatherRaycastTargets() {
    _raycastTargets.clear();
    _raycastMasks.clear();
    Walk([this](Graphic& graphic, const WalkState& state, const Canvas& canvas) {
        if (!canvas.GetRaycastEnabled() || !graphic.IsRaycastTarget() || !state.blocksRaycasts) return;
        RaycastTarget target{&graphic, static_cast<uint32_t>(_raycastMasks.size()), 0};
        // The masks the walk clips the graphic with: those on the objects above it, up to its
        // root canvas (a canvas drawn on its own inherits the masks above it as well).
        if (state.clip && graphic.IsMaskable()) {
            const GameObject& top = canvas.GetGameObject();
            const bool root = canvas.IsRootCanvas();
            if (!(root && &graphic.GetGameObject() == &top))
                for (const Transform* t = graphic.GetTransform().GetParent(); t; t = t->GetParent()) {
                    const GameObject& go = t->GetGameObject();
                    if (const RectMask* mask = go.GetComponent<RectMask>(); mask && mask->IsEnabled())
                        _raycastMasks.push_back(mask);
                    if (root && &go == &top) break;
                }
            target.maskCount = static_cast<uint32_t>(_raycastMasks.size()) - target.firstMask;
        }
        _raycastTargets.push_back(target);
    });
    _raycastVersion = GameObject::WatchedTreeVersion();
}

size_t UiSystem::RaycastTargetCount() {
    if (_raycastVersion != GameObject::WatchedTreeVersion()) GatherRaycastTargets();
    return _raycastTargets.size();
}

Graphic* UiSystem::Raycast(const Vector2& screenPoint) {
    if (_raycastVersion != GameObject::WatchedTreeVersion()) GatherRaycastTargets();
    for (size_t i = _raycastTargets.size(); i-- > 0;) {
        const RaycastTarget& target = _raycastTargets[i];
        bool clipped = false;
        for (uint32_t m = 0; m < target.maskCount && !clipped; ++m)
            clipped = !Contains(_raycastMasks[target.firstMask + m]->GetClipRect(), screenPoint);
        if (!clipped && target.graphic->Raycast(screenPoint)) return target.graphic;
    }
    return nullptr;
}

ENGINE_PROCESS_STATE_RESET(UiSystem, ProcessState::kDefault) { UiSystem::Instance().Reset(); }

}  // namespace engine
