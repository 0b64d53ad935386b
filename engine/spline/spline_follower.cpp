/*
 * Keeps an object placed on a spline from one stored number, its distance along the curve. Each
 * Update, the follower turns speed and frame time into a step, Advance moves the distance and
 * settles what happens at the ends, and ApplyNow samples the spline and hands the sample to
 * SplinePlacement, which writes the transform. The positioner uses the same last step but never
 * advances by itself. The follower's end flags are derived from the distance and let Clamp tell an
 * arrival from a rest, so they are refreshed after the distance changes.
 */
#include "engine/spline/spline_follower.h"

#include <cmath>

#include "engine/core/content_check.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace engine {

namespace {
constexpr float kEndEpsilon = 1e-4f;
}

// ---- SplinePlacement ----

void SplinePlacement::Fields(FieldVisitor& visitor) {
    visitor.Visit("_motionOffset", motionOffset);
    visitor.Visit("_applyPosition", applyPosition);
    visitor.Visit("_applyRotation", applyRotation);
    visitor.Visit("_rotationOffset", rotationOffset);
}

// The offset runs along the sampled right and up vectors, so rotationOffset turns the object
// without shifting where it sits. With either flag off, that part of the transform keeps whatever
// other code gave it.
void SplinePlacement::Apply(Transform& transform, const SplineSample& sample) const {
    if (applyPosition)
        transform.SetPosition(sample.position + sample.right * motionOffset.x + sample.up * motionOffset.y);
    if (applyRotation) {
        Quaternion q = sample.rotation;
        if (rotationOffset != Vector3(0)) q = q * Quat::Euler(rotationOffset);
        transform.SetRotation(q);
    }
}

// ---- SplineFollower ----

void SplineFollower::Fields(FieldVisitor& visitor) {
    visitor.Visit("_spline", _spline);
    visitor.Visit("_speed", _speed);
    visitor.Visit("_distance", _distance);
    visitor.Visit("_wrapMode", _wrapMode);
    // The placement writes into the same visitor, so its field names share one level with the
    // follower's own and must not clash with them.
    _placement.Fields(visitor);
}

void SplineFollower::CheckContent(ContentCheck& check) const {
    check.NotNegative("_distance", _distance);
    // The bounds are the first and last values of SplineWrapMode; a mode added to the enum needs
    // the upper one raised.
    check.Within("_wrapMode", static_cast<int>(_wrapMode), 0, 2);
}

// The distance is kept as it is. While the component is inactive the object stays put, and
// OnEnable normalizes the distance and places it later.
void SplineFollower::SetSpline(Spline* spline) {
    _spline.Reset(spline);
    if (IsActiveAndEnabled()) ApplyNow();
}

// With no spline the raw value is stored, and OnEnable normalizes it once there is one. Landing on
// an end this way raises no event, but it does set the end flag, so Clamp treats the follower as
// having arrived already.
void SplineFollower::SetDistance(float distance) {
    Spline* spline = _spline.Get();
    _distance = spline ? spline->NormalizeDistance(distance) : distance;
    UpdateEndState();
    ApplyNow();
}

float SplineFollower::GetPercent() const {
    Spline* spline = _spline.Get();
    float length = spline ? spline->Length() : 0.f;
    return length > 0 ? _distance / length : 0.f;
}

// The percent is a fraction, not 0 to 100: 0.5 on a spline of length 20 gives distance 10.
void SplineFollower::SetPercent(float percent) {
    Spline* spline = _spline.Get();
    SetDistance(spline ? percent * spline->Length() : 0.f);
}

SplineSample SplineFollower::Current() const {
    Spline* spline = _spline.Get();
    return spline ? spline->EvaluateAtDistance(_distance) : SplineSample{};
}

void SplineFollower::ApplyNow() {
    Spline* spline = _spline.Get();
    if (!spline) return;
    _placement.Apply(GetTransform(), spline->EvaluateAtDistance(_distance));
}

void SplineFollower::OnEnable() {
    if (Spline* spline = _spline.Get()) _distance = spline->NormalizeDistance(_distance);
    // Setting the flags here means a Clamp follower enabled at its end does not report an arrival
    // on the first Update.
    UpdateEndState();
    ApplyNow();
}

// With zero speed or stopped time the transform is not written at all, so a resting follower does
// not undo changes made by other code.
void SplineFollower::Update() {
    if (_speed == 0) return;
    Spline* spline = _spline.Get();
    if (!spline) return;
    float delta = _speed * Time::DeltaTime();
    if (delta == 0) return;
    Advance(delta);
    ApplyNow();
}

void SplineFollower::UpdateEndState() {
    Spline* spline = _spline.Get();
    float length = spline ? spline->Length() : 0.f;
    _atEnd = length > 0 && _distance >= length - kEndEpsilon;
    _atStart = length > 0 && _distance <= kEndEpsilon;
}

// Needs a spline; Update checks for it. Events are raised before Update calls ApplyNow, so a
// listener sees the new distance but the object still at its previous place.
void SplineFollower::Advance(float delta) {
    Spline* spline = _spline.Get();
    float length = spline->Length();
    if (length <= 0) return;

    if (spline->IsClosed() || _wrapMode == SplineWrapMode::Wrap) {
        float raw = _distance + delta;
        // Both tests need the unwrapped value. With length 10, going from 9 by 3 gives 12, which
        // wraps to 2 and passes the end; from 1 by -3 gives -2, which fmod leaves negative, so
        // adding 10 makes 8. A step of several laps still raises one event.
        bool passedEnd = raw >= length;
        bool passedStart = raw < 0;
        raw = std::fmod(raw, length);
        _distance = raw < 0 ? raw + length : raw;
        if (passedEnd) EndReached.Invoke();
        if (passedStart) BeginningReached.Invoke();
        UpdateEndState();
        return;
    }

    if (_wrapMode == SplineWrapMode::PingPong) {
        float raw = _distance + delta * static_cast<float>(_direction);
        if (raw >= length) {
            // The overshoot is reflected: length 10 and raw 12 give 8. The clamp covers a step
            // longer than the spline, where raw 25 would give -5.
            _distance = Mathf::Clamp(2 * length - raw, 0.f, length);
            _direction = -_direction;
            EndReached.Invoke();
        } else if (raw <= 0 && _distance > 0) {
            _distance = Mathf::Clamp(-raw, 0.f, length);
            _direction = -_direction;
            BeginningReached.Invoke();
        } else {
            _distance = Mathf::Clamp(raw, 0.f, length);
        }
        // Kept current in this mode too, because SetWrapMode can switch to Clamp, which compares
        // against these flags.
        UpdateEndState();
        return;
    }

    // Clamp: the notice fires on arrival only; sitting at the end raises nothing more.
    bool wasAtEnd = _atEnd, wasAtStart = _atStart;
    _distance = Mathf::Clamp(_distance + delta, 0.f, length);
    UpdateEndState();
    if (_atEnd && !wasAtEnd) EndReached.Invoke();
    // The sign test matters when an EndReached listener calls SetDistance(0): that sets _atStart
    // during a forward step, and without the test it would be reported as a backward arrival.
    if (_atStart && !wasAtStart && delta < 0) BeginningReached.Invoke();
}

// ---- SplinePositioner ----

void SplinePositioner::Fields(FieldVisitor& visitor) {
    visitor.Visit("_spline", _spline);
    visitor.Visit("_distance", _distance);
    _placement.Fields(visitor);
}

void SplinePositioner::CheckContent(ContentCheck& check) const { check.NotNegative("_distance", _distance); }

// Places the object even when the component is inactive, unlike the follower's version.
void SplinePositioner::SetSpline(Spline* spline) {
    _spline.Reset(spline);
    Apply();
}

// The value is stored as given, with no call to NormalizeDistance, so GetDistance returns exactly
// what was set.
void SplinePositioner::SetDistance(float distance) {
    _distance = distance;
    Apply();
}

void SplinePositioner::SetPercent(float percent) {
    Spline* spline = _spline.Get();
    SetDistance(spline ? percent * spline->Length() : 0.f);
}

void SplinePositioner::Apply() {
    Spline* spline = _spline.Get();
    if (!spline) return;
    _placement.Apply(GetTransform(), spline->EvaluateAtDistance(_distance));
}

void SplinePositioner::OnEnable() { Apply(); }

}  // namespace engine
