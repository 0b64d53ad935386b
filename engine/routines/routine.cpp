/*
 * Gives coroutine frames their memory, builds the waits a routine body can yield and steps the
 * body. Each co_await passes through await_transform into a Wait that lands in the promise's
 * current, and whoever called MoveNext then reads it there to decide when to resume. A Routine
 * owns its frame alone: a move empties the source, and the destructor destroys what is still held.
 */
#include "engine/routines/routine.h"

#include <exception>
#include <new>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

// Free coroutine frames by size, in steps of kFrameStep bytes up to kLargestPooled, at most
// kKeptPerSize of each size; other frames go to and come from the heap. Routines run on one
// thread, but the pool is per thread anyway. It is never freed: what it holds at exit is
// still reachable from it.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kLargestPooled = 4096;
constexpr std::size_t kKeptPerSize = 64;
struct FramePool {
    void* frames[kLargestPooled / kFrameStep][kKeptPerSize];
    std::size_t counts[kLargestPooled / kFrameStep];
};
thread_local FramePool t_frames{};

// Rounds up to a class index: 1 to 64 bytes give 0, 65 give 1, 4096 give 63. Size 0 would wrap
// around, so both callers send it to the heap first.
std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep - 1; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (size == 0 || size > kLargestPooled) return ::operator new(size);
    const std::size_t c = FrameClass(size);
    // Allocates the whole class size, not just size, so that the frame can later serve any request
    // of its class.
    if (t_frames.counts[c] == 0) return ::operator new((c + 1) * kFrameStep);
    return t_frames.frames[c][--t_frames.counts[c]];
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (size == 0 || size > kLargestPooled) {
        ::operator delete(frame);
        return;
    }
    const std::size_t c = FrameClass(size);
    if (t_frames.counts[c] == kKeptPerSize) ::operator delete(frame);
    else t_frames.frames[c][t_frames.counts[c]++] = frame;
}

Wait WaitForNextFrame() { return Wait{WaitKind::NextFrame}; }

Wait WaitForSeconds(float seconds) {
    Wait w{WaitKind::GameSeconds};
    w.seconds = seconds;
    return w;
}

Wait WaitForSecondsRealtime(float seconds) {
    Wait w{WaitKind::RealSeconds};
    w.seconds = seconds;
    return w;
}

Wait WaitUntil(std::function<bool()> predicate) {
    Wait w{WaitKind::Until};
    w.predicate = std::move(predicate);
    return w;
}

Wait WaitWhile(std::function<bool()> predicate) {
    return WaitUntil([p = std::move(predicate)] { return !p(); });
}

Wait WaitForEndOfFrame() { return Wait{WaitKind::EndOfFrame}; }
Wait WaitForFixedUpdate() { return Wait{WaitKind::FixedStep}; }

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the active exception to reach its type. It is not passed on, so the coroutine
        // goes on to final_suspend and MoveNext returns false.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Debug::LogError("Routine ended by an exception");
    }
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Routine&& inner) {
    Wait w{WaitKind::Nested};
    w.nested = std::make_shared<Routine>(std::move(inner));
    return Awaiter{*this, std::move(w)};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(CustomYieldInstruction& instruction) {
    Wait w{WaitKind::Custom};
    w.custom = &instruction;
    return Awaiter{*this, std::move(w)};
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = std::exchange(other._handle, nullptr);
        _name = std::move(other._name);
        _className = std::move(other._className);
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

bool Routine::MoveNext() {
    // Resuming a coroutine at its final suspend point is undefined, so finished is tested before
    // the resume, and again after it, since the body may just have ended.
    if (!_handle || _handle.promise().finished) return false;
    _handle.resume();
    return !_handle.promise().finished;
}

const Wait& Routine::Current() const {
    static const Wait none;
    return _handle ? _handle.promise().current : none;
}

Wait Routine::TakeCurrent() { return _handle ? std::move(_handle.promise().current) : Wait{}; }

}  // namespace engine
