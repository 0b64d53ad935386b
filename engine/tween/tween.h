#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

// Tweens, sequences and delayed calls, stepped once per frame by the TweenManager (at the tween
// stage, after Update and the routines).
//
// Time model. A tween waits its delay, then plays `loops` passes of `duration` seconds each.
// At the first update after the delay it reads its start value from its getter (not when it is
// created), fires on-start, and from then on value = start + change * ease(elapsed / duration).
// Yoyo loops play odd passes backward in time, so the ease is mirrored. A tween created before
// the tween stage of a frame advances in that frame; one created by a tween callback during the
// stage first advances in the next frame.
//
// Callback order within one update: on-start (first play), the value is applied, on-update,
// on-step-complete (once per finished pass), on-complete; a killed tween then fires on-kill.
//
// Lifetime. Tween objects are pooled by the manager; a Tween or Sequence is a small handle that
// goes stale (IsActive() false, every operation a no-op) once its tween is killed. Handles are
// safe to keep after the tween ends. A tween with a target holds it through a weak handle: once
// the target is destroyed the tween is killed at its next update and never touches it again.
// Killing any tween (itself included) from inside any callback is safe.
//
// Building shortcuts for a kit (the UI and render kits do this for colours, alpha, anchored
// positions and image fills): wrap a getter and setter of the property and pass the owning
// object as the target, so that killing by target and destroyed-target handling work:
//
//     Tween FadeTo(Image& image, float alpha, float duration) {
//         Image* img = &image;
//         return Tween::To<float>(img, [img] { return img->GetColor().a; },
//                                 [img](float a) { img->SetColor(img->GetColor().WithAlpha(a)); },
//                                 alpha, duration);
//     }
//
// Supported value types for Tween::To: float, int (rounded, halves to even), Vector2, Vector3,
// Color, Quaternion (spherical interpolation). Keep captures small (a pointer or two) so that
// creating a tween allocates nothing once the pool is warm.

namespace engine {

namespace detail {
class TweenCore;
struct TweenAccess;
}  // namespace detail

enum class LoopType {
    Restart,      // every pass runs start -> end
    Yoyo,         // odd passes run backward in time
    Incremental,  // every pass continues from where the previous ended (numbers and vectors)
};

enum class TweenTime {
    Scaled,    // game time: the frame's scaled delta, stops while the time scale is 0
    Unscaled,  // real time elapsed since the previous tween update, ignores the time scale
};

// Operations shared by every handle. All are no-ops (queries give false/0) on a stale handle.
class TweenHandle {
public:
    TweenHandle() = default;

    // State
    bool IsActive() const;    // not killed
    bool IsPlaying() const;   // active, not paused and not complete
    bool IsComplete() const;  // every pass done (only seen with auto-kill off)
    bool IsNested() const;    // placed inside a sequence, which controls it
    // Seconds of one pass, or of all passes (infinite loops give infinity).
    float Duration(bool includeLoops = false) const;
    // Seconds played after the delay, within the current pass or in all.
    float Elapsed(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const;
    float Delay() const;
    Object* Target() const;

    // Control (ignored on tweens nested in a sequence, with a warning).
    // Kill with complete: jump to the end value, fire on-update and on-complete, then kill; a
    // tween with infinite loops is only killed. Without: the value stays where it is.
    void Kill(bool complete = false);
    void Pause();
    void Play();
    // Back to the start value and the start of the delay, playing.
    void Restart();
    // To the end value, firing on-update and on-complete; killed after if auto-kill is on.
    // Infinite loops cannot complete (no-op).
    void Complete();
    // To `time` seconds after the delay (loops included); fires on-update (and on-complete
    // when it lands on the end). Pauses unless andPlay.
    void Goto(float time, bool andPlay = false);

    bool operator==(const TweenHandle& other) const = default;

protected:
    friend struct detail::TweenAccess;
    detail::TweenCore* Core() const;

    // Setters shared by the fluent wrappers below.
    void DoSetEase(Ease ease);
    void DoSetEase(const AnimationCurve& curve);
    void DoSetLoops(int loops, LoopType type);
    void DoSetDelay(float delay);
    void DoSetAutoKill(bool autoKill);
    void DoSetUpdate(TweenTime time);
    void DoSetId(int64_t id);
    void DoSetId(std::string_view id);
    void DoSetId(const Object* id);
    void DoSetTarget(Object* target);
    void DoSetRelative(bool relative);
    void DoSetSnapping(bool snapping);
    enum class Callback { Start, Update, StepComplete, Complete, Kill };
    void DoSetCallback(Callback which, std::function<void()> callback);

    uint32_t _slot = UINT32_MAX;
    uint32_t _generation = 0;
};

// The fluent settings, returning the concrete handle type so that chains keep it.
template <class Self>
class TweenSettings : public TweenHandle {
public:
    Self& SetEase(Ease ease) {
        DoSetEase(ease);
        return Me();
    }
    Self& SetEase(const AnimationCurve& curve) {
        DoSetEase(curve);
        return Me();
    }
    // -1 (or below) is infinite, 0 is one pass. Inside a sequence infinite becomes one.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return Me();
    }
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return Me();
    }
    Self& SetAutoKill(bool autoKill) {
        DoSetAutoKill(autoKill);
        return Me();
    }
    Self& SetUpdate(TweenTime time) {
        DoSetUpdate(time);
        return Me();
    }
    // Ids for Tweens::KillById; an object id is matched by Tweens::Kill(object) like a target.
    Self& SetId(int64_t id) {
        DoSetId(id);
        return Me();
    }
    Self& SetId(std::string_view id) {
        DoSetId(id);
        return Me();
    }
    Self& SetId(const Object* id) {
        DoSetId(id);
        return Me();
    }
    Self& SetTarget(Object* target) {
        DoSetTarget(target);
        return Me();
    }
    // The end value is an offset from the start value read at the first update.
    Self& SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return Me();
    }
    // Values are rounded to whole units (halves to even) before they are applied.
    Self& SetSnapping(bool snapping = true) {
        DoSetSnapping(snapping);
        return Me();
    }

    Self& OnStart(std::function<void()> callback) {
        DoSetCallback(Callback::Start, std::move(callback));
        return Me();
    }
    Self& OnUpdate(std::function<void()> callback) {
        DoSetCallback(Callback::Update, std::move(callback));
        return Me();
    }
    Self& OnStepComplete(std::function<void()> callback) {
        DoSetCallback(Callback::StepComplete, std::move(callback));
        return Me();
    }
    Self& OnComplete(std::function<void()> callback) {
        DoSetCallback(Callback::Complete, std::move(callback));
        return Me();
    }
    Self& OnKill(std::function<void()> callback) {
        DoSetCallback(Callback::Kill, std::move(callback));
        return Me();
    }

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

class Sequence;

// A tween of one value (or a sequence, seen through the common handle).
class Tween : public TweenSettings<Tween> {
public:
    Tween() = default;

    // A tween of a property through its getter and setter. T is taken from `end`
    // (pass 1.f for a float). `target` may be null; see the header comment.
    template <class T>
    static Tween To(Object* target, std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T end, float duration);
    template <class T>
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
        return To<T>(nullptr, std::move(getter), std::move(setter), end, duration);
    }

    // Virtual tweens: a value from `from` to `to` passed to onUpdate at every step.
    static Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate);
    static Tween Int(int from, int to, float duration, std::function<void(int)> onUpdate);

    // A sequence holding one interval of `delay` seconds whose end runs the callback.
    // Real time by default; game time (stopping while the time scale is 0) when
    // ignoreTimeScale is false.
    static Sequence DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);

private:
    friend struct detail::TweenAccess;
};

// Tweens, intervals and callbacks placed on one timeline. Its own ease (linear by default)
// maps its elapsed time onto the timeline; nested tweens keep their eases. A nested tween is
// driven by its sequence only: it reads its start value when the sequence first reaches it,
// its delay shifts its place, and its time mode and auto-kill are ignored. A sequence can be
// filled in until its first update.
class Sequence : public TweenSettings<Sequence> {
public:
    Sequence() = default;
    static Sequence Create();

    // At the current end.
    Sequence& Append(const TweenHandle& tween);
    // At the start of the previous insertion (append, insert, join or interval).
    Sequence& Join(const TweenHandle& tween);
    // At `time` seconds; the sequence grows to hold it.
    Sequence& Insert(float time, const TweenHandle& tween);
    // Extends the end by `seconds`.
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    operator Tween() const;

private:
    friend struct detail::TweenAccess;
    void Place(double time, const TweenHandle& tween, bool isAppend);
};

// Process-wide operations and defaults.
namespace Tweens {

// Each returns how many tweens it killed. Only tweens outside sequences are matched.
int KillAll(bool complete = false);
// Every tween whose target, or object id, is `targetOrId`. A transform, a component and a
// game object are different targets.
int Kill(const Object* targetOrId, bool complete = false);
int KillById(int64_t id, bool complete = false);
int KillById(std::string_view id, bool complete = false);
// True while a tween with this target (or object id) is active.
bool IsTweening(const Object* targetOrId);
int ActiveCount();

// Defaults for tweens created from now on (sequences always start linear).
void SetDefaultEase(Ease ease);
Ease DefaultEase();
void SetDefaultAutoKill(bool autoKill);
bool DefaultAutoKill();

}  // namespace Tweens

}  // namespace engine
