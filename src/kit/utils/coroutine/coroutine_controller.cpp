#include "src/kit/utils/coroutine/coroutine_controller.h"

#include <cassert>

#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "src/kit/utils/coroutine/coroutine_worker.h"

namespace crayon {

namespace {

CoroutineController::Registry& Table() {
    static CoroutineController::Registry registry;
    return registry;
}

engine::Routine WaitThenInvoke(float time, bool ignoreTimeScale, std::function<void()> action) {
    if (ignoreTimeScale) co_await engine::WaitForSecondsRealtime(time);
    else co_await engine::WaitForSeconds(time);
    action();
}

engine::Routine WaitUntilThenInvoke(std::function<bool()> predicate, std::function<void()> action) {
    co_await engine::WaitUntil(std::move(predicate));
    if (action) action();
}

}  // namespace

const CoroutineController::Registry& CoroutineController::Coroutines() { return Table(); }

TalLog& CoroutineController::Log() {
    static TalLog log("CoroutineController", DebugLevels::Warning);
    return log;
}

void CoroutineController::StartCoroutine(engine::Routine routine, bool overrideIfExists, OnFinished onFinished) {
    StartCoroutine(std::move(routine), std::string(), overrideIfExists, std::move(onFinished));
}

void CoroutineController::StartCoroutine(engine::Routine routine, const std::string& keyIn, bool overrideIfExists,
                                         OnFinished onFinished) {
    std::string key = keyIn.empty() ? routine.DefaultKey() : keyIn;
    if (Table().count(key)) {
        if (!overrideIfExists) {
            Log().Error("Coroutine ALREADY exists! Key: " + key +
                        "\nHint: You can override it or if you want multiple instances then give this coroutine a key!");
            return;
        }
        Log().Info("Coroutine already exists! It will be OVERRIDEN! Key: " + key);
        StopCoroutine(key);
    }
    Register(key, std::move(routine), std::move(onFinished));
}

void CoroutineController::Register(const std::string& key, engine::Routine routine, OnFinished onFinished) {
    if (Log().Enabled(DebugLevels::Debug)) Log().Debug("Coroutine will be started. Key: " + key);
    auto coroutine = std::make_shared<TalCoroutine>(key, std::move(routine), std::move(onFinished));
    coroutine->Finished.AddOnce(&CoroutineController::OnCoroutineFinished);
    coroutine->Start();
    Table()[key] = coroutine;
    CoroutineStarted(*coroutine);
}

void CoroutineController::RegisterReplacing(const std::string& key, engine::Routine routine) {
    if (Table().count(key)) {
        Log().Info("Coroutine already exists! It will be OVERRIDEN! Key: " + key);
        StopCoroutine(key);
    }
    Register(key, std::move(routine), {});
}

void CoroutineController::StopCoroutine(const std::string& key) {
    auto it = Table().find(key);
    if (it == Table().end()) {
        Log().Error("Coroutine does NOT exist! Key: " + key);
        return;
    }
    std::shared_ptr<TalCoroutine> coroutine = it->second;
    coroutine->Stop();
    Table().erase(it);
    CoroutineFinished(*coroutine, true);
    if (Log().Enabled(DebugLevels::Debug)) Log().Debug("Coroutine is STOPPED! Key: " + key);
}

void CoroutineController::StopCoroutine(const engine::Routine& routine) {
    if (!routine.Valid()) return;
    StopCoroutine(routine.DefaultKey());
}

bool CoroutineController::IsCoroutineRunning(const std::string& key) {
    auto it = Table().find(key);
    return it != Table().end() && it->second->Running();
}

bool CoroutineController::IsCoroutineRunning(const engine::Routine& routine) {
    return IsCoroutineRunning(routine.DefaultKey());
}

void CoroutineController::OnCoroutineFinished(TalCoroutine& coroutine, bool isStopped) {
    // Attached with AddOnce: already detached.
    if (isStopped) return;  // the stop call removed the key and raised the event
    auto it = Table().find(coroutine.Key);
    // A different routine under the same key is not this one's registration.
    if (it == Table().end() || it->second.get() != &coroutine) {
        Log().Error("Coroutine does NOT exist! Key: " + coroutine.Key);
        return;
    }
    std::shared_ptr<TalCoroutine> keep = it->second;
    Table().erase(it);
    CoroutineFinished(coroutine, false);
}

void CoroutineController::DoAfterGivenTime(float time, std::function<void()> actionToInvoke, const std::string& key,
                                           bool overrideIfExists, bool ignoreTimeScale) {
    assert(actionToInvoke && "DoAfterGivenTime needs an action");
    if (!actionToInvoke) return;
    engine::Routine routine = WaitThenInvoke(time, ignoreTimeScale, std::move(actionToInvoke))
                                  .Named("CoroutineController", "DoAfterGivenTimeCoroutine");
    if (!key.empty()) StartCoroutine(std::move(routine), key, overrideIfExists);
    else CoroutineWorker::Instance().StartCoroutine(std::move(routine));
}

void CoroutineController::DoAfterCondition(std::function<bool()> predicate, std::function<void()> actionToInvoke,
                                           const std::string& key) {
    engine::Routine routine = WaitUntilThenInvoke(std::move(predicate), std::move(actionToInvoke))
                                  .Named("CoroutineController", "DoAfterConditionCoroutine");
    if (!key.empty()) RegisterReplacing(key, std::move(routine));
    else CoroutineWorker::Instance().StartCoroutine(std::move(routine));
}

void CoroutineController::DoAfterPhysicsStep(std::function<void()> actionToInvoke, const std::string& key,
                                             bool ignoreTimeScale) {
    assert(actionToInvoke && "DoAfterPhysicsStep needs an action");
    if (!actionToInvoke) return;
    engine::Routine routine = WaitThenInvoke(engine::Time::FixedDeltaTime(), ignoreTimeScale, std::move(actionToInvoke))
                                  .Named("CoroutineController", "DoAfterGivenTimeCoroutine");
    if (!key.empty()) RegisterReplacing(key, std::move(routine));
    else CoroutineWorker::Instance().StartCoroutine(std::move(routine));
}

void CoroutineController::ForgetAll() {
    for (auto& [key, coroutine] : Table()) coroutine->Stop();
    Table().clear();
}

ENGINE_PROCESS_STATE_RESET(CoroutineController, engine::ProcessState::kFirst) {
    CoroutineController::ForgetAll();
}

}  // namespace crayon
