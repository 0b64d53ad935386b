#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/lanes.h"

namespace engine {

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
};

// Trigger contacts between colliders, stepped once per fixed step by the frame driver.
//
// Rules:
// - A collider takes part while it is enabled, its object is active in the hierarchy and its
//   destruction has not been asked for. Inactive objects and disabled colliders take part in
//   nothing.
// - A pair is in contact when the shapes overlap (touching counts) and at least one of the two
//   is a trigger. No rigidbody is needed on either side: the game's triggers (pick-ups,
//   obstacles, dots, end planes) meet plain colliders and each other directly. Two colliders of
//   the same object never pair.
// - Each step compares the contacts with those of the previous step. OnTriggerExit(other) for
//   every pair that ended goes out first, then OnTriggerEnter(other) for every new pair; both in
//   the order of the pair's instance ids (the lower id first, then the higher), which is
//   creation order, so runs are repeatable. Within a pair the behaviours of the lower id's
//   object hear first, in component order, then those of the other object. Only behaviours
//   that are enabled and active at the moment of the call receive it.
// - A pair that ends because a collider was disabled or its object deactivated gets its exit
//   at the next step, delivered to whatever behaviours are still enabled on either object.
// - A pair that ends because a collider (or its object) is destroyed ends silently: no exit on
//   either side, as the destroyed collider cannot be handed to anyone. Destroy is deferred, so
//   callbacks already under way in the step that asks for it still run.
// - Handlers may enable, disable, deactivate, create and Destroy objects; DestroyImmediate is
//   not allowed inside a trigger callback.
// - A continuous collider (Collider::SetContinuous) that moved, against another collider,
//   further than the two shapes' depths along the motion since the last step is also tested
//   along that path (its shape at places between the two, spaced at most half those depths
//   apart): a thin collider it crossed is in contact at this step, and ends at the next one as
//   any other contact. Shorter moves, and colliders that are not continuous, are tested where
//   they stand only.
//
// A steady-state step allocates nothing: every buffer is kept and reused.
class PhysicsWorld {
public:
    static PhysicsWorld& Instance();

    // One fixed step: find the contacts and deliver the callbacks.
    void Step();
    // Forgets every contact (a new application or scene).
    void Reset();

    // Nearest collider hit by a ray; the direction need not be unit length.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = INFINITY,
                 bool hitTriggers = true) const;

    size_t ColliderCount() const { return _colliders.size(); }
    size_t ContactCount() const { return _contacts.size(); }
    // Whether the two are in contact as of the last step.
    bool AreTouching(const Collider& a, const Collider& b) const;

private:
    friend class Collider;
    void Add(Collider& collider);
    void Remove(Collider& collider);

    struct Entry {
        // The world bounds (x, y, z; lane 3 zero) and how far the shape moved since the last
        // step (zero for one that just came in).
        lanes::Lanes boundsMin, boundsMax, moved;
        // The bounds along the sweep axis.
        float sweepMin, sweepMax;
        uint64_t id;
        Collider* collider;
        const WorldShape* shape;  // the collider's kept shape
        const GameObject* object;
        bool trigger;
    };
    // A pair in contact at this step, as the search found it.
    struct Hit {
        uint64_t idA, idB;  // idA < idB
        Collider *a, *b;
        bool operator<(const Hit& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    };
    struct Pair {
        uint64_t idA, idB;  // idA < idB
        ObjectRef<Collider> a, b;
    };
    enum class Callback { Enter, Exit };

    void CollectEntries();
    void FindContacts();
    void SweepContinuous();
    void TestPair(const Entry& a, const Entry& b);
    bool SweptOverlap(const Entry& mover, const Entry& other, const Vector3& path) const;
    void Deliver(const Pair& pair, Callback callback);
    static void Notify(Collider& self, Collider& other, Callback callback);
    static bool Participates(const Collider& c);

    std::vector<Collider*> _colliders;  // enabled and active
    // This step's shapes, sorted along the sweep axis. Kept from step to step, so that the
    // sort starts from the last order (the shapes move little between steps).
    std::vector<Entry> _entries;
    bool _entriesStale = true;    // a collider came or went since the entries were made
    int _sweepAxis = -1;          // the axis _entries were sorted along
    std::vector<size_t> _movers;  // indexes of continuous entries that moved this step
    std::vector<Pair> _contacts;  // the contacts of the last step, sorted by ids
    std::vector<Hit> _found;      // this step's contacts
    // The sweep's pairs at the last step in the order it met them, and the same sorted.
    std::vector<Hit> _swept, _sweptSorted;
    std::vector<Pair> _next;  // this step's contacts, made from _found and _contacts
    std::vector<Pair> _enters, _exits;
};

}  // namespace engine
