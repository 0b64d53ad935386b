#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/routines/routine.h"

namespace engine {

struct RoutineRecord {
    uint64_t id = 0;
    Routine routine;
    ObjectRef<Behaviour> owner;
    bool hasOwner = false;
    RoutineRecord* parent = nullptr;  // waits for this one to end
    RoutineRecord* child = nullptr;   // this one waits for it
    bool stopped = false;
    bool executing = false;
    bool starting = false;
    bool finishing = false;  // being freed; waits for an inner routine's step to return  // inside its first step, run
                             // by the start call
    int suspendedFrame = 0;
    uint64_t suspendedTick = 0;
};

// Steps every running routine at its point of the frame: fixed-step waits after the physics
// step, the frame and time and condition waits after Update, end-of-frame waits after drawing.
// A routine started from a routine's body is not stepped again in the same pass.
class RoutineScheduler {
public:
    static RoutineScheduler& Instance();

    // Runs the body to its first wait. Owner null: the routine belongs to nobody.
    RoutineHandle Start(Routine routine, Behaviour* owner);
    // Safe from inside the routine itself: it ends at its next wait.
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const Behaviour* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    void RunFixedStep();
    void RunUpdate();
    void RunEndOfFrame();
    // Stops and frees everything (tests, shutdown).
    void Reset();

private:
    RoutineScheduler();
    RoutineRecord* StartRecord(Routine routine, ObjectRef<Behaviour> owner, bool hasOwner, RoutineRecord* parent);
    void Resume(RoutineRecord* record);
    void AfterStep(RoutineRecord* record, bool alive);
    void Finish(RoutineRecord* record);
    void StopRecord(RoutineRecord* record);
    bool Ready(RoutineRecord& record, WaitKind phase);
    void RunPhase(WaitKind phase);
    RoutineRecord* Find(uint64_t id) const;
    void Compact();

    std::vector<RoutineRecord*> _records;  // null holes until compacted
    std::vector<std::unique_ptr<RoutineRecord>> _pool;
    std::vector<std::unique_ptr<RoutineRecord>> _spare;  // finished records, for the next starts
    uint64_t _nextId = 1;
    uint64_t _tick = 1;
    int _phaseDepth = 0;
};

}  // namespace engine
