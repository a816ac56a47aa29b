#pragma once
// A picture the renderer can sample. The pixels stay on the CPU side as an Image; the GL device
// uploads them on first use and again whenever version() changes.
#include <cstdint>
#include <memory>

#include "engine/render/Image.h"

namespace engine {

enum class TextureFilter { linear, nearest };

class Texture {
 public:
  explicit Texture(Image image, TextureFilter filter = TextureFilter::linear);

  static std::shared_ptr<Texture> create(Image image, TextureFilter filter = TextureFilter::linear) {
    return std::make_shared<Texture>(std::move(image), filter);
  }

  const Image& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  TextureFilter filter() const { return filter_; }
  // Sampled past its edges it repeats (tiles on a large surface) instead of holding the edge.
  bool repeats = false;
  // Replaces the pixels; the next draw uploads them again.
  void setImage(Image image);

  std::uint64_t id() const { return id_; }          // unique per texture, never reused
  std::uint64_t version() const { return version_; }  // grows with every setImage

 private:
  Image image_;
  TextureFilter filter_;
  std::uint64_t id_;
  std::uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
