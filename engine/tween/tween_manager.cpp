/*
 * Hands out tween cores from per-kind pools, advances them by frame time and takes them back after
 * a kill. A core passes from a free list to the active list in Allocate, is moved along by Step
 * through Advance, and is queued by KillCore. The next Step first removes it from the active list
 * and then clears it for reuse. Callbacks may create or kill tweens during a step, so the active
 * list can only grow until the loop ends.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/tween/tween_core.h"

namespace engine {

using detail::GotoMode;
using detail::TweenCore;

TweenManager& TweenManager::Instance() {
    static TweenManager manager;
    return manager;
}

TweenManager::TweenManager() {
    _active.reserve(256);
    _pendingFree.reserve(256);
}

TweenCore& TweenManager::Allocate(detail::PoolKind kind, std::unique_ptr<TweenCore> (*make)()) {
    auto& pool = _free[static_cast<size_t>(kind)];
    TweenCore* core;
    if (!pool.empty()) {
        core = _slots[pool.back()].get();
        pool.pop_back();
        core->pooled = false;
    } else {
        // The slot number is the index in _slots, which never shrinks. Each core is held by
        // pointer, so references to it survive growth of the vector.
        _slots.push_back(make());
        core = _slots.back().get();
        core->slot = static_cast<uint32_t>(_slots.size() - 1);
        MakeRoom();
    }
    core->ease = kind == detail::PoolKind::Sequence ? Ease::Linear : _defaultEase;
    core->autoKill = _defaultAutoKill;
    _active.push_back(core);
    return *core;
}

void TweenManager::MakeRoom() {
    // Lists grow straight to the capacity of _slots rather than to its size. With 300 slots and a
    // capacity of 512, a list with room for 256 goes to 512 and needs nothing for the next 212
    // slots.
    const size_t wanted = _slots.capacity();
    if (_active.capacity() < _slots.size()) _active.reserve(wanted);
    if (_pendingFree.capacity() < _slots.size()) _pendingFree.reserve(wanted);
    for (auto& pool : _free)
        if (pool.capacity() < _slots.size()) pool.reserve(wanted);
}

template <class T>
void TweenManager::Pool(int count) {
    auto& pool = _free[static_cast<size_t>(T::kKind)];
    int have = 0;
    // Counts cores in use as well as free ones: with 4 of this kind present, a count of 10 makes 6
    // more, and a count of 3 makes none.
    for (const auto& core : _slots)
        if (core->kind == T::kKind) ++have;
    for (; have < count; ++have) {
        _slots.push_back(std::make_unique<T>());
        TweenCore& core = *_slots.back();
        core.slot = static_cast<uint32_t>(_slots.size() - 1);
        core.pooled = true;
        MakeRoom();
        // Taken last in, first out: the first made is the first handed out.
        pool.insert(pool.begin(), core.slot);
    }
}

void TweenManager::Reserve(const Capacity& capacity) {
    Pool<detail::ValueTween<float>>(capacity.floats);
    Pool<detail::ValueTween<int>>(capacity.ints);
    Pool<detail::ValueTween<Vector2>>(capacity.vector2s);
    Pool<detail::ValueTween<Vector3>>(capacity.vector3s);
    Pool<detail::ValueTween<Color>>(capacity.colors);
    Pool<detail::ValueTween<Quaternion>>(capacity.quaternions);
    Pool<detail::PathTween>(capacity.paths);
    Pool<detail::JumpTween>(capacity.jumps);
    Pool<detail::SequenceCore>(capacity.sequences);
}

TweenCore* TweenManager::Resolve(uint32_t slot, uint32_t generation) const {
    if (slot >= _slots.size()) return nullptr;
    TweenCore* core = _slots[slot].get();
    // KillCore raises the generation, so a handle holding the earlier number gets null.
    return core->generation == generation && !core->killed ? core : nullptr;
}

void TweenManager::Step() {
    assert(!_stepping && "TweenManager::Step is not re-entrant");
    double now = Time::RealtimeSinceStartup();
    // A negative last time marks the first step, which has no earlier reading to subtract.
    double realDelta = _lastRealTime < 0 ? Time::UnscaledDeltaTime() : now - _lastRealTime;
    _lastRealTime = now;
    realDelta = std::max(0.0, realDelta);
    double scaledDelta = Time::DeltaTime();

    // Tweens killed since the last step are unreachable now: drop them from the list first, so
    // that a slot reused during this step is never stepped through a stale entry.
    Compact();
    Recycle();

    _stepping = true;
    // The count is fixed before the loop, so tweens made by callbacks wait for the next step.
    // Indexing stays valid if their creation reallocates the list.
    size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore* t = _active[i];
        Advance(*t, t->time == TweenTime::Unscaled ? realDelta : scaledDelta);
    }
    _stepping = false;
}

void TweenManager::Advance(TweenCore& t, double dt) {
    // An earlier tween's callback may have killed this one since Compact ran, and one with a
    // parent is driven by its sequence.
    if (t.killed || t.parent) return;
    if (t.TargetGone()) {
        KillCore(t);
        return;
    }
    if (t.complete) {  // finished with auto-kill off, or moved to the end by Goto (even paused)
        if (t.autoKill) KillCore(t);
        return;
    }
    if (!t.playing) return;
    if (!t.delayComplete) {
        t.elapsedDelay += static_cast<float>(dt);
        // The small relative tolerance absorbs float rounding in the summed delay. With a delay of
        // 0.5, 0.48 elapsed and a dt of 0.05, the remaining 0.03 goes on to the animation.
        if (t.elapsedDelay + 1e-6f * t.delay < t.delay) return;
        // The time past the delay counts in this very step.
        dt = std::max(0.0, static_cast<double>(t.elapsedDelay) - t.delay);
        t.elapsedDelay = t.delay;
        t.delayComplete = true;
    }
    double position;
    int loopsDone;
    // Works from total time, so one long step can cross a loop end: one loop of 2 s done, position
    // 1.5 and dt 0.75 give 4.25 s to split.
    t.SplitTime(t.completedLoops * t.duration + t.position + dt, position, loopsDone);
    t.Goto(position, loopsDone, GotoMode::Update);
    if (t.killed) return;
    if (t.complete) {
        if (t.autoKill) KillCore(t);
        else t.playing = false;
    }
}

void TweenManager::Kill(TweenCore& t, bool complete) {
    if (t.killed) return;
    if (t.parent) {
        Debug::LogWarning("Tween: a tween inside a sequence is controlled by its sequence; kill the sequence instead");
        return;
    }
    // An infinite tween has no end to jump to, so it is killed where it stands.
    if (complete && !t.IsInfinite()) {
        if (t.completingByKill) return;  // Kill(true) again from its own callbacks
        t.completingByKill = true;
        if (!t.TargetGone()) {
            t.delayComplete = true;
            t.Goto(t.duration, t.loops, GotoMode::Goto);
            if (t.killed) return;
        }
    }
    KillCore(t);
}

// Unlike Kill with complete set, this leaves an infinite tween running, and a tween without
// auto-kill stays alive but stopped at its end.
void TweenManager::Complete(TweenCore& t) {
    if (t.killed || t.IsInfinite()) return;
    if (t.parent) {
        Debug::LogWarning("Tween: a tween inside a sequence is controlled by its sequence");
        return;
    }
    if (t.TargetGone()) {
        KillCore(t);
        return;
    }
    t.delayComplete = true;
    t.Goto(t.duration, t.loops, GotoMode::Goto);
    if (t.killed) return;
    if (t.autoKill) KillCore(t);
    else t.playing = false;
}

void TweenManager::KillCore(TweenCore& t) {
    if (t.killed) return;
    // Marked before onKill runs, so a nested kill returns at once and the slot is queued once. The
    // slot is not yet on a free list, so a tween created in the callback cannot take over this
    // core.
    t.killed = true;
    ++t.generation;
    t.playing = false;
    _pendingFree.push_back(t.slot);
    if (t.onKill) t.onKill();
    t.KillChildren(_pendingFree);
}

void TweenManager::Compact() {
    _active.erase(
        std::remove_if(_active.begin(), _active.end(), [](const TweenCore* t) { return t->killed || t->parent; }),
        _active.end());
}

void TweenManager::Recycle() {
    for (uint32_t slot : _pendingFree) {
        TweenCore& core = *_slots[slot];
        core.Clear();
        core.pooled = true;
        _free[static_cast<size_t>(core.kind)].push_back(slot);
    }
    _pendingFree.clear();
}

int TweenManager::ActiveCount() const {
    int count = 0;
    for (const TweenCore* t : _active)
        if (!t->killed && !t->parent) ++count;
    return count;
}

void TweenManager::Reset() {
    assert(!_stepping && "TweenManager::Reset inside a tween callback");
    for (auto& core : _slots) {
        // Pooled cores are already on a free list and killed ones already queued; a second entry
        // would hand the same slot to two tweens.
        if (!core->killed && !core->pooled) {
            core->killed = true;
            ++core->generation;
            _pendingFree.push_back(core->slot);
        }
    }
    _active.clear();
    Recycle();
    _lastRealTime = -1;
    _defaultEase = Ease::OutQuad;
    _defaultAutoKill = true;
}

}  // namespace engine
