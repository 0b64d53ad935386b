/*
 * Colours one crayon part, places it over the part below and reports blade hits to the stack.
 * Colour changes go through ChangeMaterial, which needs both palette and renderer and finds them
 * on first use. UpdatePartPositions keeps its smoothing velocity and last target between calls, so
 * a chain must be updated from the bottom up, each part reading the one already moved. Start finds
 * the stack and, later, the text controller that OnTriggerEnter uses.
 */
#include "src/game/gameplay/behaviours/crayon_part_behaviour.h"

#include <cmath>

#include "engine/core/content_check.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "src/game/gameplay/behaviours/obstacle_object.h"
#include "src/game/gameplay/controllers/crayon_stack_controller.h"
#include "src/game/gameplay/controllers/text_ui_controller.h"
#include "src/game/gameplay/models/in_game_hud.h"

namespace crayon {

void CrayonPartBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_partColor", _partColor);
    visitor.Visit("_renderer", _renderer);
    visitor.Visit("_partVisual", _partVisual);
    visitor.Visit("_partHeight", _partHeight);
    visitor.Visit("_rainbowTrail", _rainbowTrail);
    visitor.Visit("_badTextData", _badTextData);
    visitor.Visit("_jointRenderer", _jointRenderer);
    visitor.Visit("_jointShade", _jointShade);
}

void CrayonPartBehaviour::CheckContent(engine::ContentCheck& check) const {
    check.Indexes("_partColor", std::vector<int>{static_cast<int>(_partColor)}, kCrayonColorCount, "colour");
    check.Positive("_partHeight", _partHeight);
}

bool CrayonPartBehaviour::LoadPalette() {
    if (!_crayonColorData) _crayonColorData = CrayonColorData::Load();
    return _crayonColorData != nullptr;
}

engine::MeshRenderer* CrayonPartBehaviour::Renderer() {
    if (!_renderer) _renderer.Reset(GetGameObject().GetComponentInChildren<engine::MeshRenderer>(true));
    return _renderer.Get();
}

void CrayonPartBehaviour::Awake() {
    // A part wears the palette's material of its colour as it was authored.
    if (LoadPalette() && Renderer()) ChangeMaterial();
}

void CrayonPartBehaviour::Start() {
    _crayonStackController.Reset(GetGameObject().GetScene().FindObjectOfType<CrayonStackController>());
    engine::ObjectRef<CrayonPartBehaviour> self(this);
    // The HUD is looked up half a second later; if none is active then, hits show no words. The
    // callback goes through an ObjectRef because the part may be gone by that time.
    engine::Tween::DelayedCall(0.5f, [self] {
        CrayonPartBehaviour* part = self.Get();
        if (!part) return;
        if (InGameHud* hud = InGameHud::Active()) part->_textUIController.Reset(hud->GetTextUIController());
    }).SetTarget(this);
}

void CrayonPartBehaviour::SetColor(CrayonColors partColor) {
    LoadPalette();
    Renderer();
    // The colour is stored even when palette or renderer is missing, and a later ChangeMaterial
    // can apply it.
    _partColor = partColor;
    ChangeMaterial();
}

void CrayonPartBehaviour::SetRandomColor() {
    // Without a palette there is nothing to draw from, so the part keeps its present colour.
    if (!LoadPalette()) return;
    Renderer();
    _partColor = _crayonColorData->GetRandomColor();
    ChangeMaterial();
}

void CrayonPartBehaviour::ChangeMaterial() {
    engine::MeshRenderer* renderer = Renderer();
    if (!renderer || !LoadPalette()) return;
    renderer->SetSharedMaterial(_crayonColorData->GetSharedMaterialByColor(_partColor));
    // Must follow the material change, because the joint's shade is worked out from the material
    // the renderer now wears.
    ShadeJoint();
}

void CrayonPartBehaviour::ShadeJoint() {
    engine::MeshRenderer* joint = _jointRenderer.Get();
    engine::MeshRenderer* renderer = Renderer();
    if (!joint || !renderer || !renderer->GetSharedMaterial()) return;
    const engine::Color c = renderer->GetSharedMaterial()->GetColor();
    // Scales the colour but keeps alpha: at 0.62, a red of 1.0 becomes 0.62.
    joint->GetMaterial().SetColor({c.r * _jointShade, c.g * _jointShade, c.b * _jointShade, c.a});
}

void CrayonPartBehaviour::SetRainbowMat(bool isRainbow) {
    if (engine::ParticleSystem* trail = _rainbowTrail.Get()) {
        if (isRainbow) trail->Play();
        else trail->Stop();
    }
    // _partColor is left alone while the rainbow material is on, so ChangeMaterial can bring the
    // old look back.
    if (!isRainbow) {
        ChangeMaterial();
        return;
    }
    engine::MeshRenderer* renderer = Renderer();
    if (renderer && LoadPalette()) renderer->SetSharedMaterial(_crayonColorData->RainbowPartMat.Shared());
}

void CrayonPartBehaviour::UpdatePartPositions(const engine::Vector3& followedPartPos, const engine::Vector3& lookPos,
                                              float smoothTime, float yRotation) {
    engine::Transform& t = GetTransform();
    const engine::Vector3& f = followedPartPos;
    const float h = _partHeight;
    float x = f.x;
    // A smoothTime of 0 snaps x into place and clears the velocity, so that later smoothing starts
    // from rest.
    if (smoothTime > 0)
        x = engine::Mathf::SmoothDamp(t.GetLocalPosition().x, f.x, _velocity, smoothTime, INFINITY,
                                      engine::Time::DeltaTime());
    else _velocity = 0;
    // v is a unit vector pointing down toward the followed part, so the new position lies exactly
    // h from f whatever the lag. With h 0.42, f (1, 0.84, 0), a smoothed x of 0.9 and no z offset,
    // v is about (0.23, -0.97, 0) and the part lands near (0.90, 1.25, 0): a little behind and
    // slightly lower than upright. The z lag comes from the previous _targetPos, so that must not
    // be overwritten earlier.
    const engine::Vector3 v = engine::Vec::Normalized({f.x - x, -h, f.z - _targetPos.z});
    _targetPos = f - v * h;
    t.SetLocalPosition(_targetPos);

    // Needs the position set just above, since it reads the world position back.
    _targetDir = lookPos - t.GetPosition();
    _angle = engine::Vec::Angle(_targetDir, engine::Vector3(0, -1, 0));
    // Angle has no sign, so the side comes from x: a direction of (1, -1, 0) gives +45 degrees and
    // (-1, -1, 0) gives -45.
    t.SetRotation(engine::Quat::Euler({0, 0, _targetDir.x >= 0 ? _angle : -_angle}));

    if (engine::Transform* visual = _partVisual.Get()) {
        if (!_visualTurnMade || yRotation != _visualYaw) {
            _visualTurn = engine::Quat::Euler({0, yRotation, 0});
            _visualYaw = yRotation;
            _visualTurnMade = true;
        }
        visual->SetLocalRotation(_visualTurn);
    }
}

void CrayonPartBehaviour::OnTriggerEnter(engine::Collider& other) {
    ObstacleObject* obstacle = other.GetGameObject().GetComponentInParent<ObstacleObject>();
    if (!obstacle || obstacle->Type != ObstacleType::Cutter) return;
    // Only parts of the crayon are cut: a part still lying on a pick-up, or one hopping away
    // after a hit, passes through a blade without springing it.
    CrayonStackController* stack = _crayonStackController.Get();
    if (!stack || !stack->Contains(*this)) return;
    // The obstacle gets the boost state as it was at contact, before the stack reacts to the cut.
    obstacle->OnObstacleHit(stack->IsBoostOn);
    stack->OnCutterObstacleHit(*this);
    if (TextUIController* text = _textUIController.Get())
        if (const TextData* words = _badTextData.Get()) text->ShowText(*words);
}

}  // namespace crayon
