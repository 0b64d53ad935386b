/*
 * Fits an object into its parent as one centred, uniformly scaled frame, and copies one text's
 * string into another. Fit asks ParentSize for the room available, derives a single scale and size
 * from it, and writes them to the object's own rectangle and transform. Sync compares the two
 * strings before it writes.
 */
#include "src/game/screens/elements/screen_layout.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace crayon {

void ReferenceFrame::Fields(engine::FieldVisitor& visitor) { visitor.Visit("_referenceSize", _referenceSize); }

namespace {

// The parent's size in its own units. A root canvas that has not been laid out yet still has
// its authored size, so its size is taken from the screen instead.
engine::Vector2 ParentSize(engine::Transform& transform) {
    engine::Transform* parent = transform.GetParent();
    if (!parent) return engine::Vector2(0);
    if (auto* canvas = parent->GetGameObject().GetComponent<engine::Canvas>(); canvas && canvas->IsRootCanvas()) {
        const auto& ui = engine::UiSystem::Instance();
        const float w = static_cast<float>(ui.ScreenWidth()), h = static_cast<float>(ui.ScreenHeight());
        const float scale = canvas->ComputeScaleFactor(w, h);
        if (scale > 0) return engine::Vector2(w / scale, h / scale);
    }
    auto* rect = parent->GetGameObject().GetComponent<engine::RectTransform>();
    return rect ? rect->GetSize() : engine::Vector2(0);
}

}  // namespace

void ReferenceFrame::Fit() {
    auto* rect = GetGameObject().GetComponent<engine::RectTransform>();
    // Both size checks guard the divisions below; when either fails, the last layout stays as it
    // is.
    if (!rect || _referenceSize.x <= 0 || _referenceSize.y <= 0) return;
    const engine::Vector2 parent = ParentSize(GetTransform());
    if (parent.x <= 0 || parent.y <= 0) return;
    // A parent of 1080 by 1440 against a 1080 by 1920 reference gives a scale of 0.75 and a size
    // of 1440 by 1920, which covers 1080 by 1440 once scaled. The cap of 1 means a larger parent
    // widens the frame instead of magnifying it.
    const float scale = std::min({1.f, parent.x / _referenceSize.x, parent.y / _referenceSize.y});
    const engine::Vector2 size = parent / scale;
    // Only real changes are written, so a steady screen costs no layout work.
    if (rect->GetAnchorMin() != engine::Vector2(0.5f) || rect->GetAnchorMax() != engine::Vector2(0.5f))
        rect->SetAnchors(engine::Vector2(0.5f), engine::Vector2(0.5f));
    if (rect->GetPivot() != engine::Vector2(0.5f)) rect->SetPivot(engine::Vector2(0.5f));
    if (rect->GetAnchoredPosition() != engine::Vector2(0)) rect->SetAnchoredPosition(engine::Vector2(0));
    // The tolerance absorbs rounding from the division, which could otherwise cause a write on
    // every frame.
    if (std::abs(rect->GetSizeDelta().x - size.x) > 0.01f || std::abs(rect->GetSizeDelta().y - size.y) > 0.01f)
        rect->SetSizeDelta(size);
    const engine::Vector3 local(scale, scale, 1);
    if (GetTransform().GetLocalScale() != local) GetTransform().SetLocalScale(local);
}

void MirrorText::Fields(engine::FieldVisitor& visitor) { visitor.Visit("_source", _source); }

void MirrorText::Sync() {
    engine::Text* source = _source.Get();
    auto* own = GetGameObject().GetComponent<engine::Text>();
    if (!source || !own || source == own) return;
    if (own->GetText() != source->GetText()) own->SetText(source->GetText());
}

}  // namespace crayon
