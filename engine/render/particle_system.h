#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"

namespace engine {

enum class ParticleSpace : uint8_t { Local, World };
enum class ParticleEmitShape : uint8_t { Point, Sphere, Hemisphere, Cone, Box };
enum class ParticleLook : uint8_t { Circle, Square };
enum class ParticleStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };

// A value picked uniformly between min and max for each particle.
struct ParticleRange {
    float min = 0;
    float max = 0;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    void Fields(FieldVisitor& visitor) {
        visitor.Visit("min", min);
        visitor.Visit("max", max);
    }
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
    void Fields(FieldVisitor& visitor) {
        visitor.Visit("time", time);
        visitor.Visit("count", count);
    }
};

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    Color color;
    float size = 1;
    float startSize = 1;
    float rotation = 0;  // degrees, about the view axis
    float angularVelocity = 0;
    float age = 0;
    float lifetime = 1;
};

// Emits and simulates camera-facing particles: confetti, pick-up bursts, the ground trail.
// The simulation runs in Update in every mode (gameplay may ask what is playing); particles are
// drawn only when the application draws. Play, Stop, Pause and Clear act on the child particle
// systems too unless told otherwise.
class ParticleSystem : public Behaviour {
public:
    ParticleSystem();
    std::string_view TypeName() const override { return "ParticleSystem"; }
    void Fields(FieldVisitor& visitor) override;
    void CheckContent(ContentCheck& check) const override;
    // The most particles one system may hold at once (content is checked against it).
    static constexpr int kMaxParticlesCap = 10000;

    // Main settings
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    ParticleRange startLifetime{1};
    ParticleRange startSpeed{5};
    ParticleRange startSize{0.2f};
    ParticleRange startRotation{0};    // degrees
    ParticleRange angularVelocity{0};  // degrees per second
    Color startColor = Color::White();
    Color startColor2 = Color::White();  // with randomBetweenColors, picked between the two
    bool randomBetweenColors = false;
    float gravityModifier = 0;
    float drag = 0;  // share of speed lost per second
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000;

    // Emission
    float rateOverTime = 10;
    float rateOverDistance = 0;  // per world unit the emitter moves
    std::vector<ParticleBurst> bursts;

    // Shape, in the emitter's local frame (a cone opens along +z)
    ParticleEmitShape shape = ParticleEmitShape::Cone;
    float shapeRadius = 0.5f;
    float shapeAngle = 25;  // degrees
    Vector3 boxSize{1};

    // Over the lifetime
    float endSizeMultiplier = 1;
    float endAlpha = 1;
    ParticleLook look = ParticleLook::Circle;

    // Control
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // Advances by `seconds` now (tests, prewarm); also runs while paused or stopped.
    void Simulate(float seconds);

    // Whether systems move their particles each frame (on by default). A game that draws
    // nothing (headless) turns it off: particles are only ever seen, play never reads them, and
    // each system draws from random numbers of its own, so the run is the same either way.
    static void SetSimulated(bool simulated);
    static bool IsSimulated();

    const Color& GetStartColor() const { return startColor; }
    void SetStartColor(const Color& c) {
        startColor = c;
        startColor2 = c;
    }

    // State
    bool IsPlaying() const { return _state == State::Playing; }
    bool IsPaused() const { return _state == State::Paused; }
    bool IsStopped() const { return _state == State::Stopped && _particles.empty(); }
    bool IsEmitting() const { return _state == State::Playing && _emitting; }
    // Playing, or particles still alive.
    bool IsAlive() const { return _state == State::Playing || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    float Time() const { return _time; }

    void Update() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class State : uint8_t { Stopped, Playing, Paused };
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& f);
    void Step(float dt);
    void EmitOne(const glm::mat4& toSpace);
    float Random01();
    float Pick(const ParticleRange& r) { return r.min + (r.max - r.min) * Random01(); }

    std::vector<Particle> _particles;
    State _state = State::Stopped;
    bool _emitting = false;
    float _time = 0;
    float _emitDebt = 0;
    float _distanceDebt = 0;
    Vector3 _lastEmitterPosition{0};
    bool _hasLastPosition = false;
    uint32_t _rng;
};

}  // namespace engine
