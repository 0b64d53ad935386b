/*
 * Throws the enabled pieces near a blast and animates them until they are destroyed. Enabled
 * pieces register themselves in one list shared by every explosion. Detonate scans that list,
 * marks each piece it throws as flying and keeps a record of its motion in the explosion's own
 * list. Update then advances those records each frame and drops the ones whose piece is gone or
 * has expired.
 */
#include "engine/physics/explosion.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Made at start-up with room for the pieces of many obstacles breaking at once, so that
// enabling a piece in play never allocates.
std::vector<ExplosionPiece*> g_enabledPieces = [] {
    std::vector<ExplosionPiece*> pieces;
    pieces.reserve(512);
    return pieces;
}();
std::vector<ExplosionPiece*>& EnabledPieces() { return g_enabledPieces; }
}  // namespace

// ---- ExplosionPiece ----

void ExplosionPiece::Fields(FieldVisitor& visitor) { visitor.Visit("_mass", _mass); }

const std::vector<ExplosionPiece*>& ExplosionPiece::Enabled() { return EnabledPieces(); }

void ExplosionPiece::OnEnable() { EnabledPieces().push_back(this); }

void ExplosionPiece::OnDisable() {
    auto& pieces = EnabledPieces();
    // Closes the gap by shifting, not by swapping in the last piece, so the list stays in the
    // order of enabling.
    pieces.erase(std::remove(pieces.begin(), pieces.end(), this), pieces.end());
}

// ---- Explosion ----

void Explosion::Fields(FieldVisitor& visitor) {
    visitor.Visit("_radius", radius);
    visitor.Visit("_force", force);
    visitor.Visit("_upwardsKick", upwardsKick);
    visitor.Visit("_gravity", gravity);
    visitor.Visit("_maxSpin", maxSpin);
    visitor.Visit("_lifetime", lifetime);
    visitor.Visit("_shrinkTime", shrinkTime);
}

void Explosion::Awake() { _flying.reserve(64); }

int Explosion::Detonate() { return Detonate(GetTransform().GetPosition()); }

int Explosion::Detonate(const Vector3& centre) {
    int thrown = 0;
    const auto& pieces = EnabledPieces();
    // By index over the list as it stands: nothing here enables or disables pieces.
    for (size_t i = 0; i < pieces.size(); ++i) {
        ExplosionPiece* piece = pieces[i];
        // A piece already in flight belongs to one explosion's records; a second record would move
        // it twice per frame.
        if (piece->_flying || piece->IsDestroyRequested()) continue;
        Transform& t = piece->GetTransform();
        Vector3 offset = t.GetPosition() - centre;
        float distance = glm::length(offset);
        if (distance > radius) continue;
        // A piece at the centre has no outward direction, and dividing by its distance would blow
        // up.
        Vector3 away = distance > 1e-4f ? offset / distance : kVectorUp;
        // Full strength at the centre, half at the edge.
        float strength = radius > 0 ? 1.f - 0.5f * distance / radius : 1.f;
        float mass = piece->_mass > 1e-3f ? piece->_mass : 1e-3f;
        // With the default settings, a piece of mass 1 lying 2 units to the side has strength
        // 0.75: 6 outward and 2.25 up. Mass 2 halves both.
        Vector3 velocity = (away * force + kVectorUp * upwardsKick) * (strength / mass);
        Vector3 axis = Vec::Normalized(Random::OnUnitSphere());
        if (axis == Vector3(0)) axis = kVectorUp;
        piece->_flying = true;
        _flying.push_back(Flying{ObjectRef<ExplosionPiece>(piece), velocity, axis, Random::Range(0.5f, 1.f) * maxSpin,
                                 t.GetLocalScale(), 0.f});
        ++thrown;
    }
    // Raised after the loop, so handlers may enable or disable pieces, and raised even when
    // nothing was thrown.
    Detonated.Invoke(thrown);
    return thrown;
}

void Explosion::Update() {
    float dt = Time::DeltaTime();
    if (_flying.empty() || dt <= 0) return;
    // Survivors move down to index kept, in order; a record skipped by continue is overwritten or
    // cut off at the end.
    size_t kept = 0;
    for (size_t i = 0; i < _flying.size(); ++i) {
        Flying& f = _flying[i];
        ExplosionPiece* piece = f.piece.Get();
        if (!piece || piece->IsDestroyRequested()) continue;  // gone with its obstacle
        f.age += dt;
        if (f.age >= lifetime) {
            Destroy(piece->GetGameObject());
            continue;
        }
        Transform& t = piece->GetTransform();
        f.velocity += gravity * dt;
        t.SetPosition(t.GetPosition() + f.velocity * dt);
        t.SetRotation(Quat::AngleAxis(f.spinSpeed * dt, f.spinAxis) * t.GetRotation());
        float left = lifetime - f.age;
        // Scaled from the stored start scale, so the shrinking doesn't compound: with the
        // defaults, 0.25 seconds left gives half size.
        if (shrinkTime > 0 && left < shrinkTime) t.SetLocalScale(f.startScale * (left / shrinkTime));
        if (kept != i) _flying[kept] = std::move(f);
        ++kept;
    }
    _flying.erase(_flying.begin() + static_cast<std::ptrdiff_t>(kept), _flying.end());
}

}  // namespace engine
