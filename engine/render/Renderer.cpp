/*
 * Makes a renderer's own material copy on demand and picks the colour to draw with.
 */
#include "engine/render/Renderer.h"

namespace engine {

MaterialPtr Renderer::material() {
  if (!sharedMaterial) return nullptr;
  // sharedMaterial is public and can be replaced without setMaterial(); comparing the source
  // catches that.
  if (!instance_ || instanceOf_ != sharedMaterial) {
    instance_ = sharedMaterial->clone();
    instanceOf_ = sharedMaterial;
  }
  return instance_;
}

void Renderer::setMaterial(MaterialPtr material) {
  sharedMaterial = std::move(material);
  instance_.reset();
  instanceOf_.reset();
}

Color Renderer::materialColor() const {
  if (instance_ && instanceOf_ == sharedMaterial) return instance_->color;
  return sharedMaterial ? sharedMaterial->color : Color::white();
}

}  // namespace engine
