#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/mathf.h"

namespace engine {

enum class CanvasScaleMode {
    ConstantPixelSize,    // one canvas unit is scaleFactor pixels
    ScaleWithScreenSize,  // layouts authored at the reference resolution scale to the screen
};

// How a canvas that scales with the screen size picks its scale when the screen's shape differs
// from the reference resolution's.
enum class CanvasScreenMatchMode {
    MatchWidthOrHeight,  // a blend of the width and height ratios (matchWidthOrHeight)
    Expand,              // the smaller ratio: the whole reference rectangle stays on screen, whatever the shape
    Shrink,              // the larger ratio: the reference rectangle covers the screen, its edges may be cut
};

// A screen-space overlay: the root of a UI tree drawn over the scene. Root canvases are drawn
// in ascending sorting order, equal orders in hierarchy order; a nested canvas draws with its
// parent unless it overrides the sorting. The root canvas's rectangle covers the screen.
class Canvas : public Behaviour {
public:
    std::string_view TypeName() const override { return "Canvas"; }
    void Fields(FieldVisitor& visitor) override;

    int GetSortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) {
        _sortingOrder = order;
        GameObject::NoteTreeChanged();
    }
    bool GetOverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) {
        _overrideSorting = value;
        GameObject::NoteTreeChanged();
    }

    CanvasScaleMode GetScaleMode() const { return _scaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { _scaleMode = mode; }
    const Vector2& GetReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(const Vector2& r) { _referenceResolution = r; }
    CanvasScreenMatchMode GetScreenMatchMode() const { return _screenMatchMode; }
    void SetScreenMatchMode(CanvasScreenMatchMode mode) { _screenMatchMode = mode; }
    // With MatchWidthOrHeight: 0 matches the width, 1 the height, between them a logarithmic blend.
    float GetMatchWidthOrHeight() const { return _matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float m) { _matchWidthOrHeight = Mathf::Clamp01(m); }
    void SetConstantScaleFactor(float f) { _constantScaleFactor = f; }

    // Graphic raycasts against this canvas (the event system); on by default.
    bool GetRaycastEnabled() const { return _raycastEnabled; }
    void SetRaycastEnabled(bool value) {
        _raycastEnabled = value;
        GameObject::NoteTreeChanged();
    }

    // Pixels per canvas unit for a screen of the given size.
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
    // Root canvases and nested canvases that override sorting are drawn on their own.
    bool IsRootCanvas() const;
    bool DrawsSeparately() const { return IsRootCanvas() || _overrideSorting; }

    void OnEnable() override;
    void OnDisable() override;

private:
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    CanvasScaleMode _scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 _referenceResolution{1080, 1920};
    CanvasScreenMatchMode _screenMatchMode = CanvasScreenMatchMode::MatchWidthOrHeight;
    float _matchWidthOrHeight = 0;
    float _constantScaleFactor = 1;
    bool _raycastEnabled = true;
};

// Multiplies the alpha of everything under it and decides whether that part of the tree is
// interactable and takes raycasts. Groups nest unless one ignores its parents.
class CanvasGroup : public Behaviour {
public:
    std::string_view TypeName() const override { return "CanvasGroup"; }
    void Fields(FieldVisitor& visitor) override;

    float GetAlpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = Mathf::Clamp01(alpha); }
    bool GetInteractable() const { return _interactable; }
    void SetInteractable(bool value);
    bool GetBlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) {
        _blocksRaycasts = value;
        GameObject::NoteTreeChanged();
    }
    bool GetIgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) {
        _ignoreParentGroups = value;
        GameObject::NoteTreeChanged();
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshSelectables();

    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

// Clips the drawing and the raycasts of its children to its rectangle (axis-aligned on
// screen) while enabled. Graphics that are not maskable ignore it.
class RectMask : public Behaviour {
public:
    std::string_view TypeName() const override { return "RectMask"; }
    // Screen rectangle x, y, width, height in pixels.
    Vector4 GetClipRect() const;
};

}  // namespace engine
