#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cassert>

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
    _colliders.push_back(&collider);
}

void PhysicsWorld::Remove(Collider& collider) {
    size_t i = collider._worldIndex;
    if (i == Collider::kNotInWorld) return;
    assert(i < _colliders.size() && _colliders[i] == &collider && "PhysicsWorld: collider list out of step");
    _colliders[i] = _colliders.back();
    _colliders[i]->_worldIndex = i;
    _colliders.pop_back();
    collider._worldIndex = Collider::kNotInWorld;
}

void PhysicsWorld::Reset() {
    _contacts.clear();
    _found.clear();
    _enters.clear();
    _exits.clear();
    _entries.clear();
}

bool PhysicsWorld::Participates(const Collider& c) { return c.IsInWorld() && !c.IsDestroyRequested(); }

namespace {
// Whether a comes before b in the order of (bounds.min.x, id): the pair's shapes go to the
// overlap test in that order.
bool BeforeOnX(const WorldShape& a, uint64_t idA, const WorldShape& b, uint64_t idB) {
    return a.boundsMin.x != b.boundsMin.x ? a.boundsMin.x < b.boundsMin.x : idA < idB;
}
}  // namespace

void PhysicsWorld::FindContacts() {
    _entries.clear();
    Vector3 low(INFINITY), high(-INFINITY);
    for (Collider* c : _colliders) {
        if (c->IsDestroyRequested()) continue;
        const WorldShape& shape = c->KeptWorldShape();
        _entries.push_back(Entry{c, c->GetInstanceId(), &shape});
        low = glm::min(low, shape.boundsMin);
        high = glm::max(high, shape.boundsMin);
    }
    // Sweep and prune along the axis the shapes spread most on (a track runs mostly one way);
    // ties by id keep the order repeatable.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (high[k] - low[k] > high[axis] - low[axis]) axis = k;
    std::sort(_entries.begin(), _entries.end(), [axis](const Entry& a, const Entry& b) {
        const float ma = a.shape->boundsMin[axis], mb = b.shape->boundsMin[axis];
        return ma != mb ? ma < mb : a.id < b.id;
    });
    _found.clear();
    for (size_t i = 0; i < _entries.size(); ++i) {
        const Entry& a = _entries[i];
        const WorldShape& sa = *a.shape;
        for (size_t j = i + 1; j < _entries.size(); ++j) {
            const Entry& b = _entries[j];
            const WorldShape& sb = *b.shape;
            if (sb.boundsMin[axis] > sa.boundsMax[axis]) break;
            // The same tests, and the same overlap test with its shapes in the same order,
            // whichever axis is swept.
            const bool aFirstOnX = BeforeOnX(sa, a.id, sb, b.id);
            const WorldShape& first = aFirstOnX ? sa : sb;
            const WorldShape& second = aFirstOnX ? sb : sa;
            if (second.boundsMin.x > first.boundsMax.x) continue;
            if (sb.boundsMin.y > sa.boundsMax.y || sa.boundsMin.y > sb.boundsMax.y) continue;
            if (sb.boundsMin.z > sa.boundsMax.z || sa.boundsMin.z > sb.boundsMax.z) continue;
            if (!a.collider->IsTrigger() && !b.collider->IsTrigger()) continue;
            if (&a.collider->GetGameObject() == &b.collider->GetGameObject()) continue;
            if (!shapes::Overlap(first, second)) continue;
            bool aFirst = a.id < b.id;
            const Entry& lo = aFirst ? a : b;
            const Entry& hi = aFirst ? b : a;
            _found.push_back(Pair{lo.id, hi.id, ObjectRef<Collider>(lo.collider), ObjectRef<Collider>(hi.collider)});
        }
    }
    // Contacts in the order of their ids, whatever order the sweep met them in.
    std::sort(_found.begin(), _found.end());
}

void PhysicsWorld::Step() {
    FindContacts();

    // Compare with the last step's contacts (both sorted).
    _enters.clear();
    _exits.clear();
    size_t i = 0, j = 0;
    while (i < _contacts.size() || j < _found.size()) {
        if (j == _found.size() || (i < _contacts.size() && _contacts[i] < _found[j])) {
            const Pair& ended = _contacts[i++];
            Collider* a = ended.a.Get();
            Collider* b = ended.b.Get();
            // A destroyed side ends the contact silently.
            if (a && b && !a->IsDestroyRequested() && !b->IsDestroyRequested()) _exits.push_back(ended);
        } else if (i == _contacts.size() || _found[j] < _contacts[i]) {
            _enters.push_back(_found[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    _contacts.swap(_found);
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
        auto* behaviour = dynamic_cast<Behaviour*>(go.Components()[k].get());
        if (!behaviour || !behaviour->IsActiveAndEnabled()) continue;
        if (!otherRef) return;
        if (callback == Callback::Enter) behaviour->OnTriggerEnter(other);
        else behaviour->OnTriggerExit(other);
    }
}

bool PhysicsWorld::AreTouching(const Collider& a, const Collider& b) const {
    uint64_t ia = a.GetInstanceId(), ib = b.GetInstanceId();
    Pair key{std::min(ia, ib), std::max(ia, ib), {}, {}};
    return std::binary_search(_contacts.begin(), _contacts.end(), key);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           bool hitTriggers) const {
    Vector3 dir = Vec::Normalized(direction);
    if (dir == Vector3(0)) return false;
    bool found = false;
    float best = maxDistance;
    for (Collider* c : _colliders) {
        if (c->IsDestroyRequested() || (!hitTriggers && c->IsTrigger())) continue;
        float t;
        Vector3 n;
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
