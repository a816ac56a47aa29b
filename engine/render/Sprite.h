#pragma once
// A picture cut from a texture. Sprites are drawn as quads in their entity's local x-y plane,
// facing -z, sized texture pixels / pixelsPerUnit world units.
#include <memory>

#include <glm/vec2.hpp>

#include "engine/render/Texture.h"

namespace engine {

struct Sprite {
  TexturePtr texture;
  glm::vec2 uvMin{0.0f, 0.0f};      // texture region, 0..1, v down from the top row
  glm::vec2 uvMax{1.0f, 1.0f};
  glm::vec2 pivot{0.5f, 0.5f};      // 0..1 within the region, (0, 0) bottom-left
  float pixelsPerUnit = 100.0f;     // texture pixels per world unit

  // Size in world units.
  glm::vec2 size() const {
    if (!texture) return {0.0f, 0.0f};
    return {texture->width() * (uvMax.x - uvMin.x) / pixelsPerUnit,
            texture->height() * (uvMax.y - uvMin.y) / pixelsPerUnit};
  }

  static std::shared_ptr<Sprite> create(TexturePtr texture, float pixelsPerUnit = 100.0f) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->pixelsPerUnit = pixelsPerUnit;
    return sprite;
  }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
