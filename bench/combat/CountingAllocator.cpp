// The counting global allocator for combat_bench.
#include "bench/common/CountingAllocator.cpp"
