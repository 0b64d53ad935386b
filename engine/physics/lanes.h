#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/mathf.h"

// Four floats worked on at once, for the physics world's hot loops. Each lane does plain IEEE
// single-precision arithmetic, so a lane that does what a scalar expression does, in the same
// order, gives the same bits (the build fuses no multiply into an add, scalar or vector). Where
// a lane stands for x, y, z, lane 3 is zero and every comparison on it is false.
namespace engine::lanes {

typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));

inline Lanes Load(const Vector3& v) { return Lanes{v.x, v.y, v.z, 0}; }
inline Vector3 ToVector3(Lanes v) { return {v[0], v[1], v[2]}; }
// A Vector3 that is followed in memory by a float zero (as in WorldShape), read in one go.
inline Lanes LoadPadded(const Vector3& v) {
    Lanes out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}
// Writes lanes 0 to 2 to such a Vector3 and lane 3 (which must be zero) to the zero after it.
inline void StorePadded(Vector3& v, Lanes lanes) { std::memcpy(&v, &lanes, sizeof lanes); }

// Whether any of lanes 0 to 2 is set.
inline bool Any(Mask m) {
#if defined(__SSE__) && (defined(__x86_64__) || defined(__i386__))
    return (__builtin_ia32_movmskps((Lanes)m) & 7) != 0;
#else
    return (m[0] | m[1] | m[2]) != 0;
#endif
}

inline Lanes Select(Mask m, Lanes yes, Lanes no) { return (Lanes)(((Mask)yes & m) | ((Mask)no & ~m)); }
// std::abs: the sign cleared.
inline Lanes Abs(Lanes v) { return (Lanes)((Mask)v & 0x7fffffff); }
// glm::abs, glm::min and glm::max, lane by lane: x >= 0 ? x : -x, (y < x) ? y : x and
// (x < y) ? y : x (which differ from the above and from the processor's own minimum and maximum
// on a zero's sign and on NaN).
inline Lanes GlmAbs(Lanes v) { return Select(v >= 0, v, -v); }
inline Lanes GlmMin(Lanes x, Lanes y) { return Select(y < x, y, x); }
inline Lanes GlmMax(Lanes x, Lanes y) { return Select(x < y, y, x); }

// Lane j takes lane (j + 1) % 3, or (j + 2) % 3; lane 3 stays.
inline Lanes Next(Lanes v) { return __builtin_shufflevector(v, v, 1, 2, 0, 3); }
inline Lanes AfterNext(Lanes v) { return __builtin_shufflevector(v, v, 2, 0, 1, 3); }

// Whether the boxes [minA, maxA] and [minB, maxB] are apart on an axis (touching is not apart).
inline bool Disjoint(Lanes minA, Lanes maxA, Lanes minB, Lanes maxB) { return Any((minB > maxA) | (minA > maxB)); }

}  // namespace engine::lanes
