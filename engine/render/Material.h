#pragma once
// Surface look of a mesh: colour, lit or unlit, optional texture. Materials are shared by pointer
// (a template's renderers all point at one); a renderer asks for its own instance with clone()
// before changing the colour, so a tint never leaks to the other copies.
#include <memory>
#include <string>

#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
 public:
  Material() = default;
  explicit Material(Color color, bool lit = true, TexturePtr texture = nullptr)
      : color(color), lit(lit), texture(std::move(texture)) {}

  static std::shared_ptr<Material> create(Color color, bool lit = true,
                                          TexturePtr texture = nullptr) {
    return std::make_shared<Material>(color, lit, std::move(texture));
  }
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

  // Drawn in the transparent pass (blended, sorted back to front) when alpha is below 1.
  bool transparent() const { return color.a < 1.0f; }

  std::string name;       // for logs only
  Color color;            // multiplies the texture
  bool lit = true;        // false: colour shown as is, no light
  TexturePtr texture;     // optional; sampled with the mesh's uv
  // Lit only: brightens the edges that turn away from the camera, so the shape stands out from
  // any ground behind it.
  bool rim = false;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
