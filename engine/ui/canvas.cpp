/*
 * Holds the working parts of canvases, alpha groups and rectangle masks. A canvas exposes its
 * settings to a field visitor, derives its pixel scale from the screen size and is registered with
 * the UI system while enabled. A group pushes changes of its interactable state down to the
 * buttons below it, which do not poll for them here.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Canvas::Fields(FieldVisitor& visitor) {
    visitor.Visit("sortingOrder", _sortingOrder);
    visitor.Visit("overrideSorting", _overrideSorting);
    // The enum passes through a local int so that the visitor can read or replace it. Any value
    // other than 0 ends up as ScaleWithScreenSize.
    int mode = static_cast<int>(_scaleMode);
    visitor.Visit("scaleMode", mode);
    _scaleMode = mode == 0 ? CanvasScaleMode::ConstantPixelSize : CanvasScaleMode::ScaleWithScreenSize;
    visitor.Visit("referenceResolution", _referenceResolution);
    int match = static_cast<int>(_screenMatchMode);
    visitor.Visit("screenMatchMode", match);
    _screenMatchMode = match == 1   ? CanvasScreenMatchMode::Expand
                       : match == 2 ? CanvasScreenMatchMode::Shrink
                                    : CanvasScreenMatchMode::MatchWidthOrHeight;
    visitor.Visit("matchWidthOrHeight", _matchWidthOrHeight);
    visitor.Visit("scaleFactor", _constantScaleFactor);
    visitor.Visit("raycastEnabled", _raycastEnabled);
}

float Canvas::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    // Sizes of zero or less would break the divisions and logarithms below, so they fall back to
    // the constant factor, or to 1 if that is not positive either.
    if (_scaleMode == CanvasScaleMode::ConstantPixelSize || _referenceResolution.x <= 0 ||
        _referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return _constantScaleFactor > 0 ? _constantScaleFactor : 1.f;
    const float widthRatio = screenWidth / _referenceResolution.x;
    const float heightRatio = screenHeight / _referenceResolution.y;
    if (_screenMatchMode == CanvasScreenMatchMode::Expand) return std::min(widthRatio, heightRatio);
    if (_screenMatchMode == CanvasScreenMatchMode::Shrink) return std::max(widthRatio, heightRatio);
    // Blending logarithms treats doubling and halving as equal and opposite: ratios of 2 and 0.5
    // with a match of 0.5 give 1, where a plain average would give 1.25.
    float logWidth = std::log2(widthRatio);
    float logHeight = std::log2(heightRatio);
    return std::exp2(logWidth + (logHeight - logWidth) * _matchWidthOrHeight);
}

bool Canvas::IsRootCanvas() const {
    // Starts at the parent, so the canvas does not find itself.
    for (Transform* t = GetTransform().GetParent(); t; t = t->GetParent())
        if (t->GetGameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() { UiSystem::Instance().RegisterCanvas(this); }
void Canvas::OnDisable() { UiSystem::Instance().UnregisterCanvas(this); }

void CanvasGroup::Fields(FieldVisitor& visitor) {
    visitor.Visit("alpha", _alpha);
    visitor.Visit("interactable", _interactable);
    visitor.Visit("blocksRaycasts", _blocksRaycasts);
    visitor.Visit("ignoreParentGroups", _ignoreParentGroups);
}

void CanvasGroup::SetInteractable(bool value) {
    if (value == _interactable) return;
    _interactable = value;
    RefreshSelectables();
}

// Switching the group on or off can change whether buttons below are interactable, so their tints
// are applied again.
void CanvasGroup::OnEnable() { RefreshSelectables(); }
void CanvasGroup::OnDisable() { RefreshSelectables(); }

void CanvasGroup::RefreshSelectables() {
    std::vector<Button*> buttons;
    GetGameObject().GetComponentsInChildren(buttons, true);
    for (Button* b : buttons) b->RefreshTransition();
}

Vector4 RectMask::GetClipRect() const {
    RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
    // Without a RectTransform the result is a rectangle of no area.
    return rect ? rect->GetScreenRect() : Vector4(0);
}

}  // namespace engine
