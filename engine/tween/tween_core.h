#pragma once

// Internal to the tween kit: the pooled tween objects behind the handles.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace engine::detail {

// One pool per concrete tween class.
enum class PoolKind : uint8_t { Float, Int, Vector2, Vector3, Color, Quaternion, Path, Jump, Sequence, Count };

enum class GotoMode {
    Update,  // a normal step: every callback
    Goto,    // a jump (complete, goto): on-update and on-complete only
    Silent,  // a rewind: values only
};

// Where a state (position, completed loops) falls: which pass, and the time within it after
// mirroring for yoyo's backward passes.
struct PassPoint {
    int pass = 0;
    double time = 0;
    bool backward = false;
};

class TweenCore {
public:
    explicit TweenCore(PoolKind kind) : kind(kind) {}
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Reads start values (once, at the first update after the delay).
    virtual void Startup() {}
    // Applies the current state; sequences step their children from the previous state.
    virtual void Apply(double prevPosition, int prevLoops, GotoMode mode);
    // Values for an eased progress e (0 start, 1 end) in pass `increments` of incremental loops.
    virtual void ApplyEased(float /*e*/, int /*increments*/) {}
    // Back to the start values without callbacks (restart).
    virtual void Rewind();
    // Marks nested tweens killed (sequences).
    virtual void KillChildren(std::vector<uint32_t>& freed);
    // Back to the state of a fresh pooled object (keeps slot, generation and buffer capacity).
    virtual void Clear();

    // Moves to (toPosition, toLoops) and fires the callbacks the mode allows. Returns at once
    // when a callback killed the tween.
    void Goto(double toPosition, int toLoops, GotoMode mode);
    PassPoint Locate(double position, int loops) const;
    float EaseAt(double time) const;
    // (position, loops) of `seconds` played after the delay, loops included.
    void SplitTime(double seconds, double& position, int& loopsDone) const;
    bool IsInfinite() const { return loops < 0; }
    bool TargetGone() const { return hasTarget && !target; }
    double FullDuration() const { return IsInfinite() ? -1 : duration * loops; }

    const PoolKind kind;
    uint32_t slot = 0;
    uint32_t generation = 1;  // bumped at kill; handles compare it

    // Settings
    double duration = 0;
    float delay = 0;
    int loops = 1;  // -1 infinite
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool useCurve = false;
    AnimationCurve curve;
    bool autoKill = true;
    TweenTime time = TweenTime::Scaled;
    bool relative = false;
    bool snapping = false;
    ObjectRef<Object> target;
    bool hasTarget = false;
    const Object* idObject = nullptr;
    int64_t idInt = 0;
    bool hasIdInt = false;
    std::string idString;
    bool hasIdString = false;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State
    TweenCore* parent = nullptr;  // the sequence holding it
    bool killed = false;
    bool pooled = false;  // in its free list
    bool playing = true;
    bool startupDone = false;
    bool playedOnce = false;
    bool complete = false;
    bool delayComplete = true;
    bool completingByKill = false;
    float elapsedDelay = 0;
    double position = 0;
    int completedLoops = 0;
};

template <class T>
constexpr PoolKind ValueKind() {
    if constexpr (std::is_same_v<T, float>) return PoolKind::Float;
    else if constexpr (std::is_same_v<T, int>) return PoolKind::Int;
    else if constexpr (std::is_same_v<T, Vector2>) return PoolKind::Vector2;
    else if constexpr (std::is_same_v<T, Vector3>) return PoolKind::Vector3;
    else if constexpr (std::is_same_v<T, Color>) return PoolKind::Color;
    else {
        static_assert(std::is_same_v<T, Quaternion>,
                      "tweens animate float, int, Vector2, Vector3, Color or Quaternion");
        return PoolKind::Quaternion;
    }
}

template <class T>
class ValueTween final : public TweenCore {
public:
    static constexpr PoolKind kKind = ValueKind<T>();
    ValueTween() : TweenCore(kKind) {}
    void Startup() override;
    void ApplyEased(float e, int increments) override;
    void Clear() override;

    std::function<T()> getter;
    std::function<void(T)> setter;
    T start{}, end{}, change{};
    bool fixedStart = false;      // virtual tweens: start given, getter unused
    bool shortestAngles = false;  // Euler rotations: each axis takes the shorter way round
};

// A polyline walked at constant speed; the eased progress maps to distance.
class PathTween final : public TweenCore {
public:
    static constexpr PoolKind kKind = PoolKind::Path;
    PathTween() : TweenCore(kKind) {}
    void Startup() override;
    void ApplyEased(float e, int increments) override;
    void Clear() override;

    std::function<Vector3()> getter;
    std::function<void(Vector3)> setter;
    std::vector<Vector3> points;  // as given
    std::vector<Vector3> path;    // with the start position prepended
    std::vector<float> lengths;   // cumulative, lengths[i] at path[i]
};

// Linear x and z, hops on y, within its own (linear) time; the sequence holding it supplies
// the overall ease.
class JumpTween final : public TweenCore {
public:
    static constexpr PoolKind kKind = PoolKind::Jump;
    JumpTween() : TweenCore(kKind) {}
    void Startup() override;
    void ApplyEased(float e, int increments) override;
    void Clear() override;

    std::function<Vector3()> getter;
    std::function<void(Vector3)> setter;
    Vector3 start{0}, end{0};
    float power = 0;
    int hops = 1;
};

struct SequenceEntry {
    TweenCore* tween = nullptr;  // null for a callback
    std::function<void()> callback;
    double start = 0;
    double end = 0;
    double local = -1;  // the child's last time; below 0 until first reached
};

class SequenceCore final : public TweenCore {
public:
    static constexpr PoolKind kKind = PoolKind::Sequence;
    SequenceCore() : TweenCore(kKind) {
        ease = Ease::Linear;
        entries.reserve(4);  // kept through the pool: most sequences never need more
    }
    void Apply(double prevPosition, int prevLoops, GotoMode mode) override;
    void Rewind() override;
    void KillChildren(std::vector<uint32_t>& freed) override;
    void Clear() override;

    // Steps every child from timeline time `from` to `to`.
    void Run(double from, double to, GotoMode mode);
    void GotoChild(SequenceEntry& entry, double local, GotoMode mode);
    double TimelineTime(const PassPoint& point) const;
    bool Locked() const { return startupDone || playedOnce || position > 0; }

    std::vector<SequenceEntry> entries;
    double lastInsertStart = 0;
    bool appliedOnce = false;
};

// Bridges the handles and the pooled objects.
struct TweenAccess {
    static TweenCore* Resolve(const TweenHandle& handle) { return handle.Core(); }
    template <class H>
    static H Make(const TweenCore& core) {
        H handle;
        handle._slot = core.slot;
        handle._generation = core.generation;
        return handle;
    }
};

}  // namespace engine::detail

namespace engine {

template <class T>
T& TweenManager::Create() {
    auto make = []() -> std::unique_ptr<detail::TweenCore> { return std::make_unique<T>(); };
    return static_cast<T&>(Allocate(T::kKind, make));
}

template <class Pred>
int TweenManager::KillWhere(Pred pred, bool complete) {
    int killed = 0;
    // By index over the tweens present now: callbacks may add or kill tweens meanwhile.
    size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        detail::TweenCore* t = _active[i];
        if (t->killed || t->parent || !pred(*t)) continue;
        Kill(*t, complete);
        ++killed;
    }
    return killed;
}

template <class Pred>
bool TweenManager::AnyActive(Pred pred) const {
    for (const detail::TweenCore* t : _active)
        if (!t->killed && !t->parent && pred(*t)) return true;
    return false;
}

}  // namespace engine
