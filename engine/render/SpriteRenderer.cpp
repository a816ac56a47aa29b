/*
 * Submits the sprite with its world matrix and tinted colour, or nothing while sprite or texture
 * is missing.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

void SpriteRenderer::collect(DrawList& list, const RenderContext& context) {
  if (!sprite || !sprite->texture) return;
  list.sprites.push_back({sprite, transform().worldMatrix(), color * materialColor(),
                          flipX, flipY, context.sort});
}

}  // namespace engine
