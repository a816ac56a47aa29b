#include "engine/physics/LibraryAllocations.h"

#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace engine::physics {

namespace {

void* libraryAllocate(size_t size) { return ::operator new(size == 0 ? 1 : size); }
void libraryFree(void* memory) { ::operator delete(memory); }

// At start-up, before any world exists, so nothing the library made with its default allocator
// is ever handed to ours.
const bool kRouted = [] {
  routeLibraryAllocations();
  return true;
}();

}  // namespace

void routeLibraryAllocations() {
  static const bool routed = [] {
    btAlignedAllocSetCustom(libraryAllocate, libraryFree);
    return true;
  }();
  (void)routed;
  (void)kRouted;
}

}  // namespace engine::physics
