/*
 * Moves pooled tweens to a requested time and writes the resulting values through their setters.
 * Goto stores the new position and pass count, then Apply turns them into a pass and an eased
 * progress, which ApplyEased maps to a value. Sequences replace Apply: they map the progress onto
 * their timeline and send each child its local time through the same Goto, so nesting is
 * recursive. User code can run inside nearly every step, so the killed flag is tested after
 * callbacks before the object is touched again.
 */
#include "engine/tween/tween_core.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Timeline time before any child, so that children and callbacks at 0 are reached.
constexpr double kBeforeStart = -1;

// Frame steps are floats: fifty steps of 0.02 s add up to a hair under 1 s. A pass that is
// short of its end by less than this fraction of its duration counts as finished, so a 1 s
// tween ends on the 50th frame of 0.02 s as its author expects.
constexpr double kPassEndTolerance = 1e-6;

float Snap(float v) { return Mathf::Round(v); }
Vector2 Snap(const Vector2& v) { return {Mathf::Round(v.x), Mathf::Round(v.y)}; }
Vector3 Snap(const Vector3& v) { return {Mathf::Round(v.x), Mathf::Round(v.y), Mathf::Round(v.z)}; }

// Wraps a change in degrees into -180..180: 350 becomes -10 and -270 becomes 90. fmod keeps the
// sign, so one correction by a full turn is enough.
float ShortestAngle(float change) {
    change = std::fmod(change, 360.f);
    if (change > 180) change -= 360;
    else if (change < -180) change += 360;
    return change;
}

}  // namespace

// ---- TweenCore ----

PassPoint TweenCore::Locate(double pos, int loopsDone) const {
    PassPoint p;
    p.pass = loopsDone;
    double t = pos;
    // Only the completed state sits exactly at the end of a pass; it belongs to the last pass.
    if (loopsDone > 0 && pos >= duration) {
        // Two yoyo passes of 2 s finish with position 2 and two loops done: that maps to pass 1,
        // mirrored to time 0, so the tween rests on its start value.
        p.pass = loopsDone - 1;
        t = duration;
    }
    p.backward = loopType == LoopType::Yoyo && (p.pass % 2 == 1);
    p.time = p.backward ? duration - t : t;
    return p;
}

float TweenCore::EaseAt(double t) const {
    // A zero-length pass counts as finished, which also avoids dividing by zero.
    if (duration <= 0) return 1;
    float x = static_cast<float>(t / duration);
    return useCurve ? EvaluateEaseCurve(curve, x) : EvaluateEase(ease, x);
}

void TweenCore::SplitTime(double seconds, double& pos, int& loopsDone) const {
    seconds = std::max(0.0, seconds);
    if (duration <= 0) {
        pos = 0;
        // With no length to measure, a finite tween finishes all its passes at once, while an
        // infinite one gains one pass per call.
        loopsDone = IsInfinite() ? completedLoops + 1 : loops;
        return;
    }
    // With a duration of 1, 0.9999999 s counts as one full pass. If that was the last pass, the
    // position below becomes exactly the duration, so the value lands on its end.
    double passes = std::floor(seconds / duration + kPassEndTolerance);
    if (!IsInfinite() && passes >= loops) {
        pos = duration;
        loopsDone = loops;
        return;
    }
    // Keeps the conversion to int in range for very long times or tiny durations.
    passes = std::min(passes, 1e9);
    loopsDone = static_cast<int>(passes);
    // The tolerance can round the pass count up, leaving a slightly negative remainder.
    pos = std::max(0.0, seconds - passes * duration);
    if (pos >= duration) pos = 0, ++loopsDone;  // rounding at a pass boundary
}

void TweenCore::Apply(double, int, GotoMode) {
    PassPoint p = Locate(position, completedLoops);
    // EaseAt gives 1 for a zero duration whatever the direction, so a backward pass has to choose
    // 0 here to end on the start value.
    float e = duration > 0 ? EaseAt(p.time) : (p.backward ? 0.f : 1.f);
    // The pass index is added to the progress: start 0, change 10, pass 2 and e 0.5 give 25.
    ApplyEased(e, loopType == LoopType::Incremental ? p.pass : 0);
}

void TweenCore::Rewind() {
    // Before Startup no start value has been read, so there is nothing to restore.
    if (!startupDone || TargetGone()) return;
    // Uses the ease at 0 because a custom curve need not begin at 0.
    ApplyEased(duration > 0 ? EaseAt(0) : 0.f, 0);
}

void TweenCore::KillChildren(std::vector<uint32_t>&) {}

// Overrides call this first and then reset their own fields. Generation is left alone so that old
// handles keep failing to match, and emptying the functions releases what they captured.
void TweenCore::Clear() {
    duration = 0;
    delay = 0;
    loops = 1;
    loopType = LoopType::Restart;
    ease = Ease::OutQuad;
    useCurve = false;
    curve.MutableKeys().clear();
    autoKill = true;
    time = TweenTime::Scaled;
    relative = false;
    snapping = false;
    target.Reset();
    hasTarget = false;
    idObject = nullptr;
    idInt = 0;
    hasIdInt = false;
    idString.clear();
    hasIdString = false;
    onStart = nullptr;
    onUpdate = nullptr;
    onStepComplete = nullptr;
    onComplete = nullptr;
    onKill = nullptr;
    parent = nullptr;
    killed = false;
    playing = true;
    startupDone = false;
    playedOnce = false;
    complete = false;
    delayComplete = true;
    completingByKill = false;
    elapsedDelay = 0;
    position = 0;
    completedLoops = 0;
}

void TweenCore::Goto(double toPosition, int toLoops, GotoMode mode) {
    if (!startupDone) {
        startupDone = true;
        Startup();
    }
    // A jump or silent move leaves playedOnce unset, so on-start still fires at the first normal
    // step after it.
    if (!playedOnce && mode == GotoMode::Update) {
        playedOnce = true;
        if (onStart) {
            onStart();
            if (killed) return;
        }
    }
    // Read after on-start, so a move made by that callback becomes the starting point of this
    // step.
    double prevPosition = position;
    int prevLoops = completedLoops;
    bool wasComplete = complete;
    // The new state must be stored before Apply, which reads it from the members and gets the old
    // state as arguments.
    position = toPosition;
    completedLoops = toLoops;
    complete = !IsInfinite() && completedLoops >= loops;

    Apply(prevPosition, prevLoops, mode);
    if (killed) return;
    if (mode != GotoMode::Silent && onUpdate) {
        onUpdate();
        if (killed) return;
    }
    if (mode == GotoMode::Update && onStepComplete) {
        // A step from 1 to 3 finished passes fires twice; a step backward fires nothing.
        for (int i = prevLoops; i < completedLoops; ++i) {
            onStepComplete();
            if (killed) return;
        }
    }
    if (mode != GotoMode::Silent && complete && !wasComplete && onComplete) onComplete();
}

// ---- ValueTween ----

template <class T>
void ValueTween<T>::Startup() {
    // Must run once per play of the object: with relative set, end is turned from an offset into
    // an absolute value, and a second run would add the start again.
    if (!fixedStart) start = getter ? getter() : T{};
    if constexpr (std::is_same_v<T, Quaternion>) {
        if (relative) end = start * end;
    } else if constexpr (std::is_same_v<T, Color>) {
        if (relative) end = Color(start.r + end.r, start.g + end.g, start.b + end.b, start.a + end.a);
        change = Color(end.r - start.r, end.g - start.g, end.b - start.b, end.a - start.a);
    } else {
        if (relative) end = start + end;
        change = end - start;
        if constexpr (std::is_same_v<T, Vector3>) {
            // From 350 to 10 the raw change is -340, which becomes 20, so the tween finishes at
            // 370 rather than 10.
            if (shortestAngles) change = {ShortestAngle(change.x), ShortestAngle(change.y), ShortestAngle(change.z)};
        }
    }
}

template <class T>
void ValueTween<T>::ApplyEased(float e, int increments) {
    if (!setter) return;
    const float k = e + static_cast<float>(increments);
    if constexpr (std::is_same_v<T, int>) {
        // Rounded to the nearest integer, halves to even.
        double v = static_cast<double>(start) + static_cast<double>(change) * static_cast<double>(k);
        setter(static_cast<int>(std::nearbyint(v)));
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        // Taking the increments off again leaves plain e, so incremental loops repeat the same
        // rotation.
        setter(glm::normalize(glm::slerp(start, end, k - static_cast<float>(increments))));
    } else if constexpr (std::is_same_v<T, Color>) {
        setter(Color(start.r + change.r * k, start.g + change.g * k, start.b + change.b * k, start.a + change.a * k));
    } else {
        T v = start + change * k;
        if (snapping) v = Snap(v);
        setter(v);
    }
}

template <class T>
void ValueTween<T>::Clear() {
    TweenCore::Clear();
    getter = nullptr;
    setter = nullptr;
    start = end = change = T{};
    fixedStart = false;
    shortestAngles = false;
}

// The member templates are defined in this source file, so each supported type needs an
// instantiation here to link.
template class ValueTween<float>;
template class ValueTween<int>;
template class ValueTween<Vector2>;
template class ValueTween<Vector3>;
template class ValueTween<Color>;
template class ValueTween<Quaternion>;

// ---- PathTween ----

void PathTween::Startup() {
    Vector3 current = getter ? getter() : Vector3{0};
    path.clear();
    // Skipping a duplicate first point avoids a zero-length opening segment. The path ends up with
    // at least one point even when none were given.
    if (points.empty() || points.front() != current) path.push_back(current);
    path.insert(path.end(), points.begin(), points.end());
    lengths.resize(path.size());
    float total = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) total += glm::length(path[i] - path[i - 1]);
        lengths[i] = total;
    }
}

void PathTween::ApplyEased(float e, int) {
    if (!setter || path.empty()) return;
    float total = lengths.back();
    Vector3 v = path.back();
    if (total > 0) {
        // The clamp cuts off overshooting eases, since there is no path beyond its ends.
        float d = Mathf::Clamp01(e) * total;
        // Finds the first point farther along than d. With lengths 0, 3, 7 and d = 5 that is index
        // 2, and s = (5 - 3) / 4 = 0.5. At the full length nothing is found and v stays the last
        // point.
        auto it = std::upper_bound(lengths.begin(), lengths.end(), d);
        size_t i = it == lengths.end() ? path.size() - 1 : static_cast<size_t>(it - lengths.begin());
        if (i == 0) {
            v = path.front();
        } else if (it != lengths.end()) {
            float segment = lengths[i] - lengths[i - 1];
            float s = segment > 0 ? (d - lengths[i - 1]) / segment : 1.f;
            v = path[i - 1] + (path[i] - path[i - 1]) * s;
        }
    }
    if (snapping) v = Snap(v);
    setter(v);
}

void PathTween::Clear() {
    TweenCore::Clear();
    getter = nullptr;
    setter = nullptr;
    points.clear();
    path.clear();
    lengths.clear();
}

// ---- JumpTween ----

void JumpTween::Startup() { start = getter ? getter() : Vector3{0}; }

void JumpTween::ApplyEased(float e, int) {
    if (!setter) return;
    Vector3 v = start + (end - start) * e;
    // 2n yoyo passes of an out-quad rise of `power`, each 1/(2n) of the time.
    float rise = 0;
    if (e < 1) {
        // Even passes rise and odd ones fall. With 2 hops, e = 0.25 gives u = 1, the first peak,
        // and e = 0.5 gives u = 2, back on the ground.
        float u = std::max(0.f, e) * 2.f * static_cast<float>(hops);
        float pass = std::floor(u);
        float local = u - pass;
        if (static_cast<int>(pass) % 2 == 1) local = 1 - local;
        rise = power * EvaluateEase(Ease::OutQuad, local);
    }
    // Replaces the linear y from above: the height difference follows its own out-quad curve, with
    // the hop added on top.
    v.y = start.y + rise + (end.y - start.y) * EvaluateEase(Ease::OutQuad, e);
    if (snapping) v = Snap(v);
    setter(v);
}

void JumpTween::Clear() {
    TweenCore::Clear();
    getter = nullptr;
    setter = nullptr;
    start = end = Vector3{0};
    power = 0;
    hops = 1;
}

// ---- SequenceCore ----

double SequenceCore::TimelineTime(const PassPoint& p) const {
    if (duration <= 0) return 0;
    return static_cast<double>(EaseAt(p.time)) * duration;
}

void SequenceCore::Apply(double prevPosition, int prevLoops, GotoMode mode) {
    PassPoint to = Locate(position, completedLoops);
    PassPoint from = Locate(prevPosition, prevLoops);
    double fromTime = appliedOnce ? TimelineTime(from) : kBeforeStart;
    if (!appliedOnce) from = to;  // the first application starts in the destination pass
    appliedOnce = true;

    if (to.pass != from.pass) {
        // Finish the pass we were in (passes skipped entirely within one step are not replayed).
        Run(fromTime, from.backward ? 0 : duration, mode);
        if (killed) return;
        if (loopType == LoopType::Yoyo) {
            // Yoyo turns round without a rewind, continuing from the edge where the new pass
            // begins.
            fromTime = to.backward ? duration : 0;
        } else {
            Rewind();
            if (killed) return;
            fromTime = kBeforeStart;
        }
    }
    Run(fromTime, TimelineTime(to), mode);
}

void SequenceCore::Run(double from, double to, GotoMode mode) {
    bool forward = to >= from;
    size_t n = entries.size();
    for (size_t k = 0; k < n; ++k) {
        // Going backward visits entries in reverse, so where two tweens share a property the
        // earlier one writes last.
        SequenceEntry& entry = entries[forward ? k : n - 1 - k];
        if (!entry.tween) {
            // The departure time is excluded and the arrival time included: a callback at 1 fires
            // on the step 0.5 to 1 and not again on 1 to 1.5.
            bool crossed =
                forward ? (from < entry.start && entry.start <= to) : (to <= entry.start && entry.start < from);
            if (crossed && mode == GotoMode::Update && entry.callback) entry.callback();
        } else {
            if (entry.local < 0 && to < entry.start) continue;  // not reached yet
            // Clamping lands a child exactly on its end when a large step passes over it. Its
            // local time then stops changing, so later steps leave it alone.
            double local = std::clamp(to - entry.start, 0.0, entry.end - entry.start);
            if (local != entry.local) GotoChild(entry, local, mode);
        }
        if (killed) return;
    }
}

void SequenceCore::GotoChild(SequenceEntry& entry, double local, GotoMode mode) {
    entry.local = local;
    TweenCore& child = *entry.tween;
    if (child.TargetGone()) return;  // its target was destroyed: skipped, the sequence goes on
    double pos;
    int loopsDone;
    child.SplitTime(local, pos, loopsDone);
    child.Goto(pos, loopsDone, mode);
}

void SequenceCore::Rewind() {
    for (size_t k = entries.size(); k-- > 0;) {
        SequenceEntry& entry = entries[k];
        // Children not yet reached are skipped, as moving them would read their start values too
        // early.
        if (!entry.tween || entry.local <= 0) continue;
        GotoChild(entry, 0, GotoMode::Silent);
        if (killed) return;
    }
}

void SequenceCore::KillChildren(std::vector<uint32_t>& freed) {
    for (SequenceEntry& entry : entries) {
        if (!entry.tween || entry.tween->killed) continue;
        TweenCore& child = *entry.tween;
        // The child is marked dead and its generation bumped before on-kill runs, so the callback
        // already sees stale handles. Slots are collected for the caller, grandchildren included.
        child.killed = true;
        ++child.generation;
        child.playing = false;
        freed.push_back(child.slot);
        child.KillChildren(freed);
        if (child.onKill) child.onKill();
    }
}

void SequenceCore::Clear() {
    TweenCore::Clear();
    // Has to follow the base Clear, which sets the ease to OutQuad.
    ease = Ease::Linear;
    entries.clear();
    lastInsertStart = 0;
    appliedOnce = false;
}

}  // namespace engine::detail
