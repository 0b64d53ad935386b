#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include "engine/routines/coroutine_names.h"

namespace engine {

class Routine;
struct RoutineRecord;

// A custom wait: the routine resumes once KeepWaiting() returns false. Checked once a frame,
// after Update. The instruction must outlive the wait (a temporary in the co_await expression
// or a local of the routine does).
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool KeepWaiting() = 0;
};

enum class WaitKind : uint8_t {
    None,  // the routine has not yielded (not started, or finished)
    NextFrame,
    GameSeconds,  // scaled time; never ends while the time scale is 0
    RealSeconds,  // unscaled; deadline fixed at the first check
    Until,        // predicate checked once a frame
    EndOfFrame,
    FixedStep,
    Nested,  // another routine, run to its end
    Custom,
};

// What a routine waits for. Yielded by `co_await` inside a routine body.
struct Wait {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    double deadline = -1;
    std::function<bool()> predicate;
    CustomYieldInstruction* custom = nullptr;
    std::shared_ptr<Routine> nested;
};

Wait WaitForNextFrame();
Wait WaitForSeconds(float seconds);
Wait WaitForSecondsRealtime(float seconds);
Wait WaitUntil(std::function<bool()> predicate);
Wait WaitWhile(std::function<bool()> predicate);
Wait WaitForEndOfFrame();
Wait WaitForFixedUpdate();

// A frame-stepped routine (a C++20 coroutine). Move-only; destroying an unstarted or finished
// routine frees its frame. A routine runs by being started on a behaviour (or the scheduler),
// or by being stepped by hand with MoveNext, which resumes it to its next wait.
class Routine {
public:
    struct promise_type {
        // Frames come from a pool of their own that keeps what routines gave back, so that
        // starting a routine in the middle of play allocates nothing once the pool has grown.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Wait current;
        RoutineRecord* record = nullptr;  // set while the scheduler runs it
        bool finished = false;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept {
            finished = true;
            current = Wait{};
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type& promise;
            Wait wait;
            bool await_ready() const noexcept { return false; }
            void await_suspend(coro::coroutine_handle<>) noexcept { promise.current = std::move(wait); }
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(Wait wait) { return Awaiter{*this, std::move(wait)}; }
        Awaiter await_transform(Routine&& inner);
        Awaiter await_transform(CustomYieldInstruction& instruction);
        Awaiter await_transform(CustomYieldInstruction&& instruction) { return await_transform(instruction); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept
        : _handle(std::exchange(other._handle, nullptr)),
          _name(std::move(other._name)),
          _className(std::move(other._className)) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool Valid() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.promise().finished; }
    // Runs the body to its next wait; false once the body has ended (or there is none).
    bool MoveNext();
    const Wait& Current() const;
    Wait TakeCurrent();

    // Names for keyed registries: the defining class and the routine's own name, as string
    // literals (kept as views, so that naming a routine allocates nothing). The default key of
    // a routine is ClassName() + Name().
    template <size_t N, size_t M>
    Routine&& Named(const char (&className)[N], const char (&name)[M]) && {
        _className = std::string_view(className, N - 1);
        _name = std::string_view(name, M - 1);
        return std::move(*this);
    }
    std::string_view Name() const { return _name; }
    std::string_view ClassName() const { return _className; }
    std::string DefaultKey() const { return std::string(_className).append(_name); }

    Handle RawHandle() const { return _handle; }

private:
    explicit Routine(Handle h) : _handle(h) {}
    Handle _handle;
    std::string_view _name;
    std::string_view _className;
};

// Identifies one started routine, for StopCoroutine. Empty when the routine finished inside
// the start call.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
