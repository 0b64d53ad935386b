/*
 * Implements the scale animation, the close button switching and the tap blocking that views
 * share. One tween handle and one click token are kept per instance, so at most one animation runs
 * and one listener is attached. Release has to run before the view goes, since the listener sits
 * on the button.
 */
#include "src/kit/navigation/models/view_pop.h"

#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas.h"

namespace crayon {

void ViewPop::Play(engine::Component& view, float scale, float duration, engine::Ease ease,
                   std::function<void()> done) {
    // Two tweens must not drive the same scale. The killed one never calls its `done`, so a close
    // begun during the opening does not run the opening's callback.
    Kill();
    engine::ObjectRef<engine::Component> guard(&view);
    _tween = engine::TransformTweens::Scale(view.GetTransform(), engine::Vector3(scale), duration)
                 .SetEase(ease)
                 .OnComplete([this, guard, done = std::move(done)] {
                     if (!guard) return;  // this pop belongs to the view
                     // Cleared before `done`, which may call Play again; clearing afterwards would
                     // lose the new tween's handle.
                     _tween = {};
                     done();
                 });
}

void ViewPop::Kill() {
    if (_tween.IsActive()) _tween.Kill();
    _tween = {};
}

void ViewPop::SetCloseButtonShown(engine::Button* button,
                                  const std::vector<engine::ObjectRef<engine::GameObject>>& elements, bool shown,
                                  const std::function<void()>& onClick) {
    if (!button) return;
    for (auto& element : elements)
        if (engine::GameObject* go = element.Get()) go->SetActive(shown);
    button->GetGameObject().SetActive(shown);
    if (shown) {
        // The token check keeps repeated calls from attaching a second listener, which would
        // handle one click twice.
        if (!_closeClickToken) _closeClickToken = button->AddClickListener(onClick);
    } else if (_closeClickToken) {
        button->RemoveClickListener(_closeClickToken);
        _closeClickToken = {};
    }
}

void ViewPop::Release(engine::Button* button) {
    Kill();
    if (button && _closeClickToken) button->RemoveClickListener(_closeClickToken);
    _closeClickToken = {};
}

void ViewPop::SetTapsAccepted(engine::Component& view, bool accepted) {
    engine::GameObject& go = view.GetGameObject();
    engine::CanvasGroup* group = go.GetComponent<engine::CanvasGroup>();
    if (!group) {
        if (accepted) return;  // no group: taps are taken
        group = &go.AddComponent<engine::CanvasGroup>();
    }
    group->SetInteractable(accepted);
}

bool ViewPop::AcceptsTaps(const engine::Component& view) {
    const engine::CanvasGroup* group = view.GetGameObject().GetComponent<engine::CanvasGroup>();
    // A missing or disabled group counts as accepting, which matches SetTapsAccepted adding no
    // group just to accept.
    return !group || !group->IsEnabled() || group->GetInteractable();
}

}  // namespace crayon
