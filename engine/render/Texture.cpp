/*
 * Numbers textures from one atomic counter starting at 1, so textures constructed on different
 * threads still get distinct ids.
 */
#include "engine/render/Texture.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> nextTextureId{1};
}

Texture::Texture(Image image, TextureFilter filter)
    : image_(std::move(image)), filter_(filter), id_(nextTextureId++) {}

void Texture::setImage(Image image) {
  image_ = std::move(image);
  ++version_;
}

}  // namespace engine
