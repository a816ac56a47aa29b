#pragma once
// The physics library's own heap use (its shapes, pairs, manifold pools and arrays) goes through
// the global operator new and delete, like everything else in the program: one allocator serves
// the whole process and the benchmarks' allocation counters see the library's allocations too.
//
// Small blocks the library gives back are kept for its next request of the same size class
// instead of going back to the heap. The library makes and drops small arrays whenever a new
// pair of shapes starts touching (a compound's child list and search stacks, for one); once a
// match has been running for a while those requests are served from blocks it gave back before,
// so a shot that meets a robot or the ground costs the heap nothing.
#include <cstddef>

namespace engine::physics {

// Takes effect once, before the library allocates anything (it also runs at start-up).
void routeLibraryAllocations();

// The library's allocator, open for tests. A block of up to kLargestKeptBlock bytes comes from
// the kept blocks of its size class when there is one; larger blocks go straight to the heap.
// Blocks are aligned to 16 bytes. Safe from any thread.
inline constexpr std::size_t kLargestKeptBlock = 4096 - 16;  // bytes (a 16-byte size header goes in front)
void* allocateLibraryBlock(std::size_t size);
void freeLibraryBlock(void* block);
// Blocks given back and kept for reuse, over all size classes.
std::size_t keptLibraryBlocks();

}  // namespace engine::physics
