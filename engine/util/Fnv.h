#pragma once
// 64-bit FNV-1a over bytes: small, and the same value on every platform, for cache keys and for
// the digests that seeded runs compare.
#include <cstddef>
#include <cstdint>

namespace engine {

class Fnv1a {
 public:
  static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
  static constexpr uint64_t kPrime = 0x100000001b3ull;

  void byte(uint8_t b) { value_ = (value_ ^ b) * kPrime; }
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) byte(p[i]);
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = kOffsetBasis;
};

}  // namespace engine
