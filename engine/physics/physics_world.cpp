#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/physics/shape_tests.h"

namespace engine {

PhysicsWorld& PhysicsWorld::Instance() {
    static PhysicsWorld world;
    return world;
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider._worldIndex != Collider::kNotInWorld) return;
    collider._worldIndex = _colliders.size();
    collider._hasLastCenter = false;
    _colliders.push_back(&collider);
    _entriesStale = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    size_t i = collider._worldIndex;
    if (i == Collider::kNotInWorld) return;
    assert(i < _colliders.size() && _colliders[i] == &collider && "PhysicsWorld: collider list out of step");
    _colliders[i] = _colliders.back();
    _colliders[i]->_worldIndex = i;
    _colliders.pop_back();
    collider._worldIndex = Collider::kNotInWorld;
    // Coming back later (enabled again, taken out of a pool) is no move from here.
    collider._hasLastCenter = false;
    _entriesStale = true;
}

void PhysicsWorld::Reset() {
    _contacts.clear();
    _found.clear();
    _swept.clear();
    _sweptSorted.clear();
    _next.clear();
    _enters.clear();
    _exits.clear();
    _entries.clear();
    _movers.clear();
    _entriesStale = true;
    _sweepAxis = -1;
    for (Collider* c : _colliders) c->_hasLastCenter = false;
}

bool PhysicsWorld::Participates(const Collider& c) { return c.IsInWorld() && !c.IsDestroyRequested(); }

namespace {

// Whether a comes before b in the order of (bounds.min.x, id): the pair's shapes go to the
// overlap test in that order.
bool BeforeOnX(const WorldShape& a, uint64_t idA, const WorldShape& b, uint64_t idB) {
    return a.boundsMin.x != b.boundsMin.x ? a.boundsMin.x < b.boundsMin.x : idA < idB;
}

bool Disjoint(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB) {
    return minB.x > maxA.x || minA.x > maxB.x || minB.y > maxA.y || minA.y > maxB.y || minB.z > maxA.z ||
           minA.z > maxB.z;
}

// The shape's extent along a unit direction.
float Depth(const WorldShape& s, const Vector3& u) {
    switch (s.kind) {
        case WorldShape::Kind::Box:
            return 2 * (std::abs(glm::dot(s.axes[0], u)) * s.halfExtents.x +
                        std::abs(glm::dot(s.axes[1], u)) * s.halfExtents.y +
                        std::abs(glm::dot(s.axes[2], u)) * s.halfExtents.z);
        case WorldShape::Kind::Sphere: return 2 * s.radius;
        case WorldShape::Kind::Capsule: return 2 * s.radius + std::abs(glm::dot(s.segmentB - s.segmentA, u));
    }
    return 0;
}

void Translate(WorldShape& s, const WorldShape& from, const Vector3& by) {
    s.center = from.center + by;
    s.segmentA = from.segmentA + by;
    s.segmentB = from.segmentB + by;
    s.boundsMin = from.boundsMin + by;
    s.boundsMax = from.boundsMax + by;
}

// Places tested along one path against one shape at most.
constexpr double kMaxSweepPieces = 256;

}  // namespace

void PhysicsWorld::CollectEntries() {
    if (_entriesStale) {
        _entries.clear();
        for (Collider* c : _colliders) {
            Entry e{};
            e.id = c->GetInstanceId();
            e.collider = c;
            e.object = &c->GetGameObject();
            _entries.push_back(e);
        }
        _entriesStale = false;
        _sweepAxis = -1;
    }
    // The shapes as they are now; colliders whose destruction was asked for drop out for good.
    lanes::Lanes low{INFINITY, INFINITY, INFINITY, 0}, high{-INFINITY, -INFINITY, -INFINITY, 0};
    bool dropped = false;
    for (Entry& e : _entries) {
        Collider* c = e.collider;
        if (c->IsDestroyRequested()) {
            dropped = true;
            continue;
        }
        const uint64_t version = e.object->GetTransform().WorldVersion();
        if (version == 0 || version != c->_keptVersion) c->RebuildKeptShape();
        const WorldShape& shape = c->_kept;
        e.shape = &shape;
        e.boundsMin = lanes::LoadPadded(shape.boundsMin);
        e.boundsMax = lanes::LoadPadded(shape.boundsMax);
        e.trigger = c->IsTrigger();
        const lanes::Lanes center = lanes::LoadPadded(shape.center);
        e.moved = c->_hasLastCenter ? center - c->_lastCenter : lanes::Lanes{0, 0, 0, 0};
        c->_lastCenter = center;
        c->_hasLastCenter = true;
        low = lanes::GlmMin(low, e.boundsMin);
        high = lanes::GlmMax(high, e.boundsMin);
    }
    if (dropped)
        _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                      [](const Entry& e) { return e.collider->IsDestroyRequested(); }),
                       _entries.end());
    // Sweep and prune along the axis the shapes spread most on (a track runs mostly one way);
    // ties by id keep the order total. Along the same axis as last step the order is nearly
    // right already, and an insertion sort finishes it in about one pass.
    const lanes::Lanes spread = high - low;
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (spread[k] > spread[axis]) axis = k;
    for (Entry& e : _entries) {
        e.sweepMin = e.boundsMin[axis];
        e.sweepMax = e.boundsMax[axis];
    }
    auto before = [](const Entry& a, const Entry& b) {
        return a.sweepMin != b.sweepMin ? a.sweepMin < b.sweepMin : a.id < b.id;
    };
    if (axis != _sweepAxis) {
        std::sort(_entries.begin(), _entries.end(), before);
        _sweepAxis = axis;
    } else {
        for (size_t i = 1; i < _entries.size(); ++i) {
            if (!before(_entries[i], _entries[i - 1])) continue;
            Entry e = _entries[i];
            size_t j = i;
            do {
                _entries[j] = _entries[j - 1];
                --j;
            } while (j > 0 && before(e, _entries[j - 1]));
            _entries[j] = e;
        }
    }
    _movers.clear();
    for (size_t k = 0, count = _entries.size(); k < count; ++k)
        if (_entries[k].collider->_continuous && lanes::Any(_entries[k].moved != 0)) _movers.push_back(k);
}

inline void PhysicsWorld::TestPair(const Entry& a, const Entry& b) {
    // The same overlap test with its shapes in the same order, whichever axis is swept.
    const float ax = a.boundsMin[0], bx = b.boundsMin[0];
    const bool aFirstOnX = ax != bx ? ax < bx : a.id < b.id;
    const WorldShape& first = aFirstOnX ? *a.shape : *b.shape;
    const WorldShape& second = aFirstOnX ? *b.shape : *a.shape;
    const bool boxes = first.kind == WorldShape::Kind::Box && second.kind == WorldShape::Kind::Box;
    if (!(boxes ? shapes::BoxOverlap(first, second) : shapes::Overlap(first, second))) return;
    const bool aLower = a.id < b.id;
    const Entry& lo = aLower ? a : b;
    const Entry& hi = aLower ? b : a;
    _found.push_back(Hit{lo.id, hi.id, lo.collider, hi.collider});
}

void PhysicsWorld::FindContacts() {
    CollectEntries();
    _found.clear();
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry& a = _entries[i];
        const float reach = a.sweepMax;
        for (size_t j = i + 1; j < count; ++j) {
            const Entry& b = _entries[j];
            if (b.sweepMin > reach) break;
            if (!a.trigger && !b.trigger) continue;
            if (lanes::Disjoint(a.boundsMin, a.boundsMax, b.boundsMin, b.boundsMax)) continue;
            if (a.object == b.object) continue;
            TestPair(a, b);
        }
    }
    // Contacts in the order of their ids, whatever order the sweep met them in. That order
    // follows the shapes along the axis and seldom changes from step to step: the same pairs met
    // in the same order as at the last step sort as they did then.
    const bool asBefore = _found.size() == _swept.size() &&
                          std::equal(_found.begin(), _found.end(), _swept.begin(),
                                     [](const Hit& x, const Hit& y) { return x.idA == y.idA && x.idB == y.idB; });
    if (asBefore) {
        _found.assign(_sweptSorted.begin(), _sweptSorted.end());
    } else {
        // The copies keep the room _found has (it grows by doubling): assigning a few more
        // contacts than ever before then costs them no new allocation either.
        if (_swept.capacity() < _found.capacity()) {
            _swept.reserve(_found.capacity());
            _sweptSorted.reserve(_found.capacity());
        }
        _swept.assign(_found.begin(), _found.end());
        std::sort(_found.begin(), _found.end());
        _sweptSorted.assign(_found.begin(), _found.end());
    }
    if (!_movers.empty()) SweepContinuous();
}

bool PhysicsWorld::SweptOverlap(const Entry& mover, const Entry& other, const Vector3& path) const {
    const float length = glm::length(path);
    if (!(length > 0)) return false;
    const Vector3 along = path / length;
    const float depth = Depth(*mover.shape, along) + Depth(*other.shape, along);
    // A shorter move cannot have passed the other shape unseen: the plain test covers it.
    if (!(length > depth)) return false;
    // The mover stands at its bounds - path * (1 - t) for t from 0 (last step) to 1 (now). The
    // part of the way on which its bounds meet the other's:
    float from = 0, to = 1;
    for (int a = 0; a < 3; ++a) {
        const float low = other.shape->boundsMin[a] - mover.shape->boundsMax[a];
        const float high = other.shape->boundsMax[a] - mover.shape->boundsMin[a];
        if (path[a] == 0) {
            if (low > 0 || high < 0) return false;
            continue;
        }
        float t0 = low / path[a] + 1, t1 = high / path[a] + 1;
        if (t0 > t1) std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
        if (from > to) return false;
    }
    // Places on that part of the way, spaced at most half the two depths apart, strictly
    // between the last step's place (tested then) and this one's (tested already).
    const double pieces = depth > 0 ? std::ceil(static_cast<double>(length) / (depth * 0.5)) : kMaxSweepPieces;
    const double first = std::max(1.0, std::floor(from * pieces)), last = std::min(pieces - 1, std::ceil(to * pieces));
    WorldShape between = *mover.shape;
    for (double k = first, tested = 0; k <= last && tested < kMaxSweepPieces; ++k, ++tested) {
        Translate(between, *mover.shape, -path * static_cast<float>((pieces - k) / pieces));
        if (Disjoint(between.boundsMin, between.boundsMax, other.shape->boundsMin, other.shape->boundsMax)) continue;
        const bool moverFirst = BeforeOnX(between, mover.id, *other.shape, other.id);
        if (shapes::Overlap(moverFirst ? between : *other.shape, moverFirst ? *other.shape : between)) return true;
    }
    return false;
}

void PhysicsWorld::SweepContinuous() {
    const size_t found = _found.size();
    const size_t count = _entries.size();
    for (size_t m : _movers) {
        const Entry& mover = _entries[m];
        for (size_t k = 0; k < count; ++k) {
            const Entry& other = _entries[k];
            // The bounds the mover swept, as seen from the other, first: most shapes are far.
            const lanes::Lanes path = mover.moved - other.moved;
            if (lanes::Disjoint(lanes::GlmMin(mover.boundsMin, mover.boundsMin - path),
                                lanes::GlmMax(mover.boundsMax, mover.boundsMax - path), other.boundsMin,
                                other.boundsMax))
                continue;
            if (k == m || other.object == mover.object || (!mover.trigger && !other.trigger)) continue;
            // A pair of two continuous movers is swept once, by the older one.
            if (other.collider->_continuous && lanes::Any(other.moved != 0) && other.id < mover.id) continue;
            const Hit key{std::min(mover.id, other.id), std::max(mover.id, other.id), nullptr, nullptr};
            if (std::binary_search(_found.begin(), _found.begin() + static_cast<std::ptrdiff_t>(found), key)) continue;
            if (!SweptOverlap(mover, other, lanes::ToVector3(path))) continue;
            const bool moverLower = mover.id < other.id;
            _found.push_back(Hit{key.idA, key.idB, moverLower ? mover.collider : other.collider,
                                 moverLower ? other.collider : mover.collider});
        }
    }
    if (_found.size() > found) std::sort(_found.begin(), _found.end());
}

void PhysicsWorld::Step() {
    FindContacts();

    // Mostly the same pairs as at the last step: then nothing begins or ends.
    if (_found.size() == _contacts.size() &&
        std::equal(_found.begin(), _found.end(), _contacts.begin(),
                   [](const Hit& h, const Pair& p) { return h.idA == p.idA && h.idB == p.idB; })) {
        _found.clear();
        return;
    }

    // Compare with the last step's contacts (both sorted by ids).
    _enters.clear();
    _exits.clear();
    _next.clear();
    size_t i = 0, j = 0;
    auto less = [](uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) { return a1 != a2 ? a1 < a2 : b1 < b2; };
    while (i < _contacts.size() || j < _found.size()) {
        if (j == _found.size() ||
            (i < _contacts.size() && less(_contacts[i].idA, _contacts[i].idB, _found[j].idA, _found[j].idB))) {
            Pair& ended = _contacts[i++];
            Collider* a = ended.a.Get();
            Collider* b = ended.b.Get();
            // A destroyed side ends the contact silently.
            if (a && b && !a->IsDestroyRequested() && !b->IsDestroyRequested()) _exits.push_back(std::move(ended));
        } else if (i == _contacts.size() || less(_found[j].idA, _found[j].idB, _contacts[i].idA, _contacts[i].idB)) {
            const Hit& hit = _found[j++];
            _next.push_back(Pair{hit.idA, hit.idB, ObjectRef<Collider>(hit.a), ObjectRef<Collider>(hit.b)});
            _enters.push_back(_next.back());
        } else {
            _next.push_back(std::move(_contacts[i]));
            ++i;
            ++j;
        }
    }
    _contacts.swap(_next);
    _next.clear();
    _found.clear();

    for (const Pair& p : _exits) Deliver(p, Callback::Exit);
    for (const Pair& p : _enters) Deliver(p, Callback::Enter);
    _exits.clear();
    _enters.clear();
}

void PhysicsWorld::Deliver(const Pair& pair, Callback callback) {
    Collider* a = pair.a.Get();
    Collider* b = pair.b.Get();
    if (!a || !b) return;
    Notify(*a, *b, callback);
    // The first side's handlers may have freed nothing (Destroy is deferred), but check anyway.
    a = pair.a.Get();
    b = pair.b.Get();
    if (!a || !b) return;
    Notify(*b, *a, callback);
}

void PhysicsWorld::Notify(Collider& self, Collider& other, Callback callback) {
    GameObject& go = self.GetGameObject();
    ObjectRef<Collider> otherRef(&other);
    // By index: a handler may add components to its own object.
    for (size_t k = 0; k < go.Components().size(); ++k) {
        Component* component = go.Components()[k].get();
        if (!component || !component->IsBehaviour()) continue;
        auto* behaviour = static_cast<Behaviour*>(component);
        if (!behaviour->IsActiveAndEnabled()) continue;
        if (!otherRef) return;
        if (callback == Callback::Enter) behaviour->OnTriggerEnter(other);
        else behaviour->OnTriggerExit(other);
    }
}

bool PhysicsWorld::AreTouching(const Collider& a, const Collider& b) const {
    uint64_t ia = a.GetInstanceId(), ib = b.GetInstanceId();
    const uint64_t lo = std::min(ia, ib), hi = std::max(ia, ib);
    auto it = std::lower_bound(_contacts.begin(), _contacts.end(), std::pair(lo, hi), [](const Pair& p, const auto& k) {
        return p.idA != k.first ? p.idA < k.first : p.idB < k.second;
    });
    return it != _contacts.end() && it->idA == lo && it->idB == hi;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           bool hitTriggers) const {
    // Unit length makes t a distance in world units, comparable with maxDistance.
    Vector3 dir = Vec::Normalized(direction);
    if (dir == Vector3(0)) return false;
    bool found = false;
    float best = maxDistance;
    for (Collider* c : _colliders) {
        if (c->IsDestroyRequested() || (!hitTriggers && c->IsTrigger())) continue;
        float t;
        Vector3 n;
        // Passing best as the limit narrows the search with each hit. The hit argument is left
        // untouched when nothing is found.
        if (!shapes::Raycast(c->ComputeWorldShape(), origin, dir, best, t, n)) continue;
        // Equal distances go to the older collider, so the answer does not depend on list order.
        if (found && t == best && c->GetInstanceId() > hit.collider->GetInstanceId()) continue;
        found = true;
        best = t;
        hit.collider = c;
        hit.distance = t;
        hit.point = origin + dir * t;
        hit.normal = n;
    }
    return found;
}

}  // namespace engine
