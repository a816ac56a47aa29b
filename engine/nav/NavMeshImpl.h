#pragma once
// The library side of NavMesh, shared by the navigation sources only.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/NavMesh.h"

namespace engine::nav {

struct NavMesh::Impl {
  NavBakeSettings settings;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;  // every area, every flag
  int polygons = 0;

  Impl();
  ~Impl();
  void clear();
};

}  // namespace engine::nav
