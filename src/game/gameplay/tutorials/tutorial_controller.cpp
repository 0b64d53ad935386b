/*
 * Shows tutorial hints with a looping hand animation and ends each one when the player responds.
 * TutorialController::Play picks a hint and calls its Animate, which goes through AnimateCommon to
 * show it and start a wait on IsClicked. An input handler or StopActiveTutorial calls OnFinish,
 * which sets that flag; the wait then hides the hint, kills its tweens and runs the completion
 * callback. The controller's own callback frees its active slot before it calls the caller's.
 * Input handlers sit in static events and hold a raw pointer to the hint, so each OnDestroy has to
 * remove them.
 */
#include "src/game/gameplay/tutorials/tutorial_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/routines/routine.h"
#include "engine/tween/transform_tweens.h"
#include "src/game/gameplay/controllers/input_controller.h"
#include "src/kit/navigation/models/dictionary_fields.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

// TutorialBase

void TutorialBase::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("HandImage", HandImage);
    visitor.Visit("Text", Text);
    visitor.Visit("SpeedMultiplier", SpeedMultiplier);
}

void TutorialBase::Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    AnimateCommon(std::move(onComplete), text, speedMultiplier);
}

// Only sets the flag. Hiding the hint and running onComplete are left to the wait started in
// AnimateCommon, so they do not happen inside this call.
void TutorialBase::OnFinish() { IsClicked = true; }

// The hint animations loop without end, so they have to be killed when the hint goes.
void TutorialBase::OnDestroy() { KillHandTweens(); }

void TutorialBase::KillHandTweens() {
    // The stored handles include sequences that also scale other objects, such as the hold point.
    // The kill by transform below is for tweens on the hand itself.
    for (auto& t : _tweens) t.Kill(true);
    _tweens.clear();
    if (engine::RectTransform* hand = HandImage.Get()) engine::Tweens::Kill(&hand->GetTransform(), true);
}

void TutorialBase::AnimateCommon(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    // Cleared before the wait starts; a flag left from an earlier run would end this one at once.
    IsClicked = false;
    GetGameObject().SetActive(true);
    SpeedMultiplier = speedMultiplier;
    // An empty text leaves the label as it is.
    if (!text.empty())
        if (engine::Text* label = Text.Get()) label->SetText(text);
    engine::ObjectRef<TutorialBase> self(this);
    // A destroyed hint also ends the wait, so onComplete still runs and the controller is not left
    // waiting on a hint that is gone.
    CoroutineController::DoAfterCondition([self] { return !self || self->IsClicked; },
                                          [self, onComplete = std::move(onComplete)] {
                                              if (TutorialBase* t = self.Get()) {
                                                  t->GetGameObject().SetActive(false);
                                                  t->KillHandTweens();
                                              }
                                              // Comes last, after the tweens are killed, so
                                              // onComplete may start the same hint again without
                                              // losing its new animation.
                                              if (onComplete) onComplete();
                                          });
}

// DragTutorial

void DragTutorial::Fields(engine::FieldVisitor& visitor) {
    TutorialBase::Fields(visitor);
    visitor.VisitRefs("_pathTransforms", _pathTransforms);
}

void DragTutorial::Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    engine::RectTransform* hand = HandImage.Get();
    // The path is read anew on each run, so it follows points that have moved. References to
    // missing points are skipped.
    _path.clear();
    for (auto& ref : _pathTransforms)
        if (engine::GameObject* point = ref.Get()) _path.push_back(point->GetTransform().GetPosition());
    if (hand && !_path.empty()) hand->GetTransform().SetPosition(_path.front());
    AnimateCommon(std::move(onComplete), text, 1.0f);
    // A token still held means the handler from an earlier run is in place, for instance after a
    // stop without a drag, and a second one is not added. With no InputController in the scene,
    // the hint ends only through a call to OnFinish.
    if (GetGameObject().GetScene().FindObjectOfType<InputController>() && !_dragToken) {
        _dragToken = InputController::DragBegin.Add([this](engine::Vector3) {
            InputController::DragBegin.Remove(_dragToken);
            _dragToken = {};
            OnFinish();
        });
    }
    // A path needs two points; with one, the hand just rests there.
    if (hand && _path.size() > 1) {
        _tweens.push_back(engine::TransformTweens::Path(hand->GetTransform(), _path, 1.0f)
                              .SetEase(engine::Ease::Linear)
                              .SetLoops(-1, engine::LoopType::Restart));
    }
    (void)speedMultiplier;
}

// FingerDownTutorial

void FingerDownTutorial::BeginUntilFingerDown(std::function<void()> onComplete, const std::string& text) {
    AnimateCommon(std::move(onComplete), text, 1.0f);
    // An earlier run may have left the hand partly scaled. TapTutorial reads the hand's scale
    // right after this call and relies on the reset.
    if (engine::RectTransform* hand = HandImage.Get()) hand->SetLocalScale(_initialScale);
    if (GetGameObject().GetScene().FindObjectOfType<InputController>() && !_downToken) {
        _downToken = InputController::PointerDown.Add([this](engine::Vector2) {
            InputController::PointerDown.Remove(_downToken);
            _downToken = {};
            OnFinish();
            if (engine::RectTransform* h = HandImage.Get()) h->SetLocalScale(_initialScale);
        });
    }
}

// The handler captures this, so it must be out of the static event before the hint is freed.
// Removal also covers a hint whose finger press never came.
void FingerDownTutorial::OnDestroy() {
    InputController::PointerDown.Remove(_downToken);
    _downToken = {};
    TutorialBase::OnDestroy();
}

// HoldTutorial

void HoldTutorial::Fields(engine::FieldVisitor& visitor) {
    TutorialBase::Fields(visitor);
    visitor.Visit("holdPoint", holdPoint);
    visitor.Visit("_initialScale", _initialScale);
}

void HoldTutorial::Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    BeginUntilFingerDown(std::move(onComplete), text);
    engine::RectTransform* hand = HandImage.Get();
    // Durations are divided by the multiplier: 2 gives t = 0.5 and a press of 0.45 seconds. Zero
    // counts as 1, which avoids a division by zero.
    const float t = 1.0f / (speedMultiplier == 0 ? 1.0f : speedMultiplier);
    engine::RectTransform* point = holdPoint.Get();
    // Without a hand there is no animation, but the hint is already shown and still ends at a
    // finger down.
    if (!hand) return;
    engine::Sequence seq = engine::Sequence::Create();
    seq.Append(engine::TransformTweens::Scale(hand->GetTransform(), _initialScale * 0.9f, 0.9f * t)
                   .SetEase(engine::Ease::Linear));
    if (point)
        seq.Append(engine::TransformTweens::Scale(point->GetTransform(), _initialScale * 1.5f, 0.9f * t)
                       .SetEase(engine::Ease::Linear));
    // The pause is not scaled by t. With a hold point, one loop lasts 0.9 + 0.9 + 0.5 + 0.6 = 2.9
    // seconds at multiplier 1, and 1.7 at 2.
    seq.AppendInterval(0.5f);
    seq.Append(
        engine::TransformTweens::Scale(hand->GetTransform(), _initialScale, 0.6f * t).SetEase(engine::Ease::Linear));
    if (point)
        seq.Join(engine::TransformTweens::Scale(point->GetTransform(), _initialScale, 0.6f * t)
                     .SetEase(engine::Ease::Linear));
    seq.SetLoops(-1, engine::LoopType::Restart);
    _tweens.push_back(seq);
}

// TapTutorial

void TapTutorial::Fields(engine::FieldVisitor& visitor) {
    TutorialBase::Fields(visitor);
    visitor.Visit("_initialScale", _initialScale);
}

void TapTutorial::Animate(std::function<void()> onComplete, const std::string& text, float speedMultiplier) {
    BeginUntilFingerDown(std::move(onComplete), text);
    engine::RectTransform* hand = HandImage.Get();
    if (!hand) return;
    const float t = 1.0f / (speedMultiplier == 0 ? 1.0f : speedMultiplier);
    // Yoyo plays the shrink backwards on every second loop, so the hand returns to full size
    // without a jump.
    _tweens.push_back(engine::TransformTweens::Scale(hand->GetTransform(), hand->GetLocalScale() * 0.8f, 0.6f * t)
                          .SetEase(engine::Ease::Linear)
                          .SetLoops(-1, engine::LoopType::Yoyo));
}

// Removes the raw-pointer handler before the base class kills the tweens.
void DragTutorial::OnDestroy() {
    InputController::DragBegin.Remove(_dragToken);
    _dragToken = {};
    TutorialBase::OnDestroy();
}

// TutorialController

void TutorialController::Fields(engine::FieldVisitor& visitor) {
    VisitDictionary(visitor, "_tutorialDictionary", _tutorialDictionary);
}

void TutorialController::Play(TutorialType type, std::function<void()> onComplete, const std::string& text,
                              float speedMultiplier) {
    // A refused call, here or for an unknown type below, logs an error and does not run
    // onComplete.
    if (_activeTutorial) {
        engine::Debug::LogError("There is a tutorial which is currently running!");
        return;
    }
    engine::ObjectRef<TutorialBase> hint;
    if (!_tutorialDictionary.TryGetValue(static_cast<int>(type), hint) || !hint) {
        engine::Debug::LogError("There is not a tutorial with type: " + std::string(TutorialTypeName(type)));
        return;
    }
    // Set before Animate, so that the callback's reset can only come after it.
    _activeTutorial = hint;
    engine::ObjectRef<TutorialController> self(this);
    hint->Animate(
        [self, onComplete = std::move(onComplete)] {
            // The slot is freed first, so onComplete can call Play for the next hint.
            if (TutorialController* c = self.Get()) c->_activeTutorial.Reset();
            if (onComplete) onComplete();
        },
        text, speedMultiplier);
}

// Ends the hint the way the player's input does, so its onComplete still runs. The slot stays
// taken until the wait notices the flag; a Play straight after this call is refused.
void TutorialController::StopActiveTutorial() {
    if (TutorialBase* active = _activeTutorial.Get()) active->OnFinish();
    else engine::Debug::LogDeveloperWarning("There is not an active tutorial!");
}

}  // namespace crayon
