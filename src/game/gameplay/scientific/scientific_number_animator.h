#pragma once

#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/routines/routine.h"
#include "engine/ui/text.h"
#include "src/game/gameplay/scientific/scientific_float.h"

namespace crayon {

// Counts a text label from its shown value to another over a time, one step a frame, on a
// routine of the label itself (so the count stops with the label). The label shows Value
// through Formatter.
class ScientificNumberAnimator {
public:
    // Beautify(value, 2).
    static const ScientificFloatFormatter DefaultFormatter;

    // Raised when a count ends and by Dispose().
    engine::Event<> UpdateComplete;

    // Writes the formatted value at once. A null formatter means DefaultFormatter.
    ScientificNumberAnimator(engine::Text& text, const ScientificFloat& value,
                             ScientificFloatFormatter formatter = nullptr);
    ~ScientificNumberAnimator();
    ScientificNumberAnimator(const ScientificNumberAnimator&) = delete;
    ScientificNumberAnimator& operator=(const ScientificNumberAnimator&) = delete;

    // Stores the formatter (null: the default) and writes the formatted value.
    void SetFormat(ScientificFloatFormatter formatter);
    const ScientificFloat& GetValue() const { return Value; }
    // Counts towards `to` over `timer` seconds of game time, then shows exactly `to`, raises
    // UpdateComplete and runs onComplete once. A count already running is stopped (its
    // onComplete runs when this one ends).
    void UpdateValue(const ScientificFloat& to, float timer, std::function<void()> onComplete = nullptr);
    // True while a count runs; a count ends early when its label is destroyed.
    bool IsCounting() const;
    void Dispose();

    // The label that runs the count and shows the value.
    engine::ObjectRef<engine::Text> Behaviour;
    ScientificFloatFormatter Formatter;
    std::function<void(const std::string&)> SetText;
    ScientificFloat Value;

private:
    engine::Routine Count(ScientificFloat to, ScientificFloat difference, float timer);
    void Show();

    engine::RoutineHandle _updateRoutine;
};

}  // namespace crayon
