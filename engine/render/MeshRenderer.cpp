/*
 * Queues the mesh with its material and world matrix, or nothing when mesh is null.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

void MeshRenderer::collect(DrawList& list, const RenderContext& context) {
  if (!mesh) return;
  list.meshes.push_back({mesh, materialInUse(), transform().worldMatrix(), context.sort});
}

}  // namespace engine
