// The physics library's allocator: sizes, alignment, and the reuse of small blocks given back.
#include "engine/physics/LibraryAllocations.h"

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine::physics {
namespace {

bool aligned16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

TEST(LibraryAllocations, EverySizeIsAlignedAndWholeUsable) {
  for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(16), std::size_t(17),
                           std::size_t(100), kLargestKeptBlock - 1, kLargestKeptBlock, kLargestKeptBlock + 1,
                           std::size_t(100000)}) {
    SCOPED_TRACE(size);
    void* block = allocateLibraryBlock(size);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(aligned16(block));
    std::memset(block, 0xAB, size);  // the sanitizer build sees any overrun of a large block
    freeLibraryBlock(block);
  }
  freeLibraryBlock(nullptr);  // like the heap's delete: nothing happens
}

TEST(LibraryAllocations, SmallBlockGivenBackServesTheNextRequestOfItsClass) {
  void* first = allocateLibraryBlock(100);
  const std::size_t keptBefore = keptLibraryBlocks();
  freeLibraryBlock(first);
  EXPECT_EQ(keptLibraryBlocks(), keptBefore + 1);
  // 110 bytes falls in the same class as 100 (with the size header, up to 128 bytes): the block
  // kept is handed out again.
  void* second = allocateLibraryBlock(110);
  EXPECT_EQ(second, first);
  EXPECT_EQ(keptLibraryBlocks(), keptBefore);
  // A request of another class does not take it.
  freeLibraryBlock(second);
  void* other = allocateLibraryBlock(200);
  EXPECT_NE(other, second);
  std::memset(other, 0, 200);
  freeLibraryBlock(other);
}

TEST(LibraryAllocations, LargeBlocksGoBackToTheHeap) {
  void* large = allocateLibraryBlock(kLargestKeptBlock + 1);
  const std::size_t keptBefore = keptLibraryBlocks();
  freeLibraryBlock(large);
  EXPECT_EQ(keptLibraryBlocks(), keptBefore);
}

TEST(LibraryAllocations, ThreadsShareTheKeptBlocksSafely) {
  auto churn = [] {
    std::vector<void*> blocks;
    for (int round = 0; round < 200; ++round) {
      for (std::size_t size = 8; size <= 1024; size *= 2) {
        void* b = allocateLibraryBlock(size);
        std::memset(b, round & 0xFF, size);
        blocks.push_back(b);
      }
      for (void* b : blocks) freeLibraryBlock(b);
      blocks.clear();
    }
  };
  std::thread a(churn);
  std::thread b(churn);
  a.join();
  b.join();
  // Every block handed out was given back: two rounds in a row reuse without growth.
  const std::size_t kept = keptLibraryBlocks();
  churn();
  EXPECT_EQ(keptLibraryBlocks(), kept);
}

}  // namespace
}  // namespace engine::physics
