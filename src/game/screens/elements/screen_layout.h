#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace crayon {

// Lays its object over the parent's rectangle as a frame of at least the reference size: on a
// screen smaller than the reference in either direction the frame grows in canvas units and is
// scaled down as a whole, so a layout authored for the reference portrait screen keeps its
// proportions on every shape (tall phones, tablets, landscape windows) while its anchors still
// follow the screen's edges. Two frames with the same reference under full-screen parents lay
// out identically, whatever their canvases' scaling.
class ReferenceFrame : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "ReferenceFrame"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void SetReferenceSize(const engine::Vector2& size) { _referenceSize = size; }
    const engine::Vector2& ReferenceSize() const { return _referenceSize; }
    // Fits now (it also does on enabling and after every frame's updates).
    void Fit();

    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }

private:
    engine::Vector2 _referenceSize{1080, 1920};
};

// A text that shows what another text shows, for a text animated as a whole: the layer that
// code writes carries the other layer as its child, so both move and scale as one (a face drawn
// over its shadow parent). Texts that stand still take a TextShadow sibling instead. Copies only
// when the source changed.
class MirrorText : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "MirrorText"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void SetSource(engine::Text* source) { _source.Reset(source); }
    void Sync();

    void OnEnable() override { Sync(); }
    void LateUpdate() override { Sync(); }

private:
    engine::ObjectRef<engine::Text> _source;
};

}  // namespace crayon
