/*
 * Wraps zlib's one-shot calls so that whole byte strings go in and come out, with the raw size
 * kept by the caller.
 */
#include "engine/util/Compress.h"

#include <zlib.h>

namespace engine {

std::string compressBytes(std::string_view bytes) {
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                uLong(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    // Empty means failure: even empty input compresses to a few bytes.
    return {};
  }
  out.resize(size);
  return out;
}

Result<std::string> decompressBytes(std::string_view compressed, size_t rawSize) {
  std::string out(rawSize, '\0');
  // Goes in as the capacity and comes back as the bytes written, so a stream shorter than rawSize
  // is caught by the comparison below.
  uLongf size = uLongf(rawSize);
  // A buffer of one spare byte would make a longer stream fail with Z_BUF_ERROR, as it should.
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                 uLong(compressed.size())) != Z_OK ||
      size != rawSize) {
    return fail("not a whole compressed stream of " + std::to_string(rawSize) + " bytes");
  }
  return out;
}

uint32_t crc32Of(std::string_view bytes) {
  return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

}  // namespace engine
