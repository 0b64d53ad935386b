#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"

namespace engine {

// Marks a fragment of a breakable object (a shattered obstacle is a group of these, hidden
// until it breaks). An explosion throws every active, resting piece within its radius.
class ExplosionPiece : public Behaviour {
public:
    std::string_view TypeName() const override { return "ExplosionPiece"; }
    void Fields(FieldVisitor& visitor) override;

    // Heavier pieces fly slower (velocity = impulse / mass).
    float Mass() const { return _mass; }
    void SetMass(float mass) { _mass = mass; }
    bool IsFlying() const { return _flying; }

    // The pieces enabled now, in the order they were enabled.
    static const std::vector<ExplosionPiece*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Explosion;
    float _mass = 1;
    bool _flying = false;
};

// The bomb of the destruction kit. Detonate() throws the pieces around it outward: each piece
// within `radius` gets a velocity away from the centre (stronger near it) plus an upward kick,
// and a random spin; then it falls under gravity and, over the last `shrinkTime` seconds of its
// `lifetime`, shrinks to nothing, and is destroyed. The flight is simulated in this component's
// Update in game time (pieces pause with the time scale, and while the explosion is disabled).
// There are no collisions between pieces or with the ground.
class Explosion : public Behaviour {
public:
    std::string_view TypeName() const override { return "Explosion"; }
    void Fields(FieldVisitor& visitor) override;

    // At this object's world position, or at a given one. Returns the number of pieces thrown.
    int Detonate();
    int Detonate(const Vector3& worldCentre);

    // Pieces in flight.
    int FlyingCount() const { return static_cast<int>(_flying.size()); }
    // Raised after each detonation with the number of pieces thrown.
    Event<int> Detonated;

    // Settings
    float radius = 4;
    float force = 8;        // speed given at the centre, world units per second
    float upwardsKick = 3;  // extra upward speed, scaled like the outward one
    Vector3 gravity{0, -9.81f, 0};
    float maxSpin = 540;      // degrees per second
    float lifetime = 2;       // seconds from detonation to removal
    float shrinkTime = 0.5f;  // seconds at the end of the lifetime spent shrinking

    void Awake() override;
    void Update() override;

private:
    struct Flying {
        ObjectRef<ExplosionPiece> piece;
        Vector3 velocity;
        Vector3 spinAxis;
        float spinSpeed;  // degrees per second
        Vector3 startScale;
        float age;
    };
    std::vector<Flying> _flying;
};

}  // namespace engine
