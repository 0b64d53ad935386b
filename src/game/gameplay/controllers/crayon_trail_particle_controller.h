#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "src/game/gameplay/models/crayon_color_data.h"

namespace crayon {

// The coloured line the crayon draws on the ground, in the trail colour of the part being
// ground. Its particle systems take the colour at once; the stroke is a flat ribbon drawn by a
// small pool of trail renderers used in turn, one per stretch of one colour, so that a change
// of colour starts a new stretch and leaves the line already drawn as it was.
class CrayonTrailParticleController : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "CrayonTrailParticleController"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void ChangeParticleColor(CrayonColors color);
    // Pauses the particles and lifts the stroke off the ground.
    void Stop();
    // Plays the particles and puts the stroke down again.
    void StartParticles();

    bool IsDrawing() const { return _drawing; }
    // The stroke renderer drawing now, or null.
    engine::TrailRenderer* CurrentStroke() const;
    const engine::Color& CurrentColor() const { return _color; }

    void Awake() override;

    std::vector<engine::ObjectRef<engine::ParticleSystem>> _particles;
    std::vector<engine::ObjectRef<engine::TrailRenderer>> _strokes;

private:
    void BeginStroke();

    std::shared_ptr<CrayonColorData> _crayonColorData;
    engine::Color _color = engine::Color::White();
    size_t _currentStroke = 0;
    bool _drawing = false;
};

}  // namespace crayon
