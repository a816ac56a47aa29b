// Replaces every form of global operator new and delete with ones that count allocations.
// Compile this into a benchmark executable exactly once.
#include "bench/common/CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so touching it from operator new needs no dynamic initialisation.
thread_local uint64_t tAllocations = 0;

// Shared by the plain forms of new. The count rises before malloc runs, so a failed request is
// counted too; null goes back to the caller, which either throws or passes it on.
void* allocate(std::size_t size) {
  ++tAllocations;
  // malloc(0) may return null, which the throwing forms would take for exhausted memory, so an
  // empty request asks for one byte.
  void* p = std::malloc(size == 0 ? 1 : size);
  return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  ++tAllocations;
  // With alignment 32, a size of 40 becomes (40 + 31) / 32 * 32 = 64, and a size of 0 is first
  // raised to 1 and becomes 32.
  const std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
  return std::aligned_alloc(align, rounded);
}

}  // namespace

namespace engine::bench {
// Deletes leave the total alone, so the difference between two readings is the number of
// allocations made, not of blocks still held.
uint64_t allocationCount() { return tAllocations; }
}  // namespace engine::bench

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
// The nothrow forms hand a null straight to the caller; being noexcept, they must not reach a
// throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = allocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateAligned(size, alignment);
}

// Blocks from malloc and aligned_alloc are both released by free, so every delete form can ignore
// its size and alignment arguments. Deleting null does nothing. A change of allocation function
// above must keep this pairing.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
