#pragma once
// An RGBA8 pixel buffer in memory, row 0 at the top. Textures, text and screenshots all pass
// through this type, so only Image.cpp knows about the PNG codec.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/util/Result.h"

namespace engine {

struct Image {
  int width = 0;                  // pixels
  int height = 0;                 // pixels
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom

  Image() = default;
  Image(int w, int h, Color fill = Color::clear());

  bool empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const std::uint8_t* pixel(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
  }
  void setPixel(int x, int y, Color c);
  Color pixelColor(int x, int y) const;
  // Fills the rectangle [x, x+w) x [y, y+h), clipped to the image.
  void fillRect(int x, int y, int w, int h, Color c);
  // Fills a disc, with a one-pixel soft edge so small circles read as round.
  void fillCircle(float cx, float cy, float radius, Color c);
};

// Reads a PNG (any channel count, converted to RGBA).
Result<Image> loadPng(const std::string& path);
// Writes a PNG; fails on an empty image or a file that cannot be written.
Result<void> writePng(const Image& image, const std::string& path);

}  // namespace engine
