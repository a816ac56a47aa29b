// The counting global allocator for engine_bench.
#include "bench/common/CountingAllocator.cpp"
