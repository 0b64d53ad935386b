#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "src/game/gameplay/models/crayon_color_data.h"
#include "src/game/gameplay/models/text_data.h"

namespace crayon {

class CrayonStackController;
class TextUIController;

// One part of the crayon: a short cylinder of one palette colour whose origin is its top. It is
// placed on top of the part below and leans toward it, so the chain sways as the crayon turns.
class CrayonPartBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "CrayonPartBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    CrayonColors PartColor() const { return _partColor; }
    float PartHeight() const { return _partHeight; }
    void SetColor(CrayonColors partColor);
    void SetRandomColor();
    void SetRainbowMat(bool isRainbow);
    // The renderer's shared material becomes the palette's material of the part's colour.
    void ChangeMaterial();
    // Puts the part `_partHeight` above `followedPartPos` (local), its x smoothed toward it,
    // leaning toward `lookPos` (world); the visual spins to `yRotation` degrees.
    void UpdatePartPositions(const engine::Vector3& followedPartPos, const engine::Vector3& lookPos, float smoothTime,
                             float yRotation);
    bool IsPartGrind(float currentHeight) const { return currentHeight >= _partHeight; }

    engine::MeshRenderer* Renderer();
    float LeanAngle() const { return _angle; }

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    CrayonColors _partColor = CrayonColors::Red;
    engine::ObjectRef<engine::MeshRenderer> _renderer;
    engine::ObjectRef<engine::Transform> _partVisual;
    float _partHeight = 0.42f;
    engine::ObjectRef<engine::ParticleSystem> _rainbowTrail;
    engine::AssetRef<TextData> _badTextData;
    // The thin band at the joint (optional): a darker shade of the part's colour.
    engine::ObjectRef<engine::MeshRenderer> _jointRenderer;
    float _jointShade = 0.62f;

private:
    bool LoadPalette();
    void ShadeJoint();

    std::shared_ptr<CrayonColorData> _crayonColorData;
    float _velocity = 0;
    engine::Vector3 _targetPos{0};
    engine::Vector3 _targetDir{0};
    float _angle = 0;
    // The visual's turn about the up axis, kept with the angle it was made from: it changes only
    // while the crayon boosts or its parts move up the stack.
    float _visualYaw = 0;
    engine::Quaternion _visualTurn{1, 0, 0, 0};
    bool _visualTurnMade = false;
    engine::ObjectRef<CrayonStackController> _crayonStackController;
    engine::ObjectRef<TextUIController> _textUIController;
};

}  // namespace crayon
