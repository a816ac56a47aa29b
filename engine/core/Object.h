#pragma once
// Base of everything a Ref can point at (entities and components).
//
// Each live object owns one slot of a process-wide slot table. Destroying the object bumps the
// slot's generation, so every Ref taken earlier reads as unset from then on. Slots live in pages
// that are never moved or freed while the process runs, which keeps a stale Ref safe to test even
// after its World is gone (static singleton references outlive the worlds of a test run).
#include <cstdint>

namespace engine {

class Object;

struct ObjectSlot {
  Object* object = nullptr;  // the live object, or null while the slot is free
  uint32_t generation = 1;   // bumped when the object dies; a Ref holds the value it saw
  uint32_t nextFree = 0;     // free-list link (index + 1), 0 = end
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectSlot* slot() const { return slot_; }
  uint32_t generation() const { return generation_; }
  // Creation order number, unique for the process; orders query results deterministically.
  uint64_t serial() const { return serial_; }

 private:
  ObjectSlot* slot_;
  uint32_t generation_;
  uint64_t serial_;
};

}  // namespace engine
