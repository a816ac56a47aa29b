#pragma once
// The physics library's own heap use (its shapes, pairs, manifold pools and arrays) goes through
// the global operator new and delete, like everything else in the program: one allocator serves
// the whole process and the benchmarks' allocation counters see the library's allocations too.
namespace engine::physics {

// Takes effect once, before the library allocates anything (it also runs at start-up).
void routeLibraryAllocations();

}  // namespace engine::physics
