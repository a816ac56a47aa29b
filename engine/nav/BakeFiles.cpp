/*
 * Keeps baked navigation tiles on disk and reads them back only for the input they were baked
 * from. Both directions go through writeHeader: the writer puts its bytes at the front of the
 * file, and the reader builds the same bytes from the caller's input and compares them whole.
 * After the header come the polygon count, the tile size, the tile bytes and last a checksum over
 * what precedes it. Values are stored as raw memory, so a file fits only builds with the same byte
 * order and struct layout.
 */
#include "engine/nav/BakeFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

#include <DetourNavMesh.h>

#include "engine/util/Fnv.h"

namespace engine::nav {
namespace {

constexpr char kMagic[8] = {'K', 'N', 'A', 'V', 'B', 'A', 'K', 'E'};
constexpr uint32_t kFormat = 1;
constexpr uint64_t kMaxFileBytes = uint64_t(256) << 20;  // far above any arena's few hundred kilobytes

// Catches accidental damage such as a truncated write. The reader must hash exactly the range the
// writer did, which is the file without its last 8 bytes.
uint64_t checksum(const unsigned char* bytes, size_t size) {
  Fnv1a hash;
  hash.bytes(bytes, size);
  return hash.value();
}

struct Writer {
  std::vector<unsigned char> bytes;
  void put(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  template <class T>
  void value(const T& v) {
    put(&v, sizeof v);
  }
};

struct Reader {
  const std::vector<unsigned char>& bytes;
  size_t at = 0;
  bool take(void* out, size_t size) {
    // Subtracting keeps a huge size from wrapping around, as at + size could. The difference
    // itself can't go below zero, because at moves forward only after this check passes.
    if (size > bytes.size() - at) return false;
    std::memcpy(out, bytes.data() + at, size);
    at += size;
    return true;
  }
  template <class T>
  bool value(T& v) {
    return take(&v, sizeof v);
  }
  // The next `size` bytes equal `expected`.
  bool same(const void* expected, size_t size) {
    if (size > bytes.size() - at || (size > 0 && std::memcmp(bytes.data() + at, expected, size) != 0)) return false;
    at += size;
    return true;
  }
};

// Everything the bake depends on: the format, the library's tile version and the whole input.
void writeHeader(Writer& w, uint64_t hash, const NavGeometry& geometry, const NavBakeSettings& settings) {
  // The order and widths here are the file layout, so a change to them should come with a new
  // kFormat. The six fields up to the index count take 40 bytes; with 48 bytes of settings, 4
  // vertices and 6 indices the header is 40 + 48 + 48 + 24 = 160 bytes.
  w.put(kMagic, sizeof kMagic);
  w.value(kFormat);
  w.value(uint32_t(DT_NAVMESH_VERSION));
  w.value(hash);
  w.value(uint64_t(geometry.vertices.size()));
  w.value(uint64_t(geometry.indices.size()));
  w.put(&settings, sizeof settings);
  w.put(geometry.vertices.data(), geometry.vertices.size() * sizeof(glm::vec3));
  w.put(geometry.indices.data(), geometry.indices.size() * sizeof(uint32_t));
}

}  // namespace

std::filesystem::path bakeFilePath(const std::filesystem::path& directory, uint64_t hash) {
  char name[32];
  // Padded to 16 hex digits, so hash 0x1f gives 000000000000001f.navbake. That is 24 characters
  // and the terminator, within the 32 bytes.
  std::snprintf(name, sizeof name, "%016llx.navbake", static_cast<unsigned long long>(hash));
  return directory / name;
}

Result<BakedTile> readBakeFile(const std::filesystem::path& directory, uint64_t hash,
                               const NavGeometry& geometry, const NavBakeSettings& settings) {
  const std::filesystem::path file = bakeFilePath(directory, hash);
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("no bake file " + file.string());
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1 and ends here too, before the size is used for an allocation.
  if (size <= 0 || uint64_t(size) > kMaxFileBytes) return fail("bake file of a wrong size: " + file.string());
  in.seekg(0);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return fail("cannot read bake file " + file.string());
  if (bytes.size() < sizeof(uint64_t)) return fail("bake file cut short: " + file.string());
  uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
  if (checksum(bytes.data(), bytes.size() - sizeof stored) != stored) return fail("bake file damaged: " + file.string());
  // With the checksum cut off, what is left after the header and the two counts must be the tile
  // alone.
  bytes.resize(bytes.size() - sizeof stored);

  Writer expected;
  writeHeader(expected, hash, geometry, settings);
  Reader r{bytes};
  if (!r.same(expected.bytes.data(), expected.bytes.size())) {
    return fail("bake file of another input, format or library version: " + file.string());
  }
  BakedTile tile;
  int32_t polygons = 0;
  uint64_t tileSize = 0;
  // The two reads run first, left to right, so r.at already stands at the first tile byte when the
  // stored size is compared with what remains.
  if (!r.value(polygons) || !r.value(tileSize) || polygons <= 0 || tileSize != bytes.size() - r.at) {
    return fail("bake file damaged: " + file.string());
  }
  tile.polygons = polygons;
  tile.data.assign(bytes.begin() + std::ptrdiff_t(r.at), bytes.end());
  return tile;
}

Result<void> writeBakeFile(const std::filesystem::path& directory, uint64_t hash, const NavGeometry& geometry,
                           const NavBakeSettings& settings, const BakedTile& tile) {
  Writer w;
  writeHeader(w, hash, geometry, settings);
  w.value(int32_t(tile.polygons));
  w.value(uint64_t(tile.data.size()));
  w.put(tile.data.data(), tile.data.size());
  // The argument is computed before value appends it, so the checksum does not cover itself.
  w.value(checksum(w.bytes.data(), w.bytes.size()));

  std::error_code ec;
  // An error here is not looked at: if the directory is really unusable, opening the temporary
  // file fails and reports it.
  std::filesystem::create_directories(directory, ec);
  const std::filesystem::path target = bakeFilePath(directory, hash);
  std::filesystem::path temporary = target;
  temporary += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot create " + temporary.string());
    out.write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
    out.close();
    // Buffered bytes may reach the disk only on close, so a full disk can show up as late as this.
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return fail("cannot write " + temporary.string());
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    // The text is taken first because remove overwrites ec.
    const std::string why = ec.message();
    std::filesystem::remove(temporary, ec);
    return fail("cannot rename " + temporary.string() + " to " + target.string() + ": " + why);
  }
  return {};
}

}  // namespace engine::nav
