#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/render/material.h"

namespace crayon {

class DotBehaviour;

// One dot section: a row of dots along the section's negative local z, 0.35 apart, following
// the placement curve sideways. Each dot touched is worth 1 / N of a full boost bar; the
// section's own trigger at its end tells the crayon that the section is over.
class ConnectDotsController : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "ConnectDotsController"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float kDotSpacing = 0.35f;

    // Lays the dots out and sets each one up.
    void SetDots();
    // The dot's share and whether it is the last of the row. The dots after it (behind the
    // crayon) are marked missed. A dot counts once: a dot already collected or missed gives 0.
    std::pair<float, bool> OnADotCollected(DotBehaviour& dot);
    // The fraction of the dots collected.
    float CheckProgress() const;
    int CollectedCount() const;

    void Start() override;

    std::vector<engine::ObjectRef<DotBehaviour>> _connectDots;
    engine::AssetRef<engine::Material> _emptyMat;
    engine::AssetRef<engine::Material> _fillMat;
    engine::AssetRef<engine::Material> _missedMat;
    engine::AnimationCurve _dotPlacementCurve;
};

}  // namespace crayon
