#pragma once
// Bakes kept on disk across processes, one file per input, named by the input's hash. A file
// holds the whole input it was baked from, so a file is used only for the very same input (a
// hash alone could collide), and a checksum, so a cut-short or damaged file is baked anew.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/util/Result.h"

namespace engine::nav {

struct BakedTile {
  std::vector<unsigned char> data;  // the packed tile, unlinked
  int polygons = 0;
};

// The file of this input in `directory`; fails when it is missing, damaged, of another format or
// library version, or of another input (the caller bakes anew in every case).
Result<BakedTile> readBakeFile(const std::filesystem::path& directory, uint64_t hash,
                               const NavGeometry& geometry, const NavBakeSettings& settings);

// Writes the file of this input (made whole under a temporary name, then renamed, so that a
// process reading at the same time sees the old file or the new one, never half of one). Fails
// when it could not be written; the bake itself is unaffected.
Result<void> writeBakeFile(const std::filesystem::path& directory, uint64_t hash, const NavGeometry& geometry,
                           const NavBakeSettings& settings, const BakedTile& tile);

std::filesystem::path bakeFilePath(const std::filesystem::path& directory, uint64_t hash);

}  // namespace engine::nav
