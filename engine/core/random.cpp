/*
 * Produces the engine's random numbers from one process-wide xorshift128 state. NextU32 advances
 * that state, and the other draws are built on it, so each draw shifts what later ones return.
 * Until InitState runs, the sequence starts from the fixed words below.
 */
#include "engine/core/random.h"

#include <cmath>

namespace engine {

namespace {
// xorshift128: small and fast; seeded through splitmix so nearby seeds differ.
uint32_t g_state[4] = {0x1234567u, 0x89abcdefu, 0x2468aceu, 0x13579bdu};
}  // namespace

void Random::InitState(uint32_t seed) {
    uint64_t z = seed;
    for (uint32_t& word : g_state) {
        z += 0x9e3779b97f4a7c15ULL;
        uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        // The low bit is forced on because xorshift never leaves an all-zero state.
        word = static_cast<uint32_t>(x ^ (x >> 31)) | 1u;
    }
}

uint32_t Random::NextU32() {
    uint32_t t = g_state[0] ^ (g_state[0] << 11);
    g_state[0] = g_state[1];
    g_state[1] = g_state[2];
    g_state[2] = g_state[3];
    g_state[3] = g_state[3] ^ (g_state[3] >> 19) ^ t ^ (t >> 8);
    return g_state[3];
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits, since max - min can overflow an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextU32() % span));
}

float Random::Value() { return static_cast<float>(NextU32() / 4294967295.0); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vector2 Random::InsideUnitCircle() {
    float angle = Value() * 2.f * Mathf::PI;
    // The square root spreads points evenly by area: a Value of 0.25 gives radius 0.5, which
    // encloses a quarter of the disc.
    float radius = std::sqrt(Value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 Random::OnUnitSphere() {
    float z = Range(-1.f, 1.f);
    float angle = Value() * 2.f * Mathf::PI;
    float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

}  // namespace engine
