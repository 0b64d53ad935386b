#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/physics/explosion.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/virtual_camera.h"
#include "engine/routines/routine.h"
#include "engine/spline/spline_follower.h"
#include "engine/tween/tween.h"
#include "src/game/gameplay/models/text_data.h"

namespace crayon {

class CollectablePartBehaviour;
class CrayonPartBehaviour;
class CrayonTrailParticleController;
class LevelBehaviour;
class MovementController;
class ProgressBarBehaviour;
class TextUIController;
class InGameHud;

// The player's crayon: a chain of parts standing on the track, the tip at the bottom and the
// cap on top, kept as siblings of this object under its parent. While the crayon moves it
// grinds away from the bottom; pick-ups are inserted under the cap, blockers take parts off the
// bottom and cutters cut the chain. Dots fill the boost bar; a full bar gives a timed boost in
// which the crayon is faster, spins, turns rainbow-coloured, does not grind and blows obstacles
// up. When the last part is gone the level ends, won if the end platform was reached.
class CrayonStackController : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "CrayonStackController"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    // Parts
    // One new plain part, inserted under the cap.
    void AddCrayonParts();
    // The pick-up's parts join one by one, its last part first, 0.025 s apart.
    void AddCrayonParts(CollectablePartBehaviour& collectable);
    void OnPencilPieceUpgrade();
    const std::vector<engine::ObjectRef<CrayonPartBehaviour>>& Parts() const { return _crayonPartList; }
    bool Contains(const CrayonPartBehaviour& part) const;
    size_t PooledCount() const { return _deActiveParts.size(); }
    float CurrentHeight() const { return _currentHeight; }

    // Hits
    void OnCutterObstacleHit(CrayonPartBehaviour& hitPart);
    void OnBlockerObstacleHit(float partHeight);
    void RemoveParts(const std::vector<CrayonPartBehaviour*>& partsToRemove);

    // Boost
    void UpdateBoostProgress(std::pair<float, bool> onADotCollected);
    void OnDotsSectionEnd();
    void StartBoostMode();
    void ToggleBoost(bool boost);
    float RemainingBoostTime() const { return _remainedBoostTime; }
    float DotProgress() const { return _remainingDotProgressFromPrevious + _currentDotProgress; }

    // The stack's own frame steps.
    void SetPositions();
    void SetCamOffset();
    void ApplyOffset(float distance);
    // Ends the level once the stack is empty; true when it did.
    bool CheckFail();
    bool IsGameOver() const { return _isGameOver; }
    float CameraDistance() const { return _playerCamCurrentDistance; }

    bool IsBoostOn = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Set in the crayon's template (and the level)
    engine::AssetRef<engine::Template> _crayonTip;
    engine::AssetRef<engine::Template> _crayonParts;
    engine::AssetRef<engine::Template> _crayonBack;
    // Empty: the follower that carries the crayon (on a parent).
    engine::ObjectRef<engine::SplineFollower> _splineController;
    float _grindRate = 0.1f;
    engine::ObjectRef<CrayonTrailParticleController> _crayonTrailParticle;
    engine::ObjectRef<engine::TrailRenderer> _rainbowTrail;
    engine::ObjectRef<engine::TrailRenderer> _rainbowTrailFlag;
    // Empty: the level's follow camera.
    engine::ObjectRef<engine::VirtualCamera> _playerVCam;
    engine::ObjectRef<engine::Explosion> _bomb;
    engine::AssetRef<TextData> _goodTextData;
    engine::AssetRef<TextData> _badTextData;
    float _playerCamMaxDistance = 20;
    float _playerCamMinDistance = 5.5f;
    float _playerCamCurrentDistance = 0;
    float _smoothTime = 0.03f;
    float _boostDuration = 4;
    float _rainbowRotationOffset = 112;

private:
    CrayonPartBehaviour* CreatePart(const engine::AssetRef<engine::Template>& source);
    void InsertBeforeCap(CrayonPartBehaviour& part);
    void Pool(CrayonPartBehaviour& part);
    void UpdateTrailColor();
    void FindBoostBar();
    void ShowText(const engine::AssetRef<TextData>& data);
    void Detonate();
    void OnLevelEnded();
    bool PlatformReached() const;
    engine::Routine InsertCollected(engine::ObjectRef<CollectablePartBehaviour> collectable);
    engine::Routine BoostCountDown();

    std::vector<engine::ObjectRef<CrayonPartBehaviour>> _crayonPartList;  // bottom first
    engine::ObjectRef<engine::VirtualCamera> _vCamFollow;
    engine::Vector3 _playerCamOffsetNormal{0};
    float _currentHeight = 0;
    engine::Transform* _transform = nullptr;
    engine::Transform* _parent = nullptr;
    // First in, first out; kept in a reserved vector so that pooling a part allocates nothing.
    std::vector<engine::ObjectRef<CrayonPartBehaviour>> _deActiveParts;
    float _yRotationOnBoost = 0;
    float _remainingDotProgressFromPrevious = 0;
    float _currentDotProgress = 0;
    engine::ObjectRef<ProgressBarBehaviour> _boostProgressBar;
    engine::ObjectRef<MovementController> _movementController;
    float _remainedBoostTime = 0;
    engine::ObjectRef<LevelBehaviour> _levelBehaviour;
    bool _isGameOver = false;
    // The level has ended by other means (the final plane): no more grinding or contacts.
    bool _levelEnded = false;
    int _pencilPieceLevel = 1;
    engine::Tween _camTween;
    engine::ObjectRef<TextUIController> _textUIController;
    engine::RoutineHandle _boostRoutine;
    engine::EventToken _completeToken;
    std::vector<CrayonPartBehaviour*> _scratch;
};

}  // namespace crayon
