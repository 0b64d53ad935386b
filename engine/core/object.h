#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Shared between an object and every weak handle to it; cleared when the object is freed.
struct ObjectLife {
    bool alive = true;
};

// Base of everything the scene owns. An object knows whether it is still alive through its
// life block, which outlives it for as long as any ObjectRef holds it.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t GetInstanceId() const { return _instanceId; }
    const std::shared_ptr<ObjectLife>& Life() const { return _life; }

    // True once Destroy was asked for; the object stays usable until the frame ends.
    bool IsDestroyRequested() const { return _destroyRequested; }

protected:
    friend class Scene;
    bool _destroyRequested = false;

private:
    uint64_t _instanceId;
    std::shared_ptr<ObjectLife> _life;
};

// Weak handle to a scene object or component: reads as null once the object is freed.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(T* object) { Reset(object); }
    template <class U>
    ObjectRef(const ObjectRef<U>& other) : _ptr(other.Raw()), _life(other.LifeBlock()) {}

    void Reset(T* object = nullptr) {
        _ptr = object;
        _life = object ? object->Life() : nullptr;
    }
    T* Get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

    // Identity of the referenced object even after it is gone (for keyed lookups).
    T* Raw() const { return _ptr; }
    const std::shared_ptr<ObjectLife>& LifeBlock() const { return _life; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<ObjectLife> _life;
};

}  // namespace engine
