/*
 * Runs the crayon as a list of parts from the tip at the front to the cap at the back. Each frame
 * it wears down the front part in step with the speed, drops it when used up, and stacks the
 * others on one another from the bottom up. Trigger contacts add parts, knock them off or fill the
 * boost bar; a full bar starts a timed boost in which nothing wears or breaks. Parts that leave go
 * to a pool for reuse. When the list is empty, CheckFail ends the level once.
 */
#include "src/game/gameplay/controllers/crayon_stack_controller.h"

#include "src/game/gameplay/sound/game_feedback.h"

#include <algorithm>
#include <string>

#include "engine/assets/instantiate.h"
#include "engine/core/content_check.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/transform_tweens.h"
#include "src/game/gameplay/behaviours/collectable_part_behaviour.h"
#include "src/game/gameplay/behaviours/crayon_part_behaviour.h"
#include "src/game/gameplay/behaviours/dot_behaviour.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/behaviours/obstacle_object.h"
#include "src/game/gameplay/behaviours/progress_bar_behaviour.h"
#include "src/game/gameplay/controllers/connect_dots_controller.h"
#include "src/game/gameplay/controllers/crayon_trail_particle_controller.h"
#include "src/game/gameplay/controllers/movement_controller.h"
#include "src/game/gameplay/controllers/text_ui_controller.h"
#include "src/game/gameplay/models/in_game_hud.h"
#include "src/game/gameplay/models/level_stats.h"
#include "src/game/gameplay/models/player_data.h"

namespace crayon {

namespace {

// Shares of 1 / N added up in floats may fall a hair short of 1 although every dot was touched.
constexpr float kFullBar = 1.f - 1e-4f;
constexpr float kBoostSpinPerSecond = 30;
// A cap at height 6 asks for a distance of about 10, before the limits are applied.
constexpr float kCameraDistancePerHeight = 1.66666f;

}  // namespace

void CrayonStackController::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_crayonTip", _crayonTip);
    visitor.Visit("_crayonParts", _crayonParts);
    visitor.Visit("_crayonBack", _crayonBack);
    visitor.Visit("_splineController", _splineController);
    visitor.Visit("_grindRate", _grindRate);
    visitor.Visit("_crayonTrailParticle", _crayonTrailParticle);
    visitor.Visit("_rainbowTrail", _rainbowTrail);
    visitor.Visit("_rainbowTrailFlag", _rainbowTrailFlag);
    visitor.Visit("_playerVCam", _playerVCam);
    visitor.Visit("_bomb", _bomb);
    visitor.Visit("_goodTextData", _goodTextData);
    visitor.Visit("_badTextData", _badTextData);
    visitor.Visit("_playerCamMaxDistance", _playerCamMaxDistance);
    visitor.Visit("_playerCamMinDistance", _playerCamMinDistance);
    visitor.Visit("_playerCamCurrentDistance", _playerCamCurrentDistance);
    visitor.Visit("_smoothTime", _smoothTime);
    visitor.Visit("_boostDuration", _boostDuration);
    visitor.Visit("_rainbowRotationOffset", _rainbowRotationOffset);
}

// BoostCountDown divides by the boost duration, and SetCamOffset clamps between the two camera
// distances, so zero or swapped values would break them.
void CrayonStackController::CheckContent(engine::ContentCheck& check) const {
    check.Positive("_grindRate", _grindRate);
    check.Positive("_boostDuration", _boostDuration);
    check.NotNegative("_smoothTime", _smoothTime);
    check.Positive("_playerCamMinDistance", _playerCamMinDistance);
    check.AtLeast("_playerCamMaxDistance", _playerCamMaxDistance, _playerCamMinDistance);
    check.NotNegative("_playerCamCurrentDistance", _playerCamCurrentDistance);
}

// ---- Life cycle ----

void CrayonStackController::Awake() {
    // Room for 64 entries up front, so that the lists do not reallocate during play until they
    // outgrow it.
    _crayonPartList.reserve(64);
    _deActiveParts.reserve(64);
    _scratch.reserve(64);
    LevelBehaviour* level = GetGameObject().GetComponentInParent<LevelBehaviour>();
    if (!level) level = GetGameObject().GetScene().FindObjectOfType<LevelBehaviour>(true);
    _levelBehaviour.Reset(level);
}

void CrayonStackController::OnEnable() {
    // The token is kept because OnDisable needs it to take this same handler off again.
    _completeToken = LevelBehaviour::OnComplete.Add([this] { OnLevelEnded(); });
}

void CrayonStackController::OnDisable() {
    LevelBehaviour::OnComplete.Remove(_completeToken);
    _completeToken = {};
}

void CrayonStackController::Start() {
    // The HUD is looked up after a delay. Until then the text reference is empty and ShowText does
    // nothing.
    engine::Tween::DelayedCall(0.5f, [this] {
        if (InGameHud* hud = InGameHud::Active()) _textUIController.Reset(hud->GetTextUIController());
    }).SetTarget(this);

    engine::VirtualCamera* cam = _playerVCam.Get();
    if (!cam && _levelBehaviour) cam = _levelBehaviour->VCam();
    _vCamFollow.Reset(cam);
    // Just the direction of the camera's offset is kept, and ApplyOffset scales it. An offset of
    // (0, 3, -4) becomes (0, 0.6, -0.8), which at distance 10 gives (0, 6, -8).
    if (cam) _playerCamOffsetNormal = engine::Vec::Normalized(cam->GetFollowOffset());

    _remainedBoostTime = 0;
    _remainingDotProgressFromPrevious = 0;
    _currentDotProgress = 0;

    engine::Tween::DelayedCall(0.2f, [this] {
        FindBoostBar();
        if (ProgressBarBehaviour* bar = _boostProgressBar.Get()) bar->UpdateFillAmount(0, false);
    }).SetTarget(this);

    _movementController.Reset(GetGameObject().GetScene().FindObjectOfType<MovementController>());
    _transform = &GetTransform();
    _parent = _transform->GetParent();
    // Picked-up parts join the stack under the same parent; a long crayon has some dozens.
    if (_parent) _parent->ReserveChildren(128);
    // A follower set in the content wins, then one above the parent, then the movement
    // controller's. Without any of them the speed counts as 0 and the crayon does not wear.
    if (!_splineController) {
        engine::SplineFollower* follower =
            _parent ? _parent->GetGameObject().GetComponentInParent<engine::SplineFollower>() : nullptr;
        if (!follower && _movementController) follower = _movementController->Follower();
        _splineController.Reset(follower);
    }

    const int level = PlayerData::Instance().PencilPieceLevel();
    engine::Debug::Log("Pencil piece level: " + std::to_string(level));
    _pencilPieceLevel = level;

    // The tip and the cap must be in the list before the body parts, because InsertBeforeCap puts
    // each new part in front of the last entry. At level 3 five body parts follow, making seven in
    // all if every template loads.
    if (CrayonPartBehaviour* tip = CreatePart(_crayonTip)) _crayonPartList.emplace_back(tip);
    if (CrayonPartBehaviour* cap = CreatePart(_crayonBack)) _crayonPartList.emplace_back(cap);
    for (int i = 0; i < level + 2; ++i) AddCrayonParts();
    UpdateTrailColor();
}

void CrayonStackController::OnDestroy() {
    // The delayed calls that would pool parts removed from this stack.
    engine::Tweens::Kill(this);
}

void CrayonStackController::Update() {
    // After the end of the game nothing moves any more. After a mere level end the wear and the
    // fail check stop, but the parts are still placed.
    if (_isGameOver) return;
    if (!_levelEnded) {
        const float dt = engine::Time::DeltaTime();
        if (IsBoostOn) {
            _yRotationOnBoost += kBoostSpinPerSecond * dt;
        } else {
            const float speed = _splineController ? _splineController->GetSpeed() : 0.f;
            // Wear follows the distance travelled: a rate of 0.1 at speed 5 over 0.02 seconds adds
            // 0.01. Standing still costs nothing.
            _currentHeight += _grindRate * speed * dt;
        }
        // A last part worn away in SetPositions is noticed here in the next frame. When the level
        // ends there is nothing left to place.
        if (CheckFail()) return;
    }
    SetPositions();
}

void CrayonStackController::OnLevelEnded() {
    // The level is over (its last part, or the final plane): the crayon stands where it is.
    // A boost still running is not ended, so that the movement is not sent off again.
    _levelEnded = true;
    // The tip and the cap are counted too.
    LevelStats::Current().partsLeft = static_cast<int>(_crayonPartList.size());
    if (_boostRoutine) StopCoroutine(_boostRoutine);
    // Cleared so that the handle does not refer to a stopped routine.
    _boostRoutine = {};
}

// ---- Parts ----

CrayonPartBehaviour* CrayonStackController::CreatePart(const engine::AssetRef<engine::Template>& source) {
    // Returns null for an unset template or a failed instantiation, so callers test the result
    // before adding it.
    if (!source) return nullptr;
    engine::GameObject* object = engine::Instantiate(*source, _parent);
    if (!object) return nullptr;
    CrayonPartBehaviour* part = object->GetComponent<CrayonPartBehaviour>();
    if (!part) {
        engine::Debug::LogError("CrayonStackController: the part template \"" + source.Path() +
                                "\" has no CrayonPartBehaviour");
        // An instance without the behaviour could not be stacked, so it is removed and null is
        // returned.
        engine::Destroy(*object);
    }
    return part;
}

bool CrayonStackController::Contains(const CrayonPartBehaviour& part) const {
    return std::any_of(_crayonPartList.begin(), _crayonPartList.end(),
                       [&](const engine::ObjectRef<CrayonPartBehaviour>& p) { return p.Get() == &part; });
}

void CrayonStackController::InsertBeforeCap(CrayonPartBehaviour& part) {
    // The cap stays last: tip, cap becomes tip, new, cap. An empty list simply gets the part.
    const auto at = _crayonPartList.empty() ? _crayonPartList.end() : _crayonPartList.end() - 1;
    _crayonPartList.insert(at, engine::ObjectRef<CrayonPartBehaviour>(&part));
}

// Hides the part and keeps it for reuse. It does not touch _crayonPartList, so callers take the
// part out themselves.
void CrayonStackController::Pool(CrayonPartBehaviour& part) {
    // A hop still under way would drag the part about once it is taken out of the pool again.
    engine::Tweens::Kill(&part.GetTransform());
    part.GetGameObject().SetActive(false);
    _deActiveParts.emplace_back(&part);
}

void CrayonStackController::AddCrayonParts() {
    CrayonPartBehaviour* part = nullptr;
    // The part pooled first is reused first. Entries whose part has been destroyed come back null
    // and are dropped on the way.
    while (!part && !_deActiveParts.empty()) {
        part = _deActiveParts.front().Get();
        _deActiveParts.erase(_deActiveParts.begin());
    }
    if (part) part->GetGameObject().SetActive(true);
    else part = CreatePart(_crayonParts);
    if (!part) return;
    part->SetRandomColor();
    InsertBeforeCap(*part);
    // ToggleBoost repaints the parts that are present when the boost switches, so one that joins
    // in the middle needs the rainbow material here.
    if (IsBoostOn) part->SetRainbowMat(true);
}

void CrayonStackController::AddCrayonParts(CollectablePartBehaviour& collectable) {
    // The parts are moved over by a coroutine, so the crayon is not yet longer when this returns.
    StartCoroutine(InsertCollected(engine::ObjectRef<CollectablePartBehaviour>(&collectable)));
}

// Moves one part at a time from the back of the pick-up's list, with a pause after each: ten parts
// take at least a quarter of a second. The pick-up is held by reference and looked up again after
// each pause, since it may be destroyed meanwhile.
engine::Routine CrayonStackController::InsertCollected(engine::ObjectRef<CollectablePartBehaviour> collectable) {
    for (;;) {
        CollectablePartBehaviour* source = collectable.Get();
        if (!source || source->CrayonPartList.empty()) co_return;
        if (CrayonPartBehaviour* part = source->CrayonPartList.back().Get()) {
            if (_crayonPartList.empty() || _isGameOver) {
                // The crayon is used up and the level is ending: the rest of the piece is not
                // taken and goes out of sight with it.
                for (auto& rest : source->CrayonPartList)
                    if (CrayonPartBehaviour* p = rest.Get()) p->GetGameObject().SetActive(false);
                source->CrayonPartList.clear();
                co_return;
            }
            part->GetTransform().SetParent(_parent, true);
            InsertBeforeCap(*part);
            part->GetTransform().SetLocalScale(engine::Vector3(1));
            if (IsBoostOn) part->SetRainbowMat(true);
        }
        // Dropped even when the entry was null, otherwise the loop would stay on it for good.
        source->CrayonPartList.pop_back();
        co_await engine::WaitForSeconds(0.025f);
    }
}

void CrayonStackController::OnPencilPieceUpgrade() {
    const int level = PlayerData::Instance().PencilPieceLevel();
    // Adds the difference to the level already built: going from 2 to 4 adds two parts, the same
    // number that Start would have given.
    for (int i = _pencilPieceLevel; i < level; ++i) AddCrayonParts();
    _pencilPieceLevel = level;
}

void CrayonStackController::UpdateTrailColor() {
    if (_crayonPartList.empty()) return;
    CrayonTrailParticleController* trail = _crayonTrailParticle.Get();
    // The front part is the one being worn down, so the trail takes its colour.
    CrayonPartBehaviour* bottom = _crayonPartList.front().Get();
    if (trail && bottom) trail->ChangeParticleColor(bottom->PartColor());
}

// ---- Frame ----

void CrayonStackController::SetPositions() {
    if (_crayonPartList.empty() || !_transform) return;
    CrayonPartBehaviour* bottom = _crayonPartList.front().Get();
    // At most one part is dropped per call, and wear beyond its height is not carried over: the
    // next part starts whole.
    if (bottom && _currentHeight >= bottom->PartHeight()) {
        Pool(*bottom);
        _crayonPartList.erase(_crayonPartList.begin());
        _currentHeight = 0;
        ++LevelStats::Current().partsLost;
        if (_crayonPartList.empty()) {
            // Nothing is left to draw with. The level itself is ended by CheckFail, not here.
            if (CrayonTrailParticleController* trail = _crayonTrailParticle.Get()) trail->Stop();
            return;
        }
        UpdateTrailColor();
    }
    const size_t count = _crayonPartList.size();
    CrayonPartBehaviour* below = _crayonPartList.front().Get();
    if (!below) return;
    // The bottom part is lowered by the height already worn off and gets a smoothing of 0, so it
    // does not lag behind the crayon.
    below->UpdatePartPositions(_transform->GetLocalPosition() + engine::Vector3(0, -1, 0) * _currentHeight,
                               _transform->GetPosition(), 0, _yRotationOnBoost);
    // The order matters: each part is placed from the transform of the part below, which has just
    // been updated. A missing part is skipped and the next one rests on the last part found.
    for (size_t i = 1; i < count; ++i) {
        CrayonPartBehaviour* part = _crayonPartList[i].Get();
        if (!part) continue;
        const bool cap = i == count - 1;
        // The cap gets a quarter of the smoothing, 0.02 where the others have 0.08.
        const float smooth = cap ? _smoothTime * 0.25f : _smoothTime;
        const engine::Transform& t = below->GetTransform();
        // Each part is turned one step further than the one below: with an offset of 10, the part
        // at index 3 is 30 ahead of the bottom one.
        part->UpdatePartPositions(t.GetLocalPosition(), t.GetPosition(), smooth,
                                  _yRotationOnBoost + _rainbowRotationOffset * static_cast<float>(i));
        below = part;
    }
    SetCamOffset();
}

void CrayonStackController::SetCamOffset() {
    // This runs every frame, so the former tween is ended first, or several would set the distance
    // at once.
    _camTween.Kill();
    if (_crayonPartList.empty()) return;
    CrayonPartBehaviour* cap = _crayonPartList.back().Get();
    if (!cap) return;
    // With limits of 5 and 8, a cap at height 6 asks for about 10 and gets 8.
    const float target = engine::Mathf::Clamp(cap->GetTransform().GetLocalPosition().y * kCameraDistancePerHeight,
                                              _playerCamMinDistance, _playerCamMaxDistance);
    // Starts from the current distance, so the camera eases towards a target that changes with the
    // crayon's height.
    _camTween = engine::Tween::Float(_playerCamCurrentDistance, target, 1.f, [this](float d) {
                    ApplyOffset(d);
                }).SetTarget(this);
}

void CrayonStackController::ApplyOffset(float distance) {
    // Stored so that the next tween goes on from here without a jump.
    _playerCamCurrentDistance = distance;
    if (engine::VirtualCamera* cam = _vCamFollow.Get()) cam->SetFollowOffset(_playerCamOffsetNormal * distance);
}

bool CrayonStackController::PlatformReached() const {
    EndGamePlatformBehaviour* platform = EndGamePlatformBehaviour::HasInstance()
                                             ? EndGamePlatformBehaviour::Instance()
                                             : GetGameObject().GetScene().FindObjectOfType<EndGamePlatformBehaviour>();
    // Without a platform in the scene the run counts as not successful.
    return platform && platform->Success;
}

// Ends the level once, when no parts are left, and returns true just in the call that does so.
// Update then skips placing the parts, and RemoveParts skips the trail colour.
bool CrayonStackController::CheckFail() {
    if (_isGameOver || !_crayonPartList.empty()) return false;
    // Set before the level is told, so that a call back into this class during OnLevelComplete
    // cannot end it a second time.
    _isGameOver = true;
    const bool success = PlatformReached();
    if (LevelBehaviour* level = _levelBehaviour.Get()) level->OnLevelComplete(success, 0);
    return true;
}

// ---- Contacts ----

void CrayonStackController::OnTriggerEnter(engine::Collider& other) {
    // The kinds are tested in turn and each branch returns, so one contact is handled as one kind:
    // pick-up, obstacle, dot, then the end of a dot section.
    if (_isGameOver || _levelEnded) return;
    engine::GameObject& object = other.GetGameObject();
    if (CollectablePartBehaviour* collectable = object.GetComponent<CollectablePartBehaviour>()) {
        // Once the crayon is used up nothing more is taken: the level is ending.
        if (collectable->IsCollected() || _crayonPartList.empty()) return;
        collectable->OnCollected();
        ++LevelStats::Current().pickupsTaken;
        GameFeedback::Play(GameSound::PickUp);
        AddCrayonParts(*collectable);
        ShowText(_goodTextData);
        return;
    }
    if (ObstacleObject* obstacle = object.GetComponentInParent<ObstacleObject>()) {
        // A boosting crayon smashes obstacles of either type and loses nothing. Otherwise just
        // blockers act here; a cut depends on which part was hit and goes through
        // OnCutterObstacleHit.
        if (IsBoostOn) {
            obstacle->OnObstacleHit(true);
            GameFeedback::Play(GameSound::ObstacleSmash);
            Detonate();
        } else if (obstacle->Type == ObstacleType::Blocker) {
            obstacle->OnObstacleHit(false);
            GameFeedback::Play(GameSound::BlockerHit);
            OnBlockerObstacleHit(obstacle->ObstacleHeight());
            ShowText(_badTextData);
        }
        return;
    }
    if (DotBehaviour* dot = object.GetComponent<DotBehaviour>()) {
        if (dot->IsCollected) return;
        if (ConnectDotsController* section = dot->ConnectDotsController.Get()) {
            const std::pair<float, bool> collected = section->OnADotCollected(*dot);
            if (collected.first > 0) GameFeedback::Play(GameSound::Dot, section->CollectedCount() - 1);
            UpdateBoostProgress(collected);
        }
        return;
    }
    // The section's own trigger, not one of its dots, settles the progress made in it.
    if (object.GetComponent<ConnectDotsController>()) OnDotsSectionEnd();
}

void CrayonStackController::ShowText(const engine::AssetRef<TextData>& data) {
    TextUIController* text = _textUIController.Get();
    if (text && data) text->ShowText(*data);
}

void CrayonStackController::Detonate() {
    if (engine::Explosion* bomb = _bomb.Get()) bomb->Detonate();
}

// Takes parts from the bottom until their heights add up to the obstacle's. With parts 0.5 high, a
// height of 1.2 takes three, as two reach just 1.0. A height of 0 takes none.
void CrayonStackController::OnBlockerObstacleHit(float partHeight) {
    // The parts are gathered first because RemoveParts erases from the list, which would upset a
    // loop running over it. The shared buffer saves an allocation per hit.
    _scratch.clear();
    float sum = 0;
    for (auto& ref : _crayonPartList) {
        if (sum >= partHeight) break;
        if (CrayonPartBehaviour* part = ref.Get()) {
            _scratch.push_back(part);
            sum += part->PartHeight();
        }
    }
    RemoveParts(_scratch);
}

// Cuts off the hit part and those above it, except the cap. With tip, a, b, cap, a hit on a
// removes a and b, and the cap comes down onto the tip.
void CrayonStackController::OnCutterObstacleHit(CrayonPartBehaviour& hitPart) {
    if (IsBoostOn) {
        GameFeedback::Play(GameSound::ObstacleSmash);
        Detonate();
        return;
    }
    const auto hit = std::find_if(_crayonPartList.begin(), _crayonPartList.end(),
                                  [&](const engine::ObjectRef<CrayonPartBehaviour>& p) { return p.Get() == &hitPart; });
    // A part already knocked off may still be hit while it hops away; it is no longer in the list
    // and changes nothing.
    if (hit == _crayonPartList.end()) return;
    GameFeedback::Play(GameSound::CutterSlice);
    _scratch.clear();
    // Stops before the last entry, so a hit on the cap itself removes no part.
    for (auto it = hit; it + 1 < _crayonPartList.end(); ++it)
        if (CrayonPartBehaviour* part = it->Get()) _scratch.push_back(part);
    RemoveParts(_scratch);
}

// The parts leave the list at once, so the stack closes up from the next placing on, while the
// removed ones stay visible for a second before they are pooled.
void CrayonStackController::RemoveParts(const std::vector<CrayonPartBehaviour*>& partsToRemove) {
    const engine::Vector3 centre = _transform ? _transform->GetPosition() : GetTransform().GetPosition();
    for (CrayonPartBehaviour* part : partsToRemove) {
        auto it = std::find_if(_crayonPartList.begin(), _crayonPartList.end(),
                               [&](const engine::ObjectRef<CrayonPartBehaviour>& p) { return p.Get() == part; });
        // Just parts still in the list count as lost, so the statistics do not count one twice.
        if (it != _crayonPartList.end()) {
            _crayonPartList.erase(it);
            ++LevelStats::Current().partsLost;
        }
        engine::Transform& t = part->GetTransform();
        // A random landing offset of up to 2 units, applied to x and z around the crayon.
        const engine::Vector2 offset = engine::Random::InsideUnitCircle() * 2.f;
        engine::TransformTweens::Jump(t, centre + engine::Vector3(offset.x, 0, offset.y), 0.5f, 3, 2.f);
        // The call ends with the part (its target) or with this controller (its id, killed
        // in OnDestroy), and captures no more than fits in the call's own storage.
        engine::Tween::DelayedCall(1.f, [this, part] { Pool(*part); }).SetTarget(&t).SetId(this);
    }
    // Checked right away, as the hit may have taken the last part. Otherwise the bottom part may
    // be a different one, and the trail needs its colour.
    if (!CheckFail()) UpdateTrailColor();
}

// ---- Boost ----

void CrayonStackController::FindBoostBar() {
    // Looked up again by each user until it is found, because the HUD may not be there yet.
    if (_boostProgressBar) return;
    if (InGameHud* hud = InGameHud::Active()) _boostProgressBar.Reset(hud->BoostProgress());
}

// The fill is what earlier sections left over plus what this one has earned: 0.6 carried over and
// 8 dots of a 20-dot row give a full bar.
void CrayonStackController::UpdateBoostProgress(std::pair<float, bool> onADotCollected) {
    _currentDotProgress += onADotCollected.first;
    if (onADotCollected.first > 0) ++LevelStats::Current().dotsCollected;
    FindBoostBar();
    ProgressBarBehaviour* bar = _boostProgressBar.Get();
    if (!bar) return;
    const float sum = _remainingDotProgressFromPrevious + _currentDotProgress;
    // During a boost BoostCountDown drives the bar, so dots are added to the sum without showing.
    if (!IsBoostOn) bar->UpdateFillAmount(sum, true);
    // A full bar starts the boost after a short delay, without waiting for the end of the section.
    if (sum >= kFullBar) engine::Tween::DelayedCall(0.2f, [this] { OnDotsSectionEnd(); }).SetTarget(this);
}

// Called by the section's end trigger and by the delayed call for a full bar. Either starts the
// boost when the sum suffices; otherwise the progress is kept for the next section.
void CrayonStackController::OnDotsSectionEnd() {
    const float sum = _remainingDotProgressFromPrevious + _currentDotProgress;
    if (sum >= kFullBar) {
        StartBoostMode();
        return;
    }
    // Moves the section's share into the carried sum and clears it, so the total stays the same
    // and nothing is counted twice.
    _remainingDotProgressFromPrevious = sum;
    _currentDotProgress = 0;
    FindBoostBar();
    if (ProgressBarBehaviour* bar = _boostProgressBar.Get()) bar->UpdateFillAmount(sum, false);
}

void CrayonStackController::StartBoostMode() {
    _remainingDotProgressFromPrevious = 0;
    _currentDotProgress = 0;
    // Another full bar during a boost sets the time back to the full duration, not on top: with 2
    // of 5 seconds left it becomes 5, not 7. The running countdown reads the new value, so no
    // second routine is started.
    _remainedBoostTime = _boostDuration;
    if (!IsBoostOn && !_levelEnded && !_isGameOver) {
        ++LevelStats::Current().boosts;
        GameFeedback::Play(GameSound::Boost);
        _boostRoutine = StartCoroutine(BoostCountDown());
    }
}

engine::Routine CrayonStackController::BoostCountDown() {
    ToggleBoost(true);
    FindBoostBar();
    if (ProgressBarBehaviour* bar = _boostProgressBar.Get()) bar->BoostIconToggle(true);
    while (_remainedBoostTime > 0) {
        // The last step may take the time slightly below zero, which ends the loop; the bar is
        // then set to exactly 0.
        _remainedBoostTime -= engine::Time::DeltaTime();
        // Gives up control once per frame, so each pass takes off one frame's time. With 2 of 5
        // seconds left the bar shows 0.4.
        co_await engine::WaitForEndOfFrame();
        if (ProgressBarBehaviour* bar = _boostProgressBar.Get())
            bar->UpdateFillAmount(_remainedBoostTime / _boostDuration, false);
    }
    if (ProgressBarBehaviour* bar = _boostProgressBar.Get()) {
        bar->UpdateFillAmount(0, false);
        ToggleBoost(false);
        bar->BoostIconToggle(false);
    } else {
        ToggleBoost(false);
    }
    // Cleared at the end so that OnLevelEnded does not try to stop a finished routine.
    _boostRoutine = {};
}

void CrayonStackController::ToggleBoost(bool boost) {
    // Asking for the state already in force does nothing, so the movement and the trails see just
    // real changes.
    if (IsBoostOn == boost) return;
    if (MovementController* movement = _movementController.Get()) movement->SetBoostMode(boost);
    IsBoostOn = boost;
    for (auto& ref : _crayonPartList)
        if (CrayonPartBehaviour* part = ref.Get()) part->SetRainbowMat(boost);
    // The two trails take turns: the rainbow one emits during the boost while the particles stop,
    // and afterwards they swap back.
    if (engine::TrailRenderer* rainbow = _rainbowTrail.Get()) rainbow->SetEmitting(boost);
    if (CrayonTrailParticleController* trail = _crayonTrailParticle.Get()) {
        if (boost) {
            trail->Stop();
        } else {
            trail->StartParticles();
            UpdateTrailColor();
        }
    }
}

}  // namespace crayon
