#pragma once

#include <cstdint>

// Counts heap allocations in a benchmark executable. The executable takes the counting global
// operator new/delete by compiling CountingAllocator.cpp once (bench/<folder>/CountingAllocator.cpp
// includes it).
namespace engine::bench {

// Allocations made on the calling thread since it started. Per thread so that a benchmark's count
// is not disturbed by other threads.
uint64_t allocationCount();

// Counts the allocations made on this thread during its life.
class AllocationScope {
 public:
  AllocationScope() : start_(allocationCount()) {}
  uint64_t count() const { return allocationCount() - start_; }

 private:
  uint64_t start_;
};

}  // namespace engine::bench
