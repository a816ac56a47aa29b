#include "engine/core/BlockRecycler.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block is poisoned (but for its link), so the sanitizer build still catches a use after it
// was given back.
#define KESTRUNE_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define KESTRUNE_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define KESTRUNE_POISON(block, size) ((void)(block), (void)(size))
#define KESTRUNE_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace engine {

int BlockRecycler::classOf(std::size_t size) {
  std::size_t capacity = 16;
  for (int c = 0; c < kClasses; ++c, capacity <<= 1) {
    if (size <= capacity) return c;
  }
  return -1;
}

void* BlockRecycler::take(std::size_t size) {
  const int sizeClass = classOf(size == 0 ? 1 : size);
  if (sizeClass < 0) return ::operator new(size);
  const std::size_t capacity = std::size_t(16) << sizeClass;
  void* block = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (FreeBlock* kept = free_[sizeClass]) {
      KESTRUNE_UNPOISON(kept, sizeof(FreeBlock));
      free_[sizeClass] = kept->next;
      --kept_;
      block = kept;
    }
  }
  if (block == nullptr) block = ::operator new(capacity);
  // Only the bytes asked for are usable: the sanitizer build sees an overrun into the rest.
  KESTRUNE_UNPOISON(block, size);
  KESTRUNE_POISON(static_cast<unsigned char*>(block) + size, capacity - size);
  return block;
}

void BlockRecycler::give(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  const int sizeClass = classOf(size == 0 ? 1 : size);
  if (sizeClass < 0) {
    ::operator delete(block);
    return;
  }
  std::lock_guard lock(mutex_);
  auto* freed = static_cast<FreeBlock*>(block);
  // A block asked for with fewer bytes than its link has the rest poisoned since its take.
  KESTRUNE_UNPOISON(freed, sizeof(FreeBlock));
  freed->next = free_[sizeClass];
  free_[sizeClass] = freed;
  // The link stays readable: the leak checker follows it to the blocks further down the list.
  KESTRUNE_POISON(reinterpret_cast<unsigned char*>(freed) + sizeof(FreeBlock),
                  (std::size_t(16) << sizeClass) - sizeof(FreeBlock));
  ++kept_;
}

std::size_t BlockRecycler::kept() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

}  // namespace engine
