/*
 * Plays batches of particle systems in sequence whenever the shared LaunchBegin event fires.
 * OnEnable subscribes the instance, OnLaunch starts its coroutine, and LaunchRoutine walks the
 * batches and then raises LaunchEnd.
 */
#include "src/game/gameplay/behaviours/confetti_behaviour.h"

#include "engine/core/content_check.h"
#include "engine/routines/routine_scheduler.h"

namespace crayon {

void ConfettiBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_batches", _batches);
    visitor.Visit("_delayAfterSequence", _delayAfterSequence);
}

void ConfettiBehaviour::CheckContent(engine::ContentCheck& check) const {
    for (size_t i = 0; i < _batches.size(); ++i)
        check.NotNegative("_batches[" + std::to_string(i) + "].Delay", _batches[i].Delay);
    check.NotNegative("_delayAfterSequence", _delayAfterSequence);
}

bool ConfettiBehaviour::IsLaunching() const {
    return _confettiRoutine && engine::RoutineScheduler::Instance().IsRunning(_confettiRoutine);
}

void ConfettiBehaviour::OnEnable() {
    _token = LaunchBegin.Add([this] { OnLaunch(); });
}

void ConfettiBehaviour::OnDisable() { LaunchBegin.Remove(_token); }

void ConfettiBehaviour::OnLaunch() {
    // A launch during a running sequence starts again from the first batch, and the stopped run
    // doesn't reach LaunchEnd.
    if (IsLaunching()) StopCoroutine(_confettiRoutine);
    _confettiRoutine = StartCoroutine(LaunchRoutine());
}

engine::Routine ConfettiBehaviour::LaunchRoutine() {
    for (size_t b = 0; b < _batches.size(); ++b) {
        // Waits add up: delays of 0.5 and 0.3 start the batches at about 0.5 and 0.8 seconds. At
        // 0.01 or less there is no wait.
        if (_batches[b].Delay > 0.01f) co_await engine::WaitForSeconds(_batches[b].Delay);
        for (auto& ref : _batches[b].Confettis) {
            if (engine::ParticleSystem* ps = ref.Get()) {
                ps->Stop();
                ps->Clear();
                ps->Play();
            }
        }
    }
    if (_delayAfterSequence > 0.01f) co_await engine::WaitForSeconds(_delayAfterSequence);
    LaunchEnd.Invoke();
}

}  // namespace crayon
