/*
 * Implements the public side of tweens: light handles, the factories that create them, sequence
 * building and bulk operations. A handle stores a slot and a generation, not a pointer, and each
 * call asks the manager for the live core; a stale handle gets null, so setters do nothing and
 * queries return defaults. Factories fill a core obtained from the manager, and sequences collect
 * children and callbacks as timed entries, which can be added only until the sequence starts. Once
 * a tween is inside a sequence, its timing belongs to that sequence. Bulk kills and searches pass
 * a predicate to the manager.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace engine {

using detail::GotoMode;
using detail::SequenceCore;
using detail::TweenAccess;
using detail::TweenCore;

namespace {

TweenManager& Manager() { return TweenManager::Instance(); }

}  // namespace

// ---- TweenHandle: state ----

TweenCore* TweenHandle::Core() const { return Manager().Resolve(_slot, _generation); }

// Tells whether the tween still exists, not whether it is moving: a paused or completed one that
// has not been removed is active too.
bool TweenHandle::IsActive() const { return Core() != nullptr; }

// A tween still waiting out its delay counts as playing.
bool TweenHandle::IsPlaying() const {
    TweenCore* t = Core();
    return t && t->playing && !t->complete;
}

bool TweenHandle::IsComplete() const {
    TweenCore* t = Core();
    return t && t->complete;
}

bool TweenHandle::IsNested() const {
    TweenCore* t = Core();
    return t && t->parent;
}

float TweenHandle::Duration(bool includeLoops) const {
    TweenCore* t = Core();
    if (!t) return 0;
    if (!includeLoops) return static_cast<float>(t->duration);
    return t->IsInfinite() ? std::numeric_limits<float>::infinity() : static_cast<float>(t->FullDuration());
}

float TweenHandle::Elapsed(bool includeLoops) const {
    TweenCore* t = Core();
    if (!t) return 0;
    // With duration 2, two finished passes and position 0.5 this gives 4.5. Once complete, the
    // last pass is already in completedLoops, so adding position would count it twice.
    double e = includeLoops ? t->completedLoops * t->duration + (t->complete ? 0 : t->position) : t->position;
    if (t->complete && includeLoops) e = t->FullDuration();
    return static_cast<float>(e);
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    TweenCore* t = Core();
    if (!t) return 0;
    if (includeLoops) {
        // An endless tween has no total to divide by, so the share of the current pass is returned
        // instead.
        if (t->IsInfinite()) return t->duration > 0 ? static_cast<float>(t->position / t->duration) : 1.f;
        double full = t->FullDuration();
        // A tween of zero length has no middle: it reads 0 until it completes, then 1.
        return full > 0 ? static_cast<float>(Elapsed(true) / full) : (t->complete ? 1.f : 0.f);
    }
    return t->duration > 0 ? static_cast<float>(t->position / t->duration) : (t->complete ? 1.f : 0.f);
}

int TweenHandle::CompletedLoops() const {
    TweenCore* t = Core();
    return t ? t->completedLoops : 0;
}

float TweenHandle::Delay() const {
    TweenCore* t = Core();
    return t ? t->delay : 0;
}

// Null both for a tween without a target and for one whose target is gone.
Object* TweenHandle::Target() const {
    TweenCore* t = Core();
    return t ? t->target.Get() : nullptr;
}

// ---- TweenHandle: control ----

namespace {

// Returns true, after warning, when the caller must stop. A nested tween is driven by its parent's
// time, so changing its own play state would put it out of step with its entry.
bool RefuseNested(const TweenCore& t) {
    if (!t.parent) return false;
    Debug::LogWarning("Tween: a tween inside a sequence is controlled by its sequence");
    return true;
}

}  // namespace

// Unlike Pause and Play, this is passed to the manager for a nested tween too, with no check here.
void TweenHandle::Kill(bool complete) {
    if (TweenCore* t = Core()) Manager().Kill(*t, complete);
}

void TweenHandle::Pause() {
    if (TweenCore* t = Core(); t && !RefuseNested(*t)) t->playing = false;
}

// Continues from the kept position. A completed tween stays complete, so starting over takes
// Restart.
void TweenHandle::Play() {
    if (TweenCore* t = Core(); t && !RefuseNested(*t)) t->playing = true;
}

void TweenHandle::Restart() {
    TweenCore* t = Core();
    if (!t || RefuseNested(*t)) return;
    // Rewinding comes first, while position and completedLoops still say where the tween is. It
    // can end with the tween killed, and then the state below must be left alone.
    t->Rewind();
    if (t->killed) return;
    t->position = 0;
    t->completedLoops = 0;
    t->complete = false;
    t->elapsedDelay = 0;
    // The delay is waited out again; without one, the tween is past it at once.
    t->delayComplete = t->delay <= 0;
    t->playing = true;
    // Only a sequence core has this field, so the kind is checked before the cast.
    if (t->kind == detail::PoolKind::Sequence) static_cast<SequenceCore*>(t)->appliedOnce = false;
}

void TweenHandle::Complete() {
    if (TweenCore* t = Core()) Manager().Complete(*t);
}

void TweenHandle::Goto(float time, bool andPlay) {
    TweenCore* t = Core();
    if (!t || RefuseNested(*t)) return;
    // Checked before moving, because applying a position would call setters that may hold a
    // pointer to the dead target.
    if (t->TargetGone()) {
        Manager().Kill(*t, false);
        return;
    }
    // Jumping skips what is left of the delay; `time` counts from the end of it.
    t->delayComplete = true;
    t->elapsedDelay = t->delay;
    double position;
    int loopsDone;
    // Goto measures from the start, not from the current pass.
    int saved = t->completedLoops;
    // The count is cleared only for the split. With duration 2 and three loops, Goto(3) means one
    // pass done and position 1, whichever pass is running now. It is restored before the jump so
    // the core still knows where it came from.
    t->completedLoops = 0;
    t->SplitTime(time, position, loopsDone);
    t->completedLoops = saved;
    t->Goto(position, loopsDone, GotoMode::Goto);
    // Applying the position can kill the tween, and a jump that completes it leaves nothing to
    // play.
    if (!t->killed) t->playing = andPlay && !t->complete;
}

// ---- TweenHandle: settings ----

void TweenHandle::DoSetEase(Ease ease) {
    if (TweenCore* t = Core()) {
        t->ease = ease;
        // The flag picks between ease and curve, so whichever was set last wins.
        t->useCurve = false;
    }
}

void TweenHandle::DoSetEase(const AnimationCurve& curve) {
    if (TweenCore* t = Core()) {
        t->curve = curve;
        t->useCurve = true;
    }
}

void TweenHandle::DoSetLoops(int loops, LoopType type) {
    TweenCore* t = Core();
    if (!t) return;
    // Place has already worked out the child's end time from its loops, so a later change would no
    // longer fit the sequence's timeline.
    if (t->parent) {
        Debug::LogWarning("Tween: loops of a tween inside a sequence are fixed when it is placed");
        return;
    }
    // Any negative count becomes -1, the mark for endless; 0 becomes a single pass.
    t->loops = loops < 0 ? -1 : std::max(1, loops);
    t->loopType = type;
}

void TweenHandle::DoSetDelay(float delay) {
    TweenCore* t = Core();
    if (!t) return;
    // Place has already added the delay to the entry's start and cleared it on the child.
    if (t->parent) {
        Debug::LogWarning("Tween: the delay of a tween inside a sequence is fixed when it is placed");
        return;
    }
    if (t->delayComplete && t->startupDone) return;  // already past its delay
    t->delay = std::max(0.f, delay);
    t->delayComplete = t->delay <= 0;
}

void TweenHandle::DoSetAutoKill(bool autoKill) {
    if (TweenCore* t = Core()) t->autoKill = autoKill;
}

void TweenHandle::DoSetUpdate(TweenTime time) {
    if (TweenCore* t = Core()) t->time = time;
}

void TweenHandle::DoSetId(int64_t id) {
    if (TweenCore* t = Core()) {
        t->idInt = id;
        // Every integer, 0 included, is a valid id, so a separate flag keeps KillById(0) from
        // hitting tweens that were never given one.
        t->hasIdInt = true;
    }
}

void TweenHandle::DoSetId(std::string_view id) {
    if (TweenCore* t = Core()) {
        t->idString.assign(id);
        t->hasIdString = true;
    }
}

// Needs no flag, since Matches rejects null. It is only compared by address; unlike the target, it
// does not tie the tween to the object's life.
void TweenHandle::DoSetId(const Object* id) {
    if (TweenCore* t = Core()) t->idObject = id;
}

void TweenHandle::DoSetTarget(Object* target) {
    if (TweenCore* t = Core()) {
        t->target.Reset(target);
        // Separates a tween that never had a target from one whose target has been destroyed; the
        // reference reads null in both cases.
        t->hasTarget = target != nullptr;
    }
}

void TweenHandle::DoSetRelative(bool relative) {
    // Ignored after startup, when the start and end values have already been settled.
    if (TweenCore* t = Core(); t && !t->startupDone) t->relative = relative;
}

void TweenHandle::DoSetSnapping(bool snapping) {
    if (TweenCore* t = Core()) t->snapping = snapping;
}

// One function per event: setting a callback again replaces the earlier one, and an empty function
// removes it.
void TweenHandle::DoSetCallback(Callback which, std::function<void()> callback) {
    TweenCore* t = Core();
    if (!t) return;
    switch (which) {
        case Callback::Start: t->onStart = std::move(callback); break;
        case Callback::Update: t->onUpdate = std::move(callback); break;
        case Callback::StepComplete: t->onStepComplete = std::move(callback); break;
        case Callback::Complete: t->onComplete = std::move(callback); break;
        case Callback::Kill: t->onKill = std::move(callback); break;
    }
}

// ---- Tween factories ----

template <class T>
Tween Tween::To(Object* target, std::type_identity_t<std::function<T()>> getter,
                std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
    // The parameters use type_identity_t so that T is not deduced from them, which lets callers
    // pass plain lambdas that convert to std::function.
    auto& core = Manager().Create<detail::ValueTween<T>>();
    core.getter = std::move(getter);
    core.setter = std::move(setter);
    core.end = end;
    core.duration = std::max(0.f, duration);
    core.target.Reset(target);
    core.hasTarget = target != nullptr;
    return TweenAccess::Make<Tween>(core);
}

// The template body lives in this source file, so other files can link only against the types
// listed here; a new value type needs its own line.
template Tween Tween::To<float>(Object*, std::function<float()>, std::function<void(float)>, float, float);
template Tween Tween::To<int>(Object*, std::function<int()>, std::function<void(int)>, int, float);
template Tween Tween::To<Vector2>(Object*, std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template Tween Tween::To<Vector3>(Object*, std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template Tween Tween::To<Color>(Object*, std::function<Color()>, std::function<void(Color)>, Color, float);
template Tween Tween::To<Quaternion>(Object*, std::function<Quaternion()>, std::function<void(Quaternion)>, Quaternion,
                                     float);

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
    auto& core = Manager().Create<detail::ValueTween<float>>();
    // The start is given, so no getter is set and none must be called; this flag ensures that.
    // There is no target either, so whatever the callback captures must live as long as the tween,
    // or the tween must be killed first.
    core.fixedStart = true;
    core.start = from;
    core.end = to;
    core.setter = std::move(onUpdate);
    core.duration = std::max(0.f, duration);
    return TweenAccess::Make<Tween>(core);
}

Tween Tween::Int(int from, int to, float duration, std::function<void(int)> onUpdate) {
    auto& core = Manager().Create<detail::ValueTween<int>>();
    core.fixedStart = true;
    core.start = from;
    core.end = to;
    core.setter = std::move(onUpdate);
    core.duration = std::max(0.f, duration);
    return TweenAccess::Make<Tween>(core);
}

// An empty sequence as long as the delay. The callback hangs on the end of a pass, not on
// completion, so giving the result loops makes the call repeat.
Sequence Tween::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    Sequence s = Sequence::Create();
    s.AppendInterval(delay)
        .OnStepComplete(std::move(callback))
        .SetUpdate(ignoreTimeScale ? TweenTime::Unscaled : TweenTime::Scaled);
    return s;
}

// ---- Sequence ----

Sequence Sequence::Create() { return TweenAccess::Make<Sequence>(Manager().Create<SequenceCore>()); }

// Copies only the slot and generation, so both handles refer to the same running sequence.
Sequence::operator Tween() const {
    Tween t;
    static_cast<TweenHandle&>(t) = static_cast<const TweenHandle&>(*this);
    return t;
}

namespace {

// Returns null for a stale handle or a started sequence. The cast relies on being given only cores
// that belong to a Sequence handle.
SequenceCore* Editable(TweenCore* core) {
    if (!core) return nullptr;
    auto* s = static_cast<SequenceCore*>(core);
    if (s->Locked()) {
        Debug::LogWarning("Sequence: cannot be changed once it has started");
        return nullptr;
    }
    return s;
}

}  // namespace

// Shared by Append, Join and Insert. The checks come first, so a refused tween leaves the sequence
// unchanged. A fresh child is needed because its clock is handed over here; one that has already
// run would bring its own progress.
void Sequence::Place(double time, const TweenHandle& tween, bool isAppend) {
    SequenceCore* s = Editable(Core());
    if (!s) return;
    TweenCore* child = TweenAccess::Resolve(tween);
    if (!child || child == s || child->parent || child->startupDone || child->playedOnce) {
        Debug::LogWarning("Sequence: only a fresh tween that is in no other sequence can be placed");
        return;
    }
    if (isAppend) time = s->duration;
    time = std::max(0.0, time);
    // Stored before the child's delay is added, so a joined tween lines up with the slot and not
    // with the delayed start.
    s->lastInsertStart = time;
    if (child->IsInfinite()) {
        Debug::LogWarning("Sequence: infinite loops are not allowed inside a sequence; playing one pass");
        // An endless child would give the sequence an infinite length, and nothing could be
        // appended after it.
        child->loops = 1;
    }
    child->parent = s;
    child->playing = true;
    // The delay becomes part of the timeline: appended at 2 with delay 0.5 and duration 1, the
    // child runs from 2.5 to 3.5, and the child itself then has nothing to wait for.
    double start = time + child->delay;
    child->delay = 0;
    child->elapsedDelay = 0;
    child->delayComplete = true;
    detail::SequenceEntry entry;
    entry.tween = child;
    entry.start = start;
    entry.end = start + child->FullDuration();
    s->entries.push_back(std::move(entry));
    // Takes the larger value because a tween inserted early may end before the current end.
    // Entries stay in the order of the calls, not of their times.
    s->duration = std::max(s->duration, s->entries.back().end);
}

// The 0 is ignored; Place uses the current end of the sequence.
Sequence& Sequence::Append(const TweenHandle& tween) {
    Place(0, tween, true);
    return *this;
}

// After appending A for 0 to 1 and B for 1 to 2, joining C starts it at 1, beside B. The start
// check is left to Place, so a locked sequence warns once.
Sequence& Sequence::Join(const TweenHandle& tween) {
    if (auto* s = static_cast<SequenceCore*>(Core())) Place(s->lastInsertStart, tween, false);
    return *this;
}

Sequence& Sequence::Insert(float time, const TweenHandle& tween) {
    Place(time, tween, false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (SequenceCore* s = Editable(Core())) {
        // A gap adds no entry, it only lengthens the sequence. A tween joined next starts together
        // with the gap.
        s->lastInsertStart = s->duration;
        s->duration += std::max(0.f, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* s = static_cast<SequenceCore*>(Core()))
        InsertCallback(static_cast<float>(s->duration), std::move(callback));
    return *this;
}

// An entry of zero length. lastInsertStart is left alone, so a Join after it still pairs with the
// last tween or gap.
Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    SequenceCore* s = Editable(Core());
    if (!s) return *this;
    detail::SequenceEntry entry;
    entry.callback = std::move(callback);
    entry.start = entry.end = std::max(0.f, time);
    // Must come before the push, which moves the entry away.
    s->duration = std::max(s->duration, entry.end);
    s->entries.push_back(std::move(entry));
    return *this;
}

// ---- Tweens ----

namespace Tweens {

namespace {

// Matches a live target or an object id. Null matches nothing, so tweens without either are never
// picked by accident.
bool Matches(const TweenCore& t, const Object* targetOrId) {
    return targetOrId && ((t.hasTarget && t.target.Get() == targetOrId) || t.idObject == targetOrId);
}

}  // namespace

int KillAll(bool complete) {
    return Manager().KillWhere([](const TweenCore&) { return true; }, complete);
}

int Kill(const Object* targetOrId, bool complete) {
    if (!targetOrId) return 0;
    return Manager().KillWhere([targetOrId](const TweenCore& t) { return Matches(t, targetOrId); }, complete);
}

int KillById(int64_t id, bool complete) {
    return Manager().KillWhere([id](const TweenCore& t) { return t.hasIdInt && t.idInt == id; }, complete);
}

int KillById(std::string_view id, bool complete) {
    // The view is captured without copying the text, so it has to stay valid only for this call.
    return Manager().KillWhere([id](const TweenCore& t) { return t.hasIdString && t.idString == id; }, complete);
}

// Looks at target and id only, so a paused tween counts as well.
bool IsTweening(const Object* targetOrId) {
    return Manager().AnyActive([targetOrId](const TweenCore& t) { return Matches(t, targetOrId); });
}

int ActiveCount() { return Manager().ActiveCount(); }

void SetDefaultEase(Ease ease) { Manager().SetDefaultEase(ease); }
Ease DefaultEase() { return Manager().DefaultEase(); }
void SetDefaultAutoKill(bool autoKill) { Manager().SetDefaultAutoKill(autoKill); }
bool DefaultAutoKill() { return Manager().DefaultAutoKill(); }

}  // namespace Tweens

}  // namespace engine
