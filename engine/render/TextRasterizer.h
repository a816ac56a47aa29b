#pragma once
// Turns strings into textures with the DejaVu fonts. Glyphs are rendered in white with coverage
// in alpha and tinted by the vertex colour when drawn, so one cached texture serves every colour
// of the same text and size: a fading label costs no new rasterisation. Entries that go unused
// for a while are dropped, so a ticking timer does not grow the cache without bound.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <glm/vec2.hpp>

#include "engine/render/Texture.h"
#include "engine/util/Result.h"

namespace engine {

class TextRasterizer {
 public:
  static constexpr const char* regularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Fails when the font library cannot start or the font files are missing.
  static Result<std::unique_ptr<TextRasterizer>> open();
  ~TextRasterizer();
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  // White text on transparent, pixelSize in pixels (font height). Lines break at '\n' and, when
  // wrapPixels > 0, where they would grow wider than that; lines are aligned within the block
  // by align (0 left, 1 centre, 2 right). Null for empty text.
  TexturePtr texture(const std::string& text, int pixelSize, bool bold, int wrapPixels = 0,
                     int align = 0);
  // Size in pixels the text would take.
  glm::ivec2 measure(const std::string& text, int pixelSize, bool bold);

  // Call once per frame; drops textures not used for maxIdleFrames frames.
  void endFrame();
  std::size_t cachedCount() const { return cache_.size(); }
  std::uint64_t rasterizedCount() const { return rasterized_; }  // cache misses so far
  int maxIdleFrames = 300;

 private:
  struct Entry {
    TexturePtr texture;
    std::uint64_t lastUsed = 0;
  };
  TextRasterizer() = default;
  void* font(int pixelSize, bool bold);  // TTF_Font*

  std::map<std::tuple<bool, int>, void*> fonts_;
  std::map<std::tuple<std::string, int, bool, int, int>, Entry> cache_;
  std::uint64_t frame_ = 0;
  std::uint64_t rasterized_ = 0;
};

}  // namespace engine
