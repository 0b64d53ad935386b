#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace crayon {

class ConnectDotsController;

// One dot of a dot section: waiting, then collected (it pops and takes the filled material)
// or missed (it turns grey and shakes once).
class DotBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "DotBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void DotInit(int orderNo, const std::shared_ptr<engine::Material>& emptyMat,
                 crayon::ConnectDotsController* controller);
    void OnCollected(const std::shared_ptr<engine::Material>& filledMat);
    // At most once per dot.
    void OnMissed(const std::shared_ptr<engine::Material>& missedMat);

    bool IsMissed() const { return _isMissed; }
    const engine::Vector3& StartPosition() const { return _startPos; }
    engine::MeshRenderer* Renderer() const { return _renderer.Get(); }

    engine::ObjectRef<engine::ParticleSystem> _collectedParticle;
    engine::ObjectRef<engine::MeshRenderer> _renderer;
    engine::ObjectRef<crayon::ConnectDotsController> ConnectDotsController;
    bool IsCollected = false;

private:
    bool _isMissed = false;
    engine::Vector3 _startScale{1};
    engine::Vector3 _startPos{0};
};

}  // namespace crayon
