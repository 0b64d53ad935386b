/*
 * Simulates particles on the CPU and emits new ones by time, by distance and in bursts. Update
 * passes the frame time to Step, which first ages and moves living particles, then advances the
 * cycle clock and sends each new particle through EmitOne. Particles are stored in the simulation
 * space, so in World space they no longer follow the emitter once born. Fractions of a particle
 * are carried between steps as debts. Stopping ends emission, while living particles go on until
 * they expire unless they are cleared.
 */
#include "engine/render/particle_system.h"

#include <cmath>

#include "engine/core/content_check.h"
#include "engine/core/game_object.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"
#include "engine/render/render_world.h"

namespace engine {

// The lowest bit is forced on because xorshift started from zero would return zero forever.
ParticleSystem::ParticleSystem() : _rng(static_cast<uint32_t>(GetInstanceId() * 2654435761u) | 1u) {}

// Only settings are visited; the play state, clock, debts and living particles are not.
void ParticleSystem::Fields(FieldVisitor& visitor) {
    visitor.Visit("duration", duration);
    visitor.Visit("looping", looping);
    visitor.Visit("playOnAwake", playOnAwake);
    visitor.Visit("useUnscaledTime", useUnscaledTime);
    visitor.Visit("startLifetime", startLifetime);
    visitor.Visit("startSpeed", startSpeed);
    visitor.Visit("startSize", startSize);
    visitor.Visit("startRotation", startRotation);
    visitor.Visit("angularVelocity", angularVelocity);
    visitor.Visit("startColor", startColor);
    visitor.Visit("startColor2", startColor2);
    visitor.Visit("randomBetweenColors", randomBetweenColors);
    visitor.Visit("gravityModifier", gravityModifier);
    visitor.Visit("drag", drag);
    visitor.Visit("simulationSpace", simulationSpace);
    visitor.Visit("maxParticles", maxParticles);
    visitor.Visit("rateOverTime", rateOverTime);
    visitor.Visit("rateOverDistance", rateOverDistance);
    visitor.Visit("bursts", bursts);
    visitor.Visit("shape", shape);
    visitor.Visit("shapeRadius", shapeRadius);
    visitor.Visit("shapeAngle", shapeAngle);
    visitor.Visit("boxSize", boxSize);
    visitor.Visit("endSizeMultiplier", endSizeMultiplier);
    visitor.Visit("endAlpha", endAlpha);
    visitor.Visit("look", look);
}

void ParticleSystem::CheckContent(ContentCheck& check) const {
    check.Positive("duration", duration);
    check.Within("maxParticles", maxParticles, 0, kMaxParticlesCap);
    check.NotNegative("startLifetime.min", startLifetime.min);
    check.AtLeast("startLifetime.max", startLifetime.max, startLifetime.min);
    check.NotNegative("rateOverTime", rateOverTime);
    check.NotNegative("rateOverDistance", rateOverDistance);
    for (size_t i = 0; i < bursts.size(); ++i) {
        check.NotNegative("bursts[" + std::to_string(i) + "].time", bursts[i].time);
        check.Within("bursts[" + std::to_string(i) + "].count", bursts[i].count, 0, kMaxParticlesCap);
    }
}

float ParticleSystem::Random01() {
    // xorshift32: each system has its own stream so effects do not disturb gameplay randomness.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1 is
    // never returned.
    return static_cast<float>(_rng >> 8) / static_cast<float>(1u << 24);
}

// Calls f on this system first, then depth first on the descendants. Objects without a particle
// system are walked through too, so systems below them are still reached.
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren) return;
    struct Walker {
        static void Walk(Transform& t, F& fn) {
            for (Transform* child : t.Children()) {
                for (auto& c : child->GetGameObject().Components())
                    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) fn(*ps);
                Walk(*child, fn);
            }
        }
    };
    Walker::Walk(GetTransform(), f);
}

// A paused system resumes with its clock and debts intact; only a stopped one starts a new cycle.
// Particles left from before the stop stay alive.
void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        if (ps._state == State::Playing) return;
        if (ps._state == State::Stopped) {
            ps._time = 0;
            ps._emitDebt = 0;
            ps._distanceDebt = 0;
            // Forgets the old position, so that a move made while stopped does not emit a trail.
            ps._hasLastPosition = false;
            ps._particles.reserve(static_cast<size_t>(ps.maxParticles > 0 ? ps.maxParticles : 0));
            // Bursts at the start of the cycle come out at once.
            for (const ParticleBurst& b : ps.bursts)
                if (b.time <= 0) ps.Emit(b.count);
        }
        ps._state = State::Playing;
        ps._emitting = true;
    });
}

// Update keeps stepping a stopped system while it has particles, so IsStopped() turns true only
// when the last one is gone.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
        ps._state = State::Stopped;
        ps._emitting = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps._particles.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        if (ps._state == State::Playing) ps._state = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps._particles.clear(); });
}

namespace {
// One switch for all systems. It gates Update and EmitOne, so with it off Simulate still moves
// living particles but adds none.
bool g_simulated = true;
}  // namespace

void ParticleSystem::SetSimulated(bool simulated) { g_simulated = simulated; }
bool ParticleSystem::IsSimulated() { return g_simulated; }

// Works in any play state. The transform is read once for the whole batch.
void ParticleSystem::Emit(int count) {
    glm::mat4 toSpace = simulationSpace == ParticleSpace::World ? GetTransform().LocalToWorldMatrix() : glm::mat4(1);
    for (int i = 0; i < count; ++i) EmitOne(toSpace);
}

void ParticleSystem::EmitOne(const glm::mat4& toSpace) {
    // Particles over the limit are dropped, not postponed: callers pay off their debt all the
    // same.
    if (!g_simulated || static_cast<int>(_particles.size()) >= maxParticles) return;
    Vector3 pos{0}, dir{0, 0, 1};
    switch (shape) {
        case ParticleEmitShape::Point: dir = Vector3(0, 0, 1); break;
        case ParticleEmitShape::Sphere:
        case ParticleEmitShape::Hemisphere: {
            // A uniform z with a uniform angle spreads directions evenly over the sphere, without
            // crowding at the poles.
            float z = Random01() * 2 - 1, a = Random01() * 2 * Mathf::PI, r = std::sqrt(1 - z * z);
            dir = {r * std::cos(a), r * std::sin(a), z};
            if (shape == ParticleEmitShape::Hemisphere) dir.z = std::fabs(dir.z);
            // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius,
            // which encloses an eighth of the volume.
            pos = dir * (shapeRadius * std::cbrt(Random01()));
            break;
        }
        case ParticleEmitShape::Cone: {
            // The square root fills the disc evenly: a draw of 0.25 gives half the radius, which
            // encloses a quarter of the area.
            float a = Random01() * 2 * Mathf::PI, r = std::sqrt(Random01());
            Vector3 disc{std::cos(a) * r, std::sin(a) * r, 0};
            pos = disc * shapeRadius;
            // The tilt grows with the distance from the axis: the centre goes straight along +z
            // and the rim leans by the full shapeAngle. At 45 degrees the spread is 1, so a rim
            // point heads along (1, 0, 1) before normalizing.
            float spread = std::tan(shapeAngle * Mathf::Deg2Rad);
            dir = Vec::Normalized(Vector3(disc.x * spread, disc.y * spread, 1));
            break;
        }
        case ParticleEmitShape::Box:
            pos = (Vector3(Random01(), Random01(), Random01()) - 0.5f) * boxSize;
            dir = Vector3(0, 0, 1);
            break;
    }
    Particle p;
    p.position = Vector3(toSpace * glm::vec4(pos, 1));
    // The w of 0 leaves out the translation, and normalizing afterwards keeps the emitter's scale
    // from changing the speed.
    p.velocity = Vec::Normalized(Vector3(toSpace * glm::vec4(dir, 0))) * Pick(startSpeed);
    p.color = randomBetweenColors ? Lerp(startColor, startColor2, Random01()) : startColor;
    p.startSize = p.size = Pick(startSize);
    p.rotation = Pick(startRotation);
    p.angularVelocity = Pick(angularVelocity);
    // The floor keeps age / lifetime in Step from dividing by zero.
    p.lifetime = std::max(1e-3f, Pick(startLifetime));
    _particles.push_back(p);
}

void ParticleSystem::Update() {
    if (!g_simulated || _state == State::Paused) return;
    if (_state == State::Stopped && _particles.empty()) return;
    Step(useUnscaledTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime());
}

// A paused system counts as playing for this one step, so that it can emit, and is paused again
// afterwards. A stopped one only moves what is still alive.
void ParticleSystem::Simulate(float seconds) {
    State saved = _state;
    if (_state == State::Paused) _state = State::Playing;
    Step(seconds);
    if (saved == State::Paused) _state = State::Paused;
}

// Emission comes after movement, so new particles keep age 0 until the next step. The whole dt is
// taken in one piece, however long.
void ParticleSystem::Step(float dt) {
    if (dt <= 0) return;
    // Age and move what is alive (swap-remove keeps the buffer allocation-free). A system
    // with nothing alive and nothing to emit by rate (most of a level's, most of the time)
    // costs no transform.
    Vector3 gravity{0, -9.81f * gravityModifier, 0};
    float dragKeep = 1.f;
    if (!_particles.empty()) {
        // Gravity points down in the world, so local particles need it turned into the emitter's
        // frame.
        if (simulationSpace == ParticleSpace::Local) gravity = GetTransform().InverseTransformDirection(gravity);
        // The exponential makes drag independent of the step length: two steps of 0.05 keep the
        // same share as one of 0.1.
        dragKeep = drag > 0 ? std::exp(-drag * dt) : 1.f;
    }
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, so the particle moved into this slot is aged in the same pass.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * dragKeep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        float t = p.age / p.lifetime;
        // Worked out from startSize so that scaling does not compound: 0.2 with an end multiplier
        // of 0.5 is 0.15 at half its life.
        p.size = p.startSize * Mathf::LerpUnclamped(1, endSizeMultiplier, t);
        ++i;
    }
    // A finished cycle stays Playing until its last particle dies; here it becomes Stopped and can
    // be played afresh.
    if (_state == State::Playing && !_emitting && _particles.empty()) _state = State::Stopped;
    if (_state != State::Playing || !_emitting) return;

    const bool byDistance = rateOverDistance > 0;
    glm::mat4 toSpace(1);
    if (simulationSpace == ParticleSpace::World && (rateOverTime > 0 || (byDistance && _hasLastPosition)))
        toSpace = GetTransform().LocalToWorldMatrix();
    float previous = _time;
    _time += dt;
    if (rateOverTime > 0) {
        // At rate 10 and dt 0.016 each step adds 0.16, so the seventh brings out one particle and
        // carries 0.12 over.
        _emitDebt += rateOverTime * dt;
        while (_emitDebt >= 1) {
            EmitOne(toSpace);
            _emitDebt -= 1;
        }
    }
    // Emission by distance follows the emitter from the step it starts on.
    const Vector3 here = byDistance ? GetTransform().GetPosition() : Vector3(0);
    if (byDistance && _hasLastPosition) {
        _distanceDebt += glm::length(here - _lastEmitterPosition) * rateOverDistance;
        // Moving 0.5 units at rate 5 from no debt gives 2.5: two particles, at 1/3 and 2/3 of the
        // way, with 0.5 carried over.
        int n = static_cast<int>(_distanceDebt);
        for (int i = 0; i < n; ++i) {
            // Spread the new particles along the way the emitter came.
            float share = (i + 1.f) / (n + 1.f);
            // Only the translation column is replaced, so the emitter's current rotation and scale
            // still apply. In Local space the matrix stays the identity.
            glm::mat4 at = toSpace;
            if (simulationSpace == ParticleSpace::World)
                at[3] = glm::vec4(glm::mix(_lastEmitterPosition, here, share), 1);
            EmitOne(at);
        }
        _distanceDebt -= static_cast<float>(n);
    }
    _lastEmitterPosition = here;
    _hasLastPosition = byDistance;
    // Bursts whose time falls in (previous, now] of the cycle; a time-0 burst of the next cycle
    // comes out when a looping system wraps.
    float cycle = duration > 0 ? duration : 1e9f;
    // Bursts at time 0 are left out because Play has already emitted them. This must run before
    // the clock wraps, while _time can still pass the end of the cycle.
    for (const ParticleBurst& b : bursts)
        if (b.time > 0 && b.time > previous && b.time <= _time && b.time <= cycle) Emit(b.count);
    if (_time >= cycle) {
        if (looping) {
            // With a duration of 5, a clock of 5.1 wraps to about 0.1, and bursts due by then come
            // out now rather than being missed.
            _time = std::fmod(_time, cycle);
            for (const ParticleBurst& b : bursts)
                if (b.time <= _time) Emit(b.count);
        } else {
            // A finished cycle stops emitting; the system stops once its particles are gone.
            _time = cycle;
            _emitting = false;
        }
    }
}

void ParticleSystem::OnEnable() {
    RenderWorld::Add(RenderWorld::Instance().particleSystems, this);
    // Room for every particle now, while its content loads, rather than at its first Play
    // (a dot's sparkle plays when it is collected, in the middle of a level).
    _particles.reserve(static_cast<size_t>(maxParticles > 0 ? maxParticles : 0));
    // A system disabled while playing or paused carries on as it was. Children are left out
    // because each starts from its own OnEnable.
    if (playOnAwake && _state == State::Stopped) Play(false);
}
void ParticleSystem::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().particleSystems, this); }
void ParticleSystem::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().particleSystems, this); }

// The switch outlives every system, so resetting the process state has to turn it back on.
ENGINE_PROCESS_STATE_RESET(ParticleSystem, ProcessState::kDefault) { ParticleSystem::SetSimulated(true); }

}  // namespace engine
