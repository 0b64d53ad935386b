/*
 * Fades a full-screen image in and out and runs a callback when each fade ends. One instance is
 * kept in s_instance. Both transitions share _tween, so starting one first finishes the other, and
 * the object is active only from BeginTransition until the fade-out completes.
 */
#include "src/game/gameplay/behaviours/crossfade_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_tweens.h"

namespace crayon {

void CrossfadeBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("CrossfadeIn", CrossfadeIn);
    visitor.Visit("CrossfadeOut", CrossfadeOut);
}

void CrossfadeBehaviour::Awake() {
    // BeginTransition sets _triggered before it activates the object, so an Awake caused by that
    // activation doesn't hide the cover again.
    if (!_triggered) GetGameObject().SetActive(false);
    if (CrossfadeBehaviour* existing = s_instance.Get(); existing && existing != this) {
        engine::Destroy(GetGameObject());
        return;
    }
    s_instance.Reset(this);
}

void CrossfadeBehaviour::OnDestroy() {
    _tween.Kill();
    // A destroyed duplicate must not clear the reference to the surviving instance.
    if (s_instance.Get() == this) s_instance.Reset();
}

engine::Image* CrossfadeBehaviour::GetImage() {
    if (!_image) {
        _image = GetGameObject().GetComponent<engine::Image>();
        if (_image) {
            // The authored colour becomes the covered state, so it has to be read before a fade
            // changes the image.
            _openColor = _image->GetColor();
            _closeColor = _openColor.WithAlpha(0);
        }
    }
    return _image;
}

void CrossfadeBehaviour::BeginTransition(std::function<void()> transitionActiveCallback) {
    engine::Debug::Log("Begin TRANSITION");
    engine::Image* image = GetImage();
    if (!image) {
        engine::Debug::LogError("CrossfadeBehaviour: no image on " + GetGameObject().GetName());
        // The callback still runs without an image, so a caller waiting on it isn't stuck.
        if (transitionActiveCallback) transitionActiveCallback();
        return;
    }
    // Completes the running fade so its callback isn't lost. A finished fade-out deactivates the
    // object, which is why SetActive(true) comes later.
    if (_tween.IsActive()) _tween.Kill(true);
    image->SetColor(_closeColor);
    _triggered = true;
    GetGameObject().SetActive(true);
    _tween = engine::UiTweens::Color(*image, _openColor, CrossfadeIn)
                 .SetEase(engine::Ease::Linear)
                 .SetUpdate(engine::TweenTime::Unscaled)
                 .OnComplete([cb = std::move(transitionActiveCallback)] {
                     if (cb) cb();
                 });
}

void CrossfadeBehaviour::EndTransition(std::function<void()> transitionCompleteCallback) {
    engine::Debug::Log("End TRANSITION");
    engine::Image* image = GetImage();
    if (!image) {
        if (transitionCompleteCallback) transitionCompleteCallback();
        return;
    }
    if (_tween.IsActive()) _tween.Kill(true);
    engine::ObjectRef<CrossfadeBehaviour> self(this);
    // A half-finished cover leaves sooner: at alpha 0.6 the default 0.5 seconds becomes 0.3.
    _tween = engine::UiTweens::Color(*image, _closeColor, CrossfadeOut * image->GetColor().a)
                 .SetEase(engine::Ease::Linear)
                 .SetUpdate(engine::TweenTime::Unscaled)
                 .OnComplete([self, cb = std::move(transitionCompleteCallback)] {
                     // Hides before calling back, so a callback that begins a new transition isn't
                     // undone.
                     if (CrossfadeBehaviour* c = self.Get()) c->GetGameObject().SetActive(false);
                     if (cb) cb();
                 });
}

}  // namespace crayon
