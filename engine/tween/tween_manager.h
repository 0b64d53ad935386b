#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tween/tween.h"

namespace engine {

namespace detail {
class TweenCore;
enum class PoolKind : uint8_t;
}  // namespace detail

// Owns every tween (pooled, never freed while the process runs) and steps them once per frame;
// the frame driver calls Step at the tween stage. Killed tweens return to their pool at the
// start of the next step, so a killed tween's memory stays valid while its callbacks unwind.
class TweenManager {
public:
    static TweenManager& Instance();

    // Advances every tween created before this call: scaled ones by the frame's delta time,
    // unscaled ones by the real time since the previous step.
    void Step();
    // Drops every tween without callbacks and restores the defaults (tests, a new application).
    void Reset();

    // Defaults for new tweens.
    Ease DefaultEase() const { return _defaultEase; }
    void SetDefaultEase(Ease ease) { _defaultEase = ease; }
    bool DefaultAutoKill() const { return _defaultAutoKill; }
    void SetDefaultAutoKill(bool autoKill) { _defaultAutoKill = autoKill; }

    // How many tweens of each kind may be alive at once: value tweens by the type they
    // animate, then paths, jumps and sequences.
    struct Capacity {
        int floats = 0, ints = 0, vector2s = 0, vector3s = 0, colors = 0, quaternions = 0;
        int paths = 0, jumps = 0, sequences = 0;
    };
    // Makes the tweens of `capacity` now and pools them (never shrinks), so that play within
    // it allocates nothing.
    void Reserve(const Capacity& capacity);

    // Kit side.
    template <class T>
    T& Create();
    detail::TweenCore* Resolve(uint32_t slot, uint32_t generation) const;
    void Kill(detail::TweenCore& tween, bool complete);
    void Complete(detail::TweenCore& tween);
    // Kills the top-level tweens the predicate accepts; returns how many.
    template <class Pred>
    int KillWhere(Pred pred, bool complete);
    template <class Pred>
    bool AnyActive(Pred pred) const;
    int ActiveCount() const;
    bool Stepping() const { return _stepping; }

private:
    TweenManager();
    detail::TweenCore& Allocate(detail::PoolKind kind, std::unique_ptr<detail::TweenCore> (*make)());
    void Advance(detail::TweenCore& tween, double dt);
    void KillCore(detail::TweenCore& tween);
    void Recycle();
    void Compact();
    // Room in the lists that hold slots for every tween there is, so that killing and
    // recycling never grows them.
    void MakeRoom();
    template <class T>
    void Pool(int count);

    std::vector<std::unique_ptr<detail::TweenCore>> _slots;
    std::array<std::vector<uint32_t>, 16> _free;
    std::vector<detail::TweenCore*> _active;  // top-level tweens in creation order
    std::vector<uint32_t> _pendingFree;
    double _lastRealTime = -1;
    bool _stepping = false;
    Ease _defaultEase = Ease::OutQuad;
    bool _defaultAutoKill = true;
};

}  // namespace engine
