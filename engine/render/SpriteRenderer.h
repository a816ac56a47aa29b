#pragma once
// Draws a sprite in the entity's local x-y plane, facing -z. The colour multiplies the picture
// (and the material's colour when a material is set).
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(SpritePtr sprite) : sprite(std::move(sprite)) {}

  SpritePtr sprite;
  Color color;
  bool flipX = false;
  bool flipY = false;

  void collect(DrawList& list, const RenderContext& context) override;
};

}  // namespace engine
