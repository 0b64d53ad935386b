#include "engine/routines/routine.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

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
