#include "engine/physics/LibraryAllocations.h"

#include <new>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/core/BlockRecycler.h"

namespace engine::physics {

namespace {

// The library frees without a size, so every block carries its size in a header in front of it.
// The header is 16 bytes so that the block behind it keeps the heap's 16-byte alignment.
constexpr std::size_t kHeader = 16;
static_assert(kLargestKeptBlock + kHeader == BlockRecycler::kLargest);

constinit BlockRecycler gBlocks;

void* libraryAllocate(size_t size) { return allocateLibraryBlock(size); }
void libraryFree(void* memory) { freeLibraryBlock(memory); }

// At start-up, before any world exists, so nothing the library made with its default allocator
// is ever handed to ours.
const bool kRouted = [] {
  routeLibraryAllocations();
  return true;
}();

}  // namespace

void* allocateLibraryBlock(std::size_t size) {
  auto* raw = static_cast<unsigned char*>(gBlocks.take(size + kHeader));
  *reinterpret_cast<std::size_t*>(raw) = size;
  return raw + kHeader;
}

void freeLibraryBlock(void* block) {
  if (block == nullptr) return;
  auto* raw = static_cast<unsigned char*>(block) - kHeader;
  gBlocks.give(raw, *reinterpret_cast<const std::size_t*>(raw) + kHeader);
}

std::size_t keptLibraryBlocks() { return gBlocks.kept(); }

void routeLibraryAllocations() {
  static const bool routed = [] {
    btAlignedAllocSetCustom(libraryAllocate, libraryFree);
    return true;
  }();
  (void)routed;
  (void)kRouted;
}

}  // namespace engine::physics
