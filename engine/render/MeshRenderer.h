#pragma once
// Draws a mesh with the entity's world transform and the renderer's material.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr mesh, MaterialPtr material) : mesh(std::move(mesh)) {
    sharedMaterial = std::move(material);
  }
  MeshRenderer(PrimitiveMesh primitive, MaterialPtr material)
      : MeshRenderer(Mesh::primitive(primitive), std::move(material)) {}

  MeshPtr mesh;

  void collect(DrawList& list, const RenderContext& context) override;
};

}  // namespace engine
