#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"

namespace crayon {

// What popups and overlays share: the scale pop of their opening and closing, and a close
// button (with its companion elements) that is shown, and listened to, only while fully open.
class ViewPop {
public:
    // Scales the view's transform to `scale`; `done` runs on arrival unless the pop is killed
    // first or the view is gone.
    void Play(engine::Component& view, float scale, float duration, engine::Ease ease, std::function<void()> done);
    // Stops a running pop without its callback.
    void Kill();

    // Shows or hides the close button and its elements; the click listener is attached only
    // while shown.
    void SetCloseButtonShown(engine::Button* button, const std::vector<engine::ObjectRef<engine::GameObject>>& elements,
                             bool shown, const std::function<void()>& onClick);
    // The view is going away: stop the pop and detach the listener.
    void Release(engine::Button* button);

    // Whether the buttons under the view take taps. A closing view refuses them, so that only
    // its closing animation runs; its taps are still caught and do not reach what lies below.
    // Through the canvas group on the view's object (one is added when it has none).
    static void SetTapsAccepted(engine::Component& view, bool accepted);
    static bool AcceptsTaps(const engine::Component& view);

private:
    engine::Tween _tween;
    engine::EventToken _closeClickToken;
};

}  // namespace crayon
