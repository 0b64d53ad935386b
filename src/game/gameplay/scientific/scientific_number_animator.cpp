/*
 * Shows a scientific number on a text label and counts it towards a new value over time.
 * UpdateValue starts a routine on the label, which moves Value each frame, redraws it through the
 * formatter and finally raises UpdateComplete.
 */
#include "src/game/gameplay/scientific/scientific_number_animator.h"

#include <memory>

#include "engine/core/time.h"
#include "engine/routines/routine_scheduler.h"

namespace crayon {

const ScientificFloatFormatter ScientificNumberAnimator::DefaultFormatter = [](const ScientificFloat& value) {
    return Extensions::Beautify(value, 2);
};

ScientificNumberAnimator::ScientificNumberAnimator(engine::Text& text, const ScientificFloat& value,
                                                   ScientificFloatFormatter formatter)
    : Behaviour(&text), Value(value) {
    engine::ObjectRef<engine::Text> label(&text);
    SetText = [label](const std::string& s) {
        if (engine::Text* t = label.Get()) t->SetText(s);
    };
    // Must come after SetText is assigned, because SetFormat draws the value at once.
    SetFormat(std::move(formatter));
}

ScientificNumberAnimator::~ScientificNumberAnimator() {
    // The routine refers to this animator; it must not outlive it.
    if (_updateRoutine) {
        if (engine::Text* text = Behaviour.Get()) text->StopCoroutine(_updateRoutine);
    }
}

void ScientificNumberAnimator::SetFormat(ScientificFloatFormatter formatter) {
    Formatter = formatter ? std::move(formatter) : DefaultFormatter;
    Show();
}

void ScientificNumberAnimator::Show() {
    if (SetText) SetText(Formatter(Value));
}

void ScientificNumberAnimator::UpdateValue(const ScientificFloat& to, float timer, std::function<void()> onComplete) {
    // Measured from the value now shown, so a count begun during another carries on from there.
    ScientificFloat difference = to - Value;
    UpdateComplete.AddOnce([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
    });
    engine::Text* text = Behaviour.Get();
    if (!text) return;
    if (_updateRoutine) {
        text->StopCoroutine(_updateRoutine);
        _updateRoutine = {};
    }
    _updateRoutine = text->StartCoroutine(Count(to, difference, timer));
}

engine::Routine ScientificNumberAnimator::Count(ScientificFloat to, ScientificFloat difference, float timer) {
    const float total = timer;
    while (timer > 0) {
        const float dt = engine::Time::DeltaTime();
        timer -= dt;
        // Adds the frame's share: with a difference of 100 over 2 s, a 0.5 s frame adds 25. Plain
        // assignment raises no PropertyChanged.
        Value = Value + difference * ScientificFloat(dt / total);
        Show();
        co_await engine::WaitForNextFrame();
    }
    // Lands exactly on the target, removing rounding error and any overshoot of the last frame.
    // These setters do raise PropertyChanged, and after the first one the power is still the old
    // one.
    Value.SetPrefix(to.Prefix());
    Value.SetPower(to.Power());
    Show();
    // Cleared before the callbacks run, so one that starts a new count keeps its handle.
    _updateRoutine = {};
    UpdateComplete.Invoke();
}

bool ScientificNumberAnimator::IsCounting() const {
    return _updateRoutine && engine::RoutineScheduler::Instance().IsRunning(_updateRoutine);
}

void ScientificNumberAnimator::Dispose() { UpdateComplete.Invoke(); }

}  // namespace crayon
