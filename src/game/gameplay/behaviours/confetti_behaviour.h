/*
 * Declares a confetti launcher driven by two static events, so callers need no reference to an
 * instance. Launch reaches the instances through LaunchBegin, and each of them raises LaunchEnd
 * for itself: two that finish make it fire twice.
 */
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/routines/routine.h"

namespace crayon {

// One step of a confetti launch: its particle systems, played after `Delay` seconds.
struct ConfettiBatch {
    std::vector<engine::ObjectRef<engine::ParticleSystem>> Confettis;
    float Delay = 0;
    void Fields(engine::FieldVisitor& visitor) {
        visitor.Visit("Confettis", Confettis);
        visitor.Visit("Delay", Delay);
    }
};

// The scene's confetti: every enabled instance plays its batches in order at Launch().
class ConfettiBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "ConfettiBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    // Both events are allocated once and not deleted, so a component torn down late at exit can
    // still remove its token.
    static inline engine::Event<>& LaunchBegin = *new engine::Event<>();
    static inline engine::Event<>& LaunchEnd = *new engine::Event<>();

    static void Launch() { LaunchBegin.Invoke(); }
    // Tests for subscribers, so it answers correctly only after the instances have run OnEnable.
    static bool SceneHasConfetti() { return !LaunchBegin.Empty(); }

    bool IsLaunching() const;

    std::vector<ConfettiBatch> _batches;
    float _delayAfterSequence = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLaunch();
    engine::Routine LaunchRoutine();

    engine::RoutineHandle _confettiRoutine;
    engine::EventToken _token;
};

}  // namespace crayon
