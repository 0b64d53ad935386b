#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/spline/spline.h"

namespace engine {

// What a follower does at the ends of an open spline (a closed one always wraps).
enum class SplineWrapMode {
    Clamp,     // stops at the end (or the start when moving backwards)
    Wrap,      // jumps back to the other end and goes on
    PingPong,  // turns round and goes back
};

// Where a follower or positioner puts its object relative to the spline's frame at its point.
struct SplinePlacement {
    // Sideways (along the spline's right) and upwards (along its up), in world units.
    Vector2 motionOffset{0};
    bool applyPosition = true;
    bool applyRotation = true;
    // Added to the spline's rotation, Euler degrees.
    Vector3 rotationOffset{0};

    void Fields(FieldVisitor& visitor);
    // Puts `transform` at `sample` as configured.
    void Apply(Transform& transform, const SplineSample& sample) const;
};

// Moves its object along a spline at a forward speed, each Update, in game time. The speed and
// the position along the spline (distance or percent) can be read and set at any time; setting
// the position places the object at once. A disabled follower does not move; enabling it puts
// the object at its current position again.
//
// EndReached is raised once each time the follower arrives at the end of the spline moving
// forward (and BeginningReached at the start moving backward): with Clamp it is raised when it
// stops there and again only after it has left the end; with Wrap and PingPong at every
// arrival, at most once per update.
class SplineFollower : public Behaviour {
public:
    std::string_view TypeName() const override { return "SplineFollower"; }
    void Fields(FieldVisitor& visitor) override;
    void CheckContent(ContentCheck& check) const override;

    Spline* GetSpline() const { return _spline.Get(); }
    void SetSpline(Spline* spline);

    // World units per second along the spline; negative moves backwards.
    float GetSpeed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    // Position along the spline. Setting it moves the object now (and re-arms the end notice
    // when it leaves the end).
    float GetDistance() const { return _distance; }
    void SetDistance(float distance);
    float GetPercent() const;
    void SetPercent(float percent);

    SplineWrapMode GetWrapMode() const { return _wrapMode; }
    void SetWrapMode(SplineWrapMode mode) { _wrapMode = mode; }
    SplinePlacement& Placement() { return _placement; }
    const SplinePlacement& Placement() const { return _placement; }

    // The spline's point at the current position (world space).
    SplineSample Current() const;
    // Places the object at the current position without moving along.
    void ApplyNow();

    Event<> EndReached;
    Event<> BeginningReached;

    void OnEnable() override;
    void Update() override;

private:
    void Advance(float delta);
    void UpdateEndState();

    ObjectRef<Spline> _spline;
    float _speed = 0;
    float _distance = 0;
    SplineWrapMode _wrapMode = SplineWrapMode::Clamp;
    SplinePlacement _placement;
    int _direction = 1;  // ping-pong: the current travel direction
    bool _atEnd = false;
    bool _atStart = false;
};

// Places its object once at a distance along a spline (obstacles and props of a level): when
// enabled, and whenever the distance, percent or spline is set.
class SplinePositioner : public Behaviour {
public:
    std::string_view TypeName() const override { return "SplinePositioner"; }
    void Fields(FieldVisitor& visitor) override;
    void CheckContent(ContentCheck& check) const override;

    Spline* GetSpline() const { return _spline.Get(); }
    void SetSpline(Spline* spline);
    float GetDistance() const { return _distance; }
    void SetDistance(float distance);
    void SetPercent(float percent);
    SplinePlacement& Placement() { return _placement; }

    void Apply();
    void OnEnable() override;

private:
    ObjectRef<Spline> _spline;
    float _distance = 0;
    SplinePlacement _placement;
};

}  // namespace engine
