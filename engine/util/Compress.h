#pragma once
// Lossless compression of byte strings (zlib's deflate) and a CRC-32 for telling a damaged file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/util/Result.h"

namespace engine {

std::string compressBytes(std::string_view bytes);
// The original bytes; fails when the data is not a whole deflate stream of exactly rawSize bytes.
Result<std::string> decompressBytes(std::string_view compressed, size_t rawSize);
uint32_t crc32Of(std::string_view bytes);

}  // namespace engine
