#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/draw_list_2d.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"
#include "engine/ui/texture_provider.h"

namespace engine {

class Canvas;
class Font;
class RectMask;
class GlyphAtlas;
class Transform;

// A sprite ready to draw: the texture that holds it now.
struct ResolvedSprite {
    uint32_t texture = 0;
    Vector4 uvRect{0, 0, 1, 1};
    Vector2 size{0};
    Vector4 border{0};
};

// The UI of the process: the screen it lays out to, the enabled canvases, fonts, the glyph
// atlas and the generated sprites. Each frame the draw step walks the canvases in sorting order
// (then hierarchy order), lays out their rectangles and fills one DrawList2D. Raycasts test the
// graphics that can be hit, gathered by the same walk in the same order only when the trees of
// the enabled canvases have changed since (GameObject::WatchedTreeVersion: each enabled canvas
// is watched), and take the topmost hit.
class UiSystem {
public:
    static UiSystem& Instance();
    // Forgets canvases and every texture made through the provider (tests, app start).
    void Reset();

    // Screen
    void SetScreen(int width, int height, float dpi = 160);
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }
    float Dpi() const { return _dpi; }

    // Textures. The provider stays owned by the caller; null returns to the texture registry
    // (the default), whose pixels tests read back with Textures::Get.
    void SetTextureProvider(ITextureProvider* provider);
    ITextureProvider& TextureProvider() { return *_provider; }
    ResolvedSprite Resolve(const Sprite& sprite);

    // Fonts, by file name without extension under the font folder ("DejaVuSans"). Null and an
    // error in the log when the file cannot be read; tried once per folder. A font once read
    // lives as long as the process; the shipped default faces are the very fonts 3D labels use.
    void SetFontDirectory(std::string path);
    Font* GetFont(std::string_view name);
    int FontIndex(const Font* font) const;
    Font* FontAt(int index) const;
    GlyphAtlas& Atlas();
    uint32_t AtlasTexture();

    // Frame
    // Lays out every canvas (rectangles and transforms) without drawing.
    void UpdateLayout();
    // Lays out and fills the draw list for this frame, then uploads a changed glyph atlas.
    const DrawList2D& BuildDrawList();
    const DrawList2D& GetDrawList() const { return _drawList; }

    // The topmost graphic at the screen point that takes raycasts, or null.
    Graphic* Raycast(const Vector2& screenPoint);
    // How many graphics raycasts test now (gathering them first when the trees changed).
    size_t RaycastTargetCount();

    // Canvas side.
    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    // Canvases drawn on their own, in draw order.
    const std::vector<Canvas*>& SortedCanvases();

    UiSystem();
    ~UiSystem();

private:
    struct WalkState {
        float alpha = 1;
        bool blocksRaycasts = true;
        bool clip = false;
        Vector4 clipRect{0};
    };
    template <class Visit>
    void Walk(Visit&& visit);
    template <class Visit>
    void WalkNode(Transform& node, const Canvas& canvas, WalkState state, Visit& visit, bool isCanvasRoot);
    WalkState InheritedState(const Canvas& canvas) const;
    void LayoutRootCanvas(Canvas& canvas);
    void NoteOpaqueRect(const Vector4& screenRect);
    void GatherRaycastTargets();
    void DropTextures();

    int _screenWidth = 720, _screenHeight = 1280;
    float _dpi = 160;
    RegistryTextureProvider _registryProvider;
    ITextureProvider* _provider = &_registryProvider;
    std::vector<Canvas*> _canvases;
    std::vector<Canvas*> _sorted;
    DrawList2D _drawList;
    // Opaque full-width bands of this frame's list (bottom, top), from _bandsStart on.
    static constexpr int kMaxBands = 32;
    Vector2 _bands[kMaxBands];
    int _bandCount = 0;
    DrawList2D::Mark _bandsStart;
    std::string _fontDirectory;
    struct FontSlot;
    std::vector<std::unique_ptr<FontSlot>> _fonts;
    std::unique_ptr<GlyphAtlas> _atlas;
    // A provider other than the registry gets a copy of the atlas of its own, in its
    // bottom-first rows (the registry's provider draws from the atlas's own texture).
    uint32_t _atlasCopy = 0;
    std::vector<uint8_t> _atlasRows;
    void CopyAtlasRows(int from, int to);
    struct ShapeSlot {
        bool made = false;
        ResolvedSprite sprite;
    };
    std::vector<ShapeSlot> _shapes;
    // The graphics raycasts can hit, bottom to top, with the masks that clip each (a range of
    // _raycastMasks), as of GameObject::WatchedTreeVersion() == _raycastVersion.
    struct RaycastTarget {
        Graphic* graphic;
        uint32_t firstMask, maskCount;
    };
    std::vector<RaycastTarget> _raycastTargets;
    std::vector<const RectMask*> _raycastMasks;
    uint64_t _raycastVersion = 0;
};

}  // namespace engine
