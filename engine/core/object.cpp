/*
 * Numbers objects upwards from 1 and clears the shared life flag on destruction, which empties
 * weak handles.
 */
#include "engine/core/object.h"

namespace engine {

namespace {
uint64_t g_nextInstanceId = 1;
}

Object::Object() : _instanceId(g_nextInstanceId++), _life(std::make_shared<ObjectLife>()) {}

Object::~Object() { _life->alive = false; }

}  // namespace engine
