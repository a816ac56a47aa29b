// The counting global allocator for content_bench.
#include "bench/common/CountingAllocator.cpp"
