/*
 * Creates the scene object that registered routines run on and keeps a readable list of their
 * keys. Instance finds or builds the host, Awake subscribes to the registry's start and finish
 * events to maintain the list, and OnDestroy unsubscribes and, for the current host, clears the
 * registry.
 */
#include "src/kit/utils/coroutine/coroutine_worker.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

CoroutineWorker& CoroutineWorker::Instance() {
    // A host already marked for destruction counts as gone, so new routines are not started on an
    // object about to vanish.
    if (CoroutineWorker* worker = s_instance.Get(); worker && !worker->IsDestroyRequested()) return *worker;
    engine::Scene& scene = engine::Scene::Active();
    engine::GameObject& host = scene.CreateGameObject(kObjectName);
    scene.DontDestroyOnLoad(host);
    CoroutineWorker& worker = host.AddComponent<CoroutineWorker>();
    s_instance.Reset(&worker);
    return worker;
}

void CoroutineWorker::Awake() {
    ActiveCoroutines.reserve(32);
    _spareKeys.reserve(32);
    _started = CoroutineController::CoroutineStarted.Add([this](TalCoroutine& coroutine) {
        if (_spareKeys.empty()) {
            ActiveCoroutines.push_back(coroutine.Key);
            return;
        }
        ActiveCoroutines.push_back(std::move(_spareKeys.back()));
        _spareKeys.pop_back();
        ActiveCoroutines.back().assign(coroutine.Key);
    });
    _finished = CoroutineController::CoroutineFinished.Add([this](TalCoroutine& coroutine, bool) {
        auto it = std::find(ActiveCoroutines.begin(), ActiveCoroutines.end(), coroutine.Key);
        if (it == ActiveCoroutines.end()) return;
        _spareKeys.push_back(std::move(*it));
        ActiveCoroutines.erase(it);
    });
}

void CoroutineWorker::OnDestroy() {
    // Both handlers capture this, so they must be removed before the object goes.
    CoroutineController::CoroutineStarted.Remove(_started);
    CoroutineController::CoroutineFinished.Remove(_finished);
    // The routines ran on this host and are gone with it: they can never finish, so their keys
    // must not block new starts on the next host.
    if (s_instance.Get() == this) {
        // Reached only by the current host: an old one destroyed after its replacement was made
        // leaves the new host's registrations alone.
        s_instance.Reset();
        CoroutineController::ForgetAll();
    }
}

}  // namespace crayon
