// The routine operations of Behaviour live with the scheduler.
#include "engine/core/component.h"
#include "engine/routines/routine_scheduler.h"

namespace engine {

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    return RoutineScheduler::Instance().Start(std::move(routine), this);
}

void Behaviour::StopCoroutine(RoutineHandle handle) { RoutineScheduler::Instance().Stop(handle); }

void Behaviour::StopAllCoroutines() { RoutineScheduler::Instance().StopAllOwnedBy(this); }

}  // namespace engine
