#include "src/game/gameplay/controllers/crayon_trail_particle_controller.h"

namespace crayon {

namespace {

// How far along the ground a new colour takes to come in over the old one.
constexpr float kColourBlendLength = 0.35f;

}  // namespace

void CrayonTrailParticleController::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_particles", _particles);
    visitor.Visit("_strokes", _strokes);
}

void CrayonTrailParticleController::Awake() {
    _crayonColorData = CrayonColorData::Load();
    // The stroke starts once the crayon tells it its colour.
    for (auto& ref : _strokes)
        if (engine::TrailRenderer* stroke = ref.Get()) stroke->SetEmitting(false);
}

engine::TrailRenderer* CrayonTrailParticleController::CurrentStroke() const {
    if (!_drawing || _strokes.empty()) return nullptr;
    return _strokes[_currentStroke].Get();
}

void CrayonTrailParticleController::ChangeParticleColor(CrayonColors color) {
    const engine::Color trail =
        _crayonColorData ? _crayonColorData->GetTrailColorByColor(color) : engine::Color::White();
    for (auto& ref : _particles)
        if (engine::ParticleSystem* ps = ref.Get()) ps->SetStartColor(trail);
    const bool changed = !(trail == _color);
    _color = trail;
    if (changed || !_drawing) BeginStroke();
}

void CrayonTrailParticleController::Stop() {
    for (auto& ref : _particles)
        if (engine::ParticleSystem* ps = ref.Get()) ps->Pause();
    if (engine::TrailRenderer* stroke = CurrentStroke()) stroke->SetEmitting(false);
    _drawing = false;
}

void CrayonTrailParticleController::StartParticles() {
    for (auto& ref : _particles)
        if (engine::ParticleSystem* ps = ref.Get()) ps->Play();
    BeginStroke();
}

void CrayonTrailParticleController::BeginStroke() {
    if (_strokes.empty()) {
        _drawing = true;
        return;
    }
    // The next renderer of the pool takes over where the current one ends (its old stretch has
    // faded by now), so the line goes on without a gap in the new colour.
    engine::TrailRenderer* previous = CurrentStroke();
    _currentStroke = (_currentStroke + 1) % _strokes.size();
    _drawing = true;
    engine::TrailRenderer* next = _strokes[_currentStroke].Get();
    if (!next) {
        if (previous) previous->SetEmitting(false);
        return;
    }
    next->Clear();
    next->startColor = _color;
    next->endColor = _color.WithAlpha(0);
    if (previous) next->TakeOverFrom(*previous, kColourBlendLength);
    next->SetEmitting(true);
}

}  // namespace crayon
