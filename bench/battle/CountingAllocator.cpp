// The counting global allocator for battle_bench.
#include "bench/common/CountingAllocator.cpp"
