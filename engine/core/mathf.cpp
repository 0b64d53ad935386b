/*
 * Implements the engine's arithmetic on colours, numbers, vectors, rotations and keyed curves. The
 * functions keep no state of their own; SmoothDamp has its caller carry the velocity from one call
 * to the next. Degenerate input such as equal bounds, a zero axis or an empty curve is mostly met
 * with a fixed result instead of a division by zero. Angles go in and out in degrees and become
 * radians only inside. The rotation functions build on the vector ones, and AnimationCurve relies
 * on its keys staying sorted by time.
 */
#include "engine/core/mathf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

bool Color::TryParseHtml(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts opaque for the six-digit form: "#FF8000" gives 255, 128, 0, 255. `out` is
    // assigned only after every digit has been read.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[1 + i * 2 + k];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        bytes[i] = static_cast<uint8_t>(v);
    }
    out = FromRgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace Mathf {

// Also works with the bounds reversed: from 20 to 10, the value 15 gives -5 / -10 = 0.5.
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// floor, unlike truncation, brings negative values into range: -30 with length 360 gives -30 + 360
// = 330. The clamp catches results that rounding pushes just outside.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    // With length 3, t = 5 stays 5 within the doubled range of 6 and folds back to 3 - 2 = 1.
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    float delta = Repeat(target - current, 360.f);
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

float Round(float v) { return std::nearbyint(v); }  // default rounding mode is to-nearest-even
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// A cast alone would cut towards zero; floor makes -1.5 give -2.
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude. The tiny floor keeps it above zero, without
    // which two zeros would fail the strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    // Keeps the division below finite when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // The working target moves to match the clamped distance, so a far target pulls no harder than
    // maxSpeed allows. The real one is kept in originalTo.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the step has passed the real target from either side; it then stops there with no
    // velocity left to swing back.
    if ((originalTo - current > 0.f) == (output > originalTo)) {
        output = originalTo;
        velocity = 0.f;
    }
    return output;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
    Vector3 out;
    // Each axis is damped alone, so maxSpeed limits each component and not the length of the
    // vector.
    for (int i = 0; i < 3; ++i)
        out[i] = SmoothDamp(current[i], target[i], velocity[i], smoothTime, maxSpeed, deltaTime);
    return out;
}

}  // namespace Mathf

namespace Vec {

Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector3(0);
}

Vector2 Normalized(const Vector2& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vector2(0);
}

float Angle(const Vector3& a, const Vector3& b) {
    double denom = std::sqrt(double(glm::dot(a, a)) * double(glm::dot(b, b)));
    if (denom < 1e-15) return 0.f;
    // Rounding can take the cosine of parallel vectors slightly past 1, where acos would return
    // NaN.
    double c = std::clamp(double(glm::dot(a, b)) / denom, -1.0, 1.0);
    return static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float angle = Angle(from, to);
    Vector3 c = glm::cross(from, to);
    // Left-handed convention: a positive angle turns clockwise when seen along the axis.
    float sign = glm::dot(axis, c) < 0 ? 1.f : -1.f;
    return angle * sign;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // The zero test matters when maxDistance is negative: the division below would otherwise be 0
    // / 0.
    if (len <= maxDistance || len == 0.f) return target;
    return current + d / len * maxDistance;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength ? v / len * maxLength : v;
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    float sq = glm::dot(normal, normal);
    if (sq < 1e-15f) return v;
    // Dividing by the squared length means the normal need not be a unit vector.
    return v - normal * (glm::dot(v, normal) / sq);
}

Vector3 RotateAboutUp(const Vector3& v, float degrees) { return Quat::AngleAxis(degrees, kVectorUp) * v; }

}  // namespace Vec

namespace Quat {

Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

namespace {
// glm::angleAxis about a unit axis, without the sine and cosine of a zero angle: they are the
// angle itself (its zero's sign kept) and 1, exactly.
Quaternion AngleAxisRadians(float radians, const Vector3& unitAxis) {
    if (radians == 0) return Quaternion(1.f, unitAxis * (radians * 0.5f));
    return glm::angleAxis(radians, unitAxis);
}
}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Vec::Normalized(axis);
    // An axis too short to normalise gives no direction to turn about, so the result is no
    // rotation.
    if (n == Vector3(0)) return Identity();
    return AngleAxisRadians(degrees * Mathf::Deg2Rad, n);
}

// The axes are unit vectors already (normalising them gives them back exactly). Most
// rotations turn about one axis, so two of the three angles are usually zero.
Quaternion Euler(const Vector3& d) {
    return AngleAxisRadians(d.y * Mathf::Deg2Rad, kVectorUp) * AngleAxisRadians(d.x * Mathf::Deg2Rad, kVectorRight) *
           AngleAxisRadians(d.z * Mathf::Deg2Rad, kVectorForward);
}

static float Wrap360(float deg) {
    // fmod keeps the sign, so -30 becomes 330. A tiny negative rest can round to exactly 360 when
    // 360 is added, and the last test turns that into 0.
    float r = std::fmod(deg, 360.f);
    if (r < 0) r += 360.f;
    if (r >= 360.f) r -= 360.f;
    return r;
}

Vector3 ToEuler(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    // q = qY * qX * qZ; the rotation matrix's third column and second row give the angles.
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    float sinX = -m[2][1];
    sinX = std::clamp(sinX, -1.f, 1.f);
    float x, y, z;
    x = std::asin(sinX);
    // Within about 0.8 degrees of straight up or down cos x is nearly zero, and so are both
    // arguments of each atan2 here, which makes the angles unreliable.
    if (std::fabs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Vec::Normalized(forward);
    if (f == Vector3(0)) return Identity();
    // The order of the cross product matters: up (0,1,0) with forward (0,0,1) gives right (1,0,0);
    // swapped, it would give the opposite.
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(1, 0, 0) == f ? Vector3(0, 0, 1) : Vector3(1, 0, 0), f);
    r = Vec::Normalized(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Mathf::Clamp01(t)); }

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(glm::dot(a, b));
    d = std::min(d, 1.f);
    // Rotations less than about 0.16 degrees apart count as equal, which makes RotateTowards
    // finish exactly on its target.
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.f) return to;
    return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

}  // namespace Quat

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    // The sort is not stable: keys with the same time may end up in either order.
    std::sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Both inner tangents equal the slope, which makes the cubic a straight line: from (0, 0) to
    // (2, 10) the slope is 5, and time 1 gives 1.25 + 5 - 1.25 = 5.
    float tangent = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return AnimationCurve({{t0, v0, 0, tangent}, {t1, v1, tangent, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

void AnimationCurve::AddKey(const Keyframe& key) {
    // A key with the time of an existing one goes after it.
    auto it =
        std::upper_bound(_keys.begin(), _keys.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
    _keys.insert(it, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.f;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // The time now lies strictly between the first and last keys, so in a sorted list the key
    // found has one before it. Edits through MutableKeys must keep that order.
    auto it = std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0.f) return k1.value;
    // An infinite tangent on either side holds the earlier value until the next key's time.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;  // stepped
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time, so dt scales them to the segment's 0 to 1 range.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
