/*
 * Runs coroutines in steps, each from one wait to the next. Start runs a routine at once to its
 * first wait; after that RunPhase resumes those whose wait Ready finds over, and AfterStep records
 * the new wait or ends the routine. A nested routine gets its own record linked to its parent,
 * which is not polled while the child lives and is resumed by the child's Finish. Routine code can
 * start or stop routines during a step, so records are looked up again by id, and ended ones leave
 * null slots in _records until Compact may remove them.
 */
#include "engine/routines/routine_scheduler.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // absorbs float steps summed as doubles
}

RoutineScheduler& RoutineScheduler::Instance() {
    static RoutineScheduler scheduler;
    return scheduler;
}

RoutineScheduler::RoutineScheduler() {
    // The capacity reserved for _spare is also the limit Finish uses for how many ended records to
    // keep.
    _records.reserve(256);
    _pool.reserve(256);
    _spare.reserve(256);
    // Lets the core stop a behaviour's routines through a function pointer; it is set when
    // Instance is first called.
    detail::g_stopRoutinesOf = [](Behaviour* owner) { Instance().StopAllOwnedBy(owner); };
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    if (!routine.Valid()) return {};
    if (owner && !owner->GetGameObject().ActiveInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + owner->GetGameObject().GetName() +
                        "' is inactive!");
        return {};
    }
    RoutineRecord* record = StartRecord(std::move(routine), ObjectRef<Behaviour>(owner), owner != nullptr, nullptr);
    return record ? RoutineHandle{record->id} : RoutineHandle{};
}

RoutineRecord* RoutineScheduler::StartRecord(Routine routine, ObjectRef<Behaviour> owner, bool hasOwner,
                                             RoutineRecord* parent) {
    std::unique_ptr<RoutineRecord> owned;
    if (_spare.empty()) {
        owned = std::make_unique<RoutineRecord>();
    } else {
        owned = std::move(_spare.back());
        _spare.pop_back();
    }
    RoutineRecord* record = owned.get();
    record->id = _nextId++;
    record->routine = std::move(routine);
    record->owner = std::move(owner);
    record->hasOwner = hasOwner;
    record->parent = parent;
    record->routine.RawHandle().promise().record = record;
    _pool.push_back(std::move(owned));
    _records.push_back(record);
    if (parent) parent->child = record;
    // The id is copied because the step may end the routine and recycle its record; the pointer
    // must not be trusted after Resume.
    uint64_t id = record->id;
    // Tells Finish that the routine ended within its first step, in which case a waiting parent
    // goes on next frame instead of being resumed from inside this call.
    record->starting = true;
    Resume(record);
    if (RoutineRecord* self = Find(id)) self->starting = false;
    // Finished inside the start call: the record is gone (and must not be read).
    return Find(id);
}

RoutineRecord* RoutineScheduler::Find(uint64_t id) const {
    for (RoutineRecord* r : _records)
        if (r && r->id == id) return r;
    return nullptr;
}

void RoutineScheduler::Resume(RoutineRecord* record) {
    record->executing = true;
    bool alive = record->routine.MoveNext();
    record->executing = false;
    AfterStep(record, alive);
}

void RoutineScheduler::AfterStep(RoutineRecord* record, bool alive) {
    if (record->stopped || !alive) {
        Finish(record);
        return;
    }
    // Both stamps are needed: the frame holds back waits polled in Update, and the tick holds back
    // fixed-step and end-of-frame waits, whose phases can run in the same frame.
    record->suspendedFrame = Time::FrameCount();
    record->suspendedTick = _tick;
    Wait& wait = record->routine.RawHandle().promise().current;
    if (wait.kind == WaitKind::GameSeconds) {
        // The deadline counts from the moment of the wait: 0.5 seconds asked for at game time 10
        // gives 10.5.
        wait.deadline = Time::GameTime() + wait.seconds;
    } else if (wait.kind == WaitKind::Nested) {
        std::shared_ptr<Routine> inner = std::move(wait.nested);
        uint64_t id = record->id;
        if (!inner || !inner->Valid() || inner->Done()) {
            wait = WaitForNextFrame();
            return;
        }
        // The inner routine inherits the owner and runs to its first wait here. It may stop the
        // outer one meanwhile, which is why the outer is found again by id.
        StartRecord(std::move(*inner), record->owner, record->hasOwner, record);
        RoutineRecord* self = Find(id);
        // The inner routine ended at once: continue on a later frame.
        if (self && !self->child && self->routine.Current().kind == WaitKind::Nested)
            self->routine.RawHandle().promise().current = WaitForNextFrame();
    }
}

// Ends a routine, its child first, then recycles the record and tells the parent. The finishing
// flag keeps the child's own Finish from ending this record a second time while it is still in use
// here.
void RoutineScheduler::Finish(RoutineRecord* record) {
    if (record->child) {
        record->finishing = true;
        StopRecord(record->child);
        record->finishing = false;
        // The inner routine is inside its own step and may still read this routine's frame:
        // this one is freed when that step returns.
        if (record->child) return;
    }
    RoutineRecord* parent = record->parent;
    auto slot = std::find(_records.begin(), _records.end(), record);
    // The slot is cleared, not erased, because RunPhase, StopAllOwnedBy and Reset may be walking
    // _records by index.
    if (slot != _records.end()) *slot = nullptr;
    auto owned = std::find_if(_pool.begin(), _pool.end(), [&](auto& p) { return p.get() == record; });
    std::unique_ptr<RoutineRecord> keep;
    if (owned != _pool.end()) {
        keep = std::move(*owned);
        *owned = std::move(_pool.back());
        _pool.pop_back();
    }
    // Copied now, since recycling below wipes the record.
    bool stopped = record->stopped;
    bool starting = record->starting;
    if (keep) {
        keep->routine = Routine();  // frees the coroutine frame
        keep->owner.Reset();
        // Kept for the next routine that starts; only what is beyond the peak goes back.
        if (_spare.size() < _spare.capacity()) {
            *keep = RoutineRecord();
            _spare.push_back(std::move(keep));
        }
        keep.reset();
    }
    if (_phaseDepth == 0) Compact();
    if (parent) {
        parent->child = nullptr;
        if (parent->stopped) {
            if (!parent->finishing) Finish(parent);  // it was waiting for this step to end
            return;
        }
        if (stopped || starting) {
            // A stopped inner routine lets its waiting outer routine go on next frame.
            parent->routine.RawHandle().promise().current = WaitForNextFrame();
            parent->suspendedFrame = Time::FrameCount();
        } else if (!parent->executing) {
            // After a normal end the parent goes on within the same phase, so a chain of nested
            // routines that end together unwinds without losing a frame.
            Resume(parent);
        }
    }
}

void RoutineScheduler::StopRecord(RoutineRecord* record) {
    if (!record || record->stopped) return;
    record->stopped = true;
    // A coroutine frame cannot be destroyed while its body is running, so only the flag is set;
    // AfterStep sees it and calls Finish.
    if (record->executing) return;  // finishes when its step returns
    Finish(record);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineRecord* r = Find(handle.id)) StopRecord(r);
}

void RoutineScheduler::StopAllOwnedBy(const Behaviour* owner) {
    if (!owner) return;
    ++_phaseDepth;  // keeps indices stable while stopping
    for (size_t i = 0; i < _records.size(); ++i) {
        RoutineRecord* r = _records[i];
        // Only outermost routines are stopped directly; Finish takes their children along.
        if (r && r->hasOwner && r->owner.Raw() == owner && !r->parent) StopRecord(r);
    }
    if (--_phaseDepth == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    RoutineRecord* r = Find(handle.id);
    return r && !r->stopped;
}

size_t RoutineScheduler::RunningCount() const {
    // An outer routine and the nested one it waits for count as two.
    return static_cast<size_t>(
        std::count_if(_records.begin(), _records.end(), [](auto* r) { return r && !r->stopped; }));
}

bool RoutineScheduler::Ready(RoutineRecord& r, WaitKind phase) {
    Wait& w = r.routine.RawHandle().promise().current;
    switch (w.kind) {
        // RunPhase raises _tick first. A routine that suspends in tick 7 has to wait for tick 8,
        // so it cannot run twice in one phase, yet it can run in several fixed steps of one frame.
        case WaitKind::FixedStep: return phase == WaitKind::FixedStep && r.suspendedTick < _tick;
        case WaitKind::EndOfFrame: return phase == WaitKind::EndOfFrame && r.suspendedTick < _tick;
        case WaitKind::Nested: return false;
        default: break;
    }
    // The remaining kinds are polled only in the Update phase and at least one frame after
    // suspending, so even a wait of 0 seconds lasts until the next frame.
    if (phase != WaitKind::NextFrame || r.suspendedFrame >= Time::FrameCount()) return false;
    switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        case WaitKind::GameSeconds: return Time::GameTime() + kTimeEpsilon >= w.deadline;
        case WaitKind::RealSeconds: {
            double now = Time::RealtimeSinceStartup();
            // Time before the first check is not counted: 2 seconds first checked at 20 end at 22,
            // whenever the wait began.
            if (w.deadline < 0) w.deadline = now + w.seconds;
            return now + kTimeEpsilon >= w.deadline;
        }
        // An empty predicate, like a null custom wait below, counts as over instead of being
        // called.
        case WaitKind::Until: return !w.predicate || w.predicate();
        case WaitKind::Custom: return !w.custom || !w.custom->KeepWaiting();
        default: return false;
    }
}

void RoutineScheduler::RunPhase(WaitKind phase) {
    ++_tick;
    ++_phaseDepth;
    // Routines started during the phase are appended beyond n and are left for a later phase.
    size_t n = _records.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord* r = _records[i];
        if (!r || r->stopped || r->executing || r->child) continue;
        // Tested before Ready, so a routine whose owner is gone is ended without running its body
        // again.
        if (r->hasOwner && !r->owner) {
            StopRecord(r);
            continue;
        }
        if (Ready(*r, phase)) Resume(r);
    }
    --_phaseDepth;
    if (_phaseDepth == 0) Compact();
}

void RoutineScheduler::RunFixedStep() { RunPhase(WaitKind::FixedStep); }
void RoutineScheduler::RunUpdate() { RunPhase(WaitKind::NextFrame); }
void RoutineScheduler::RunEndOfFrame() { RunPhase(WaitKind::EndOfFrame); }

// Call only while no loop is walking _records by index (_phaseDepth is 0). The order of the
// remaining records, and so the order of running, is kept.
void RoutineScheduler::Compact() {
    _records.erase(std::remove(_records.begin(), _records.end(), nullptr), _records.end());
}

void RoutineScheduler::Reset() {
    // Keeps Finish from compacting _records under this loop; the lists are emptied afterwards, so
    // no Compact is needed.
    ++_phaseDepth;
    for (size_t i = 0; i < _records.size(); ++i)
        if (_records[i] && !_records[i]->parent) StopRecord(_records[i]);
    --_phaseDepth;
    _records.clear();
    _pool.clear();
    _spare.clear();
}

}  // namespace engine
