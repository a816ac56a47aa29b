#pragma once
// Keeps small heap blocks that were given back for the next request of the same size class, so
// that code which makes and drops small objects all the time (routine frames, the physics
// library's per-pair arrays) stops touching the heap once it has run for a while. Blocks are
// 16-byte aligned; a block is taken and given back with the size it was asked for. Blocks kept
// are never returned to the heap: the recycler holds at most what was in use at the peak.
// Safe from any thread. Constant-initialised and never destroyed, so it may be used from static
// constructors and destructors in any order.
#include <cstddef>
#include <mutex>

namespace engine {

class BlockRecycler {
 public:
  static constexpr int kClasses = 9;                                      // 16, 32, ... 4096 bytes
  static constexpr std::size_t kLargest = std::size_t(16) << (kClasses - 1);  // bytes

  constexpr BlockRecycler() = default;

  // Larger requests than kLargest go straight to the heap (and back in give).
  void* take(std::size_t size);
  void give(void* block, std::size_t size) noexcept;
  std::size_t kept() const;  // blocks held for reuse, over all size classes

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  static int classOf(std::size_t size);

  mutable std::mutex mutex_;
  FreeBlock* free_[kClasses] = {};
  std::size_t kept_ = 0;
};

}  // namespace engine
