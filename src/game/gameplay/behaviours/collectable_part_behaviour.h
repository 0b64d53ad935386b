#pragma once

#include <string_view>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "src/game/gameplay/models/crayon_color_data.h"

namespace crayon {

class CrayonPartBehaviour;

// A crayon piece lying on the track: a few parts over a decorative tip that tilt, spin and bob
// until the crayon touches the piece and takes the parts over.
class CollectablePartBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "CollectablePartBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    // Switches the piece off (collider, tip) and plays its burst; the crayon then takes the
    // parts out of CrayonPartList one by one.
    void OnCollected();
    bool IsCollected() const { return _collected; }
    // Authoring: stacks the held parts on (0, 0.42, 0) and gives them `_colorsList`'s colours.
    void SetPositions();

    void Start() override;
    void OnDisable() override;

    std::vector<CrayonColors> _colorsList;
    engine::AssetRef<engine::Template> _crayonPart;
    engine::ObjectRef<engine::GameObject> _crayonTip;
    engine::ObjectRef<engine::ParticleSystem> _collectedParticle;
    // Bottom first.
    std::vector<engine::ObjectRef<CrayonPartBehaviour>> CrayonPartList;

private:
    void StartIdle();

    bool _collected = false;
};

}  // namespace crayon
