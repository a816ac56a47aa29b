#include "engine/core/Object.h"

#include <memory>
#include <vector>

#include "engine/util/Assert.h"

namespace engine {
namespace {

constexpr uint32_t kPageSize = 4096;

// The slot table. Function-local so that its construction order is never an issue; pages are
// appended and never released before exit, so slot addresses stay valid.
struct SlotTable {
  std::vector<std::unique_ptr<ObjectSlot[]>> pages;
  std::vector<ObjectSlot*> freeSlots;
  uint64_t nextSerial = 1;

  ObjectSlot* acquire() {
    if (freeSlots.empty()) {
      pages.push_back(std::make_unique<ObjectSlot[]>(kPageSize));
      ObjectSlot* page = pages.back().get();
      freeSlots.reserve(freeSlots.size() + kPageSize);
      for (uint32_t i = kPageSize; i-- > 0;) freeSlots.push_back(&page[i]);
    }
    ObjectSlot* slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
  }

  void release(ObjectSlot* slot) {
    slot->object = nullptr;
    ++slot->generation;
    if (slot->generation == 0) slot->generation = 1;  // 0 never names a live object
    freeSlots.push_back(slot);
  }
};

SlotTable& table() {
  static SlotTable instance;
  return instance;
}

}  // namespace

Object::Object() : slot_(table().acquire()), generation_(slot_->generation), serial_(table().nextSerial++) {
  slot_->object = this;
}

Object::~Object() {
  KESTRUNE_ASSERT(slot_->object == this, "object slot taken by another object");
  table().release(slot_);
}

}  // namespace engine
