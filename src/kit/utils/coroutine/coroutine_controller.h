#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/routines/routine.h"
#include "src/kit/utils/coroutine/tal_coroutine.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// Process-wide registry of background routines named by string keys. Every registered routine
// runs on the hidden host (CoroutineWorker), so it outlives the object that started it. A key
// is unique: a second start under a key in use is refused, or replaces the first when asked to.
//
// An empty key stands for "no key": keyed starts then use the routine's default key
// (Routine::Named(className, name) gives ClassName() + Name(); a routine with no names gives "").
class CoroutineController {
public:
    using OnFinished = TalCoroutine::FinishCallback;
    using Registry = std::map<std::string, std::shared_ptr<TalCoroutine>>;

    static inline engine::Event<TalCoroutine&>& CoroutineStarted = *new engine::Event<TalCoroutine&>();
    static inline engine::Event<TalCoroutine&, bool>& CoroutineFinished = *new engine::Event<TalCoroutine&, bool>();

    static const Registry& Coroutines();
    // Component name "CoroutineController", threshold Warning.
    static TalLog& Log();

    // Keyed start under the routine's default key.
    static void StartCoroutine(engine::Routine routine, bool overrideIfExists = false, OnFinished onFinished = {});
    static void StartCoroutine(engine::Routine routine, const std::string& key, bool overrideIfExists = false,
                               OnFinished onFinished = {});
    // Keeps a literal key from binding to the bool overload.
    static void StartCoroutine(engine::Routine routine, const char* key, bool overrideIfExists = false,
                               OnFinished onFinished = {}) {
        StartCoroutine(std::move(routine), std::string(key), overrideIfExists, std::move(onFinished));
    }

    static void StopCoroutine(const std::string& key);
    static void StopCoroutine(const char* key) { StopCoroutine(std::string(key)); }
    // Stops whichever run of this routine is registered under its default key; an absent
    // routine does nothing.
    static void StopCoroutine(const engine::Routine& routine);

    static bool IsCoroutineRunning(const std::string& key);
    static bool IsCoroutineRunning(const char* key) { return IsCoroutineRunning(std::string(key)); }
    static bool IsCoroutineRunning(const engine::Routine& routine);

    // Invokes the action once after `time` seconds (real time when ignoreTimeScale). With a key
    // it is a keyed start with the existing-key rule; without, it runs on the host unregistered
    // (no events, cannot be stopped).
    static void DoAfterGivenTime(float time, std::function<void()> actionToInvoke, const std::string& key = {},
                                 bool overrideIfExists = false, bool ignoreTimeScale = true);
    // Invokes the action (when given) once the predicate holds; checked once a frame. A keyed
    // call replaces a routine already registered under the key, so the latest request wins.
    static void DoAfterCondition(std::function<bool()> predicate, std::function<void()> actionToInvoke = {},
                                 const std::string& key = {});
    // DoAfterGivenTime with the fixed physics step read now; keyed calls replace as above.
    static void DoAfterPhysicsStep(std::function<void()> actionToInvoke, const std::string& key = {},
                                   bool ignoreTimeScale = true);

    // Drops every registration without events or callbacks: their routines are gone (the host
    // was destroyed) or the process state is being reset (tests).
    static void ForgetAll();

private:
    static void Register(const std::string& key, engine::Routine routine, OnFinished onFinished);
    static void RegisterReplacing(const std::string& key, engine::Routine routine);
    static void OnCoroutineFinished(TalCoroutine& coroutine, bool isStopped);
};

// The registry's operations written as calls on a routine.
struct EnumeratorExtensions {
    static void StartCoroutine(engine::Routine routine, bool overrideIfExists = false,
                               CoroutineController::OnFinished onFinished = {}) {
        CoroutineController::StartCoroutine(std::move(routine), overrideIfExists, std::move(onFinished));
    }
    static void StartCoroutine(engine::Routine routine, const std::string& key, bool overrideIfExists = false,
                               CoroutineController::OnFinished onFinished = {}) {
        CoroutineController::StartCoroutine(std::move(routine), key, overrideIfExists, std::move(onFinished));
    }
    static void StartCoroutine(engine::Routine routine, const char* key, bool overrideIfExists = false,
                               CoroutineController::OnFinished onFinished = {}) {
        CoroutineController::StartCoroutine(std::move(routine), std::string(key), overrideIfExists,
                                            std::move(onFinished));
    }
    static void StopCoroutine(const engine::Routine& routine) { CoroutineController::StopCoroutine(routine); }
    // Stops by key; the routine is not used.
    static void StopCoroutine(const engine::Routine& /*routine*/, const std::string& key) {
        CoroutineController::StopCoroutine(key);
    }
};

struct ActionExtensions {
    // CoroutineController::DoAfterGivenTime(time, action, key, false, true).
    static void DoAfterGivenTime(std::function<void()> action, float time, const std::string& key = {}) {
        CoroutineController::DoAfterGivenTime(time, std::move(action), key, false, true);
    }
};

}  // namespace crayon
