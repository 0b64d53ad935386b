/*
 * Advances a wrapped routine from a wrapper that holds a shared_ptr to the object, so it stays
 * alive until the finish notifications are done. Stop only flips flags, which the wrapper reads
 * between steps.
 */
#include "src/kit/utils/coroutine/tal_coroutine.h"

#include "src/kit/utils/coroutine/coroutine_worker.h"

namespace crayon {

TalCoroutine::TalCoroutine(std::string key, engine::Routine routine, FinishCallback callback)
    : Callback(std::move(callback)), Key(std::move(key)), _routine(std::move(routine)) {}

void TalCoroutine::Reuse(engine::Routine routine, FinishCallback callback) {
    _routine = std::move(routine);
    Callback = std::move(callback);
    Finished.Clear();
    _running = false;
    _stopped = false;
}

void TalCoroutine::Start() {
    _running = true;
    CoroutineWorker::Instance().StartCoroutine(Wrapper(shared_from_this()));
}

void TalCoroutine::Stop() {
    _stopped = true;
    _running = false;
}

engine::Routine TalCoroutine::Wrapper(std::shared_ptr<TalCoroutine> self) {
    co_await engine::WaitForNextFrame();
    // A Stop during the first frame's wait skips the loop entirely, yet Callback still runs, with
    // true.
    while (self->_running) {
        if (!self->_routine.MoveNext()) {
            self->_running = false;
            break;
        }
        co_await self->_routine.TakeCurrent();
    }
    // The wrapped routine's frame goes now: nothing resumes it after a stop.
    self->_routine = engine::Routine();
    // Copied first, so Callback and Finished report the same value even if the callback calls
    // Stop.
    bool stopped = self->_stopped;
    if (self->Callback) self->Callback(stopped);
    self->Finished(*self, stopped);
}

}  // namespace crayon
