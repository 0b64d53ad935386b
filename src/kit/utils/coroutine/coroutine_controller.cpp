/*
 * Keeps routines in a map by key, at most one per key, and reuses the map nodes, coroutine objects
 * and key texts. A keyed start builds its key in a free pooled coroutine and settles any clash,
 * then Register starts the run, inserts it and raises CoroutineStarted. StopCoroutine and
 * OnCoroutineFinished erase the entry before raising CoroutineFinished, so a handler can start the
 * same key again. Delayed calls without a key bypass the map and go straight to the worker. The
 * state is static and unlocked, so calls must come from one thread.
 */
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

// What the registry reuses so that a keyed start allocates nothing once these have grown: the
// registry's map nodes, the coroutines (taken again once nothing but this list holds them) and
// the texts of keys being built (one per start in progress; a start may run inside another,
// from a handler of the events it raises).
std::vector<CoroutineController::Registry::node_type>& SpareNodes() {
    static std::vector<CoroutineController::Registry::node_type> nodes = [] {
        std::vector<CoroutineController::Registry::node_type> v;
        v.reserve(32);
        return v;
    }();
    return nodes;
}

std::vector<std::shared_ptr<TalCoroutine>>& CoroutinePool() {
    static std::vector<std::shared_ptr<TalCoroutine>> all = [] {
        std::vector<std::shared_ptr<TalCoroutine>> v;
        v.reserve(32);
        return v;
    }();
    return all;
}

// The pool's own pointer counts as one, so a count of 1 means that neither the map nor a start in
// progress holds the object. The copy returned raises the count to 2, which reserves the coroutine
// until the caller lets go. The pool never shrinks.
std::shared_ptr<TalCoroutine> FreeCoroutine() {
    for (const std::shared_ptr<TalCoroutine>& c : CoroutinePool())
        if (c.use_count() == 1) return c;
    CoroutinePool().push_back(std::make_shared<TalCoroutine>(std::string(), engine::Routine()));
    return CoroutinePool().back();
}

// Replaces the value on either path when the key is already present. A node insert leaves an
// existing entry alone and hands the node back, so the value is moved across by hand and the
// emptied node returns to the spares.
void Insert(const std::string& key, std::shared_ptr<TalCoroutine> coroutine) {
    auto& spare = SpareNodes();
    if (spare.empty()) {
        Table()[key] = std::move(coroutine);
        return;
    }
    CoroutineController::Registry::node_type node = std::move(spare.back());
    spare.pop_back();
    node.key().assign(key);
    node.mapped() = std::move(coroutine);
    auto result = Table().insert(std::move(node));
    if (!result.inserted) {
        result.position->second = std::move(result.node.mapped());
        spare.push_back(std::move(result.node));
    }
}

// Set by a keyed start just before it registers: the coroutine it built the key in.
TalCoroutine* t_keySlot = nullptr;

// Extracting keeps the node and its key text for the next Insert. The value is cleared because a
// spare node still holding the coroutine would keep its count above 1 and out of FreeCoroutine's
// reach.
void Erase(CoroutineController::Registry::iterator it) {
    CoroutineController::Registry::node_type node = Table().extract(it);
    node.mapped().reset();
    SpareNodes().push_back(std::move(node));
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
    // The key is built into the text of the coroutine that will run it (pooled, so its room
    // is there already).
    std::shared_ptr<TalCoroutine> slot = FreeCoroutine();
    std::string& key = slot->Key;
    // Read before the routine is moved on. The names "InternetConnectionController" and
    // "PollRoutine" give the key "InternetConnectionControllerPollRoutine".
    if (keyIn.empty()) key.assign(routine.ClassName()).append(routine.Name());
    else key.assign(keyIn);
    if (Table().count(key)) {
        // A refused start leaves the map as it was: the earlier run goes on, and the new routine
        // is dropped with its callback uncalled.
        if (!overrideIfExists) {
            Log().Error(
                "Coroutine ALREADY exists! Key: " + key +
                "\nHint: You can override it or if you want multiple instances then give this coroutine a key!");
            return;
        }
        if (Log().Enabled(DebugLevels::Info)) Log().Info("Coroutine already exists! It will be OVERRIDEN! Key: " + key);
        // Raises CoroutineFinished for the old run before the new one starts. The key stays valid,
        // since it lives in the slot held by this call and not in the stopped coroutine.
        StopCoroutine(key);
    }
    // Set only after the stop, whose event handlers may start routines of their own and would take
    // the slot in their Register.
    t_keySlot = slot.get();
    Register(key, std::move(routine), std::move(onFinished));
}

void CoroutineController::Register(const std::string& key, engine::Routine routine, OnFinished onFinished) {
    if (Log().Enabled(DebugLevels::Debug)) Log().Debug("Coroutine will be started. Key: " + key);
    // The coroutine whose text holds the key already (handed over by a keyed start), else a
    // free one.
    TalCoroutine* const slot = t_keySlot;
    // Cleared before the steps below can lead to another start, which would otherwise take this
    // coroutine as its own.
    t_keySlot = nullptr;
    std::shared_ptr<TalCoroutine> coroutine;
    if (slot)
        for (const std::shared_ptr<TalCoroutine>& c : CoroutinePool())
            if (c.get() == slot) coroutine = c;
    if (!coroutine) {
        coroutine = FreeCoroutine();
        coroutine->Key.assign(key);
    }
    coroutine->Reuse(std::move(routine), std::move(onFinished));
    // Raised once, at the end of the run; Reuse lets go of it.
    coroutine->Finished.Add(&CoroutineController::OnCoroutineFinished);
    coroutine->Start();
    Insert(coroutine->Key, coroutine);
    CoroutineStarted(*coroutine);
}

void CoroutineController::RegisterReplacing(const std::string& key, engine::Routine routine) {
    if (Table().count(key)) {
        if (Log().Enabled(DebugLevels::Info)) Log().Info("Coroutine already exists! It will be OVERRIDEN! Key: " + key);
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
    // Holds the coroutine past Erase. With only the pool's pointer left, a start from a
    // CoroutineFinished handler could be given this same object and overwrite its key while other
    // handlers still read it.
    std::shared_ptr<TalCoroutine> coroutine = it->second;
    coroutine->Stop();
    Erase(it);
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
    if (isStopped) return;  // the stop call removed the key and raised the event
    auto it = Table().find(coroutine.Key);
    // A different routine under the same key is not this one's registration.
    if (it == Table().end() || it->second.get() != &coroutine) {
        Log().Error("Coroutine does NOT exist! Key: " + coroutine.Key);
        return;
    }
    // Keeps the coroutine out of the pool's reach until the event below has been handled, as in
    // StopCoroutine.
    std::shared_ptr<TalCoroutine> keep = it->second;
    Erase(it);
    CoroutineFinished(coroutine, false);
}

void CoroutineController::DoAfterGivenTime(float time, std::function<void()> actionToInvoke, const std::string& key,
                                           bool overrideIfExists, bool ignoreTimeScale) {
    assert(actionToInvoke && "DoAfterGivenTime needs an action");
    // Covers builds with NDEBUG, where the assert is gone.
    if (!actionToInvoke) return;
    engine::Routine routine = WaitThenInvoke(time, ignoreTimeScale, std::move(actionToInvoke))
                                  .Named("CoroutineController", "DoAfterGivenTimeCoroutine");
    // By default a keyed repeat is refused while the first is still waiting, so the first action
    // fires. Without a key the worker runs the routine directly, so several delays can overlap
    // without clashing on their common default key.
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
    // Waits for a length of time, not for the physics step itself: with a step of 0.02 it acts as
    // a 0.02-second delay, in real time when ignoreTimeScale is set.
    engine::Routine routine = WaitThenInvoke(engine::Time::FixedDeltaTime(), ignoreTimeScale, std::move(actionToInvoke))
                                  .Named("CoroutineController", "DoAfterGivenTimeCoroutine");
    if (!key.empty()) RegisterReplacing(key, std::move(routine));
    else CoroutineWorker::Instance().StartCoroutine(std::move(routine));
}

void CoroutineController::ForgetAll() {
    // OnCoroutineFinished returns early for a stopped run, so it does not erase entries under this
    // loop.
    for (auto& [key, coroutine] : Table()) coroutine->Stop();
    Table().clear();
}

ENGINE_PROCESS_STATE_RESET(CoroutineController, engine::ProcessState::kFirst) { CoroutineController::ForgetAll(); }

}  // namespace crayon
