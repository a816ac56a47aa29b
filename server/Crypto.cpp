/*
 * Wraps the kernel's random source and OpenSSL's digest functions, and converts bytes to and from
 * hex. Random draws report failure as nullopt, which randomBetween passes on from randomBytes.
 * Digests come back as raw bytes; toHex gives the lowercase text that fromHex accepts.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>

namespace kestrune::server {

std::optional<Bytes> randomBytes(std::size_t count) {
  Bytes out(count);
  std::size_t filled = 0;
  while (filled < count) {
    // getrandom may deliver fewer bytes than asked for, so each round continues after those
    // already filled; a call interrupted by a signal is repeated.
    ssize_t got = getrandom(out.data() + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  return out;
}

std::optional<std::uint32_t> randomBetween(std::uint32_t low, std::uint32_t high) {
  // Both ends are included and low must not exceed high. Widening first lets the full 32-bit range
  // give a span of 2^32 instead of wrapping to 0.
  const std::uint64_t span = static_cast<std::uint64_t>(high) - low + 1;
  // Rejection sampling: drop the top values that would make the modulo uneven.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  // Fewer than half of all values can be rejected, so 64 misses in a row are practically
  // impossible.
  for (int attempt = 0; attempt < 64; ++attempt) {
    auto bytes = randomBytes(4);
    if (!bytes) return std::nullopt;
    std::uint64_t value = (std::uint64_t{(*bytes)[0]} << 24) | (std::uint64_t{(*bytes)[1]} << 16) |
                          (std::uint64_t{(*bytes)[2]} << 8) | std::uint64_t{(*bytes)[3]};
    // For 0 to 9 the limit is 4294967290: the top six values are redrawn, and each digit stays
    // equally likely.
    if (value < limit) return static_cast<std::uint32_t>(low + value % span);
  }
  return std::nullopt;
}

Bytes sha256(std::string_view data) {
  Bytes out(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data());
  return out;
}

Bytes hmacSha256(const Bytes& key, std::string_view data) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(), &length);
  // The buffer has room for the largest digest; HMAC reports the real length, 32 bytes for
  // SHA-256.
  out.resize(length);
  return out;
}

bool constantTimeEqual(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return false;
  // CRYPTO_memcmp takes one length for both buffers, hence the size check first; its time does not
  // depend on where the bytes differ.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string toHex(const Bytes& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Odd lengths and characters outside 0-9 and a-f, uppercase included, give nullopt; empty text
// gives empty bytes.
std::optional<Bytes> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  Bytes out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = nibble(hex[i]);
    int low = nibble(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return out;
}

}  // namespace kestrune::server
