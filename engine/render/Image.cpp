/*
 * Fills and blends RGBA8 pixels on the CPU and moves them to and from PNG files. Shapes are
 * clipped to the image before pixels are touched, and colours pass through setPixel, which clamps
 * and rounds them to bytes. The codec is compiled into this translation unit by the two
 * implementation macros, so no other unit may define them.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

namespace {
// Rounds rather than truncates, so 0.5 gives 128 and a byte read by pixelColor is written back
// unchanged.
std::uint8_t toByte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

// A negative size allocates nothing and leaves the image empty.
Image::Image(int w, int h, Color fill) : width(w), height(h) {
  rgba.resize(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0) * 4);
  fillRect(0, 0, w, h, fill);
}

void Image::setPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  auto* p = pixel(x, y);
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

// Has no bounds check, unlike setPixel, so the caller must stay inside the image.
Color Image::pixelColor(int x, int y) const {
  const auto* p = pixel(x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::fillRect(int x, int y, int w, int h, Color c) {
  // With x = -2 and w = 5 the columns drawn are 0 to 2; a negative width or height draws nothing.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) setPixel(px, py, c);
}

void Image::fillCircle(float cx, float cy, float radius, Color c) {
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - radius - 1)));
  const int x1 = std::min(width - 1, static_cast<int>(std::ceil(cx + radius + 1)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - radius - 1)));
  const int y1 = std::min(height - 1, static_cast<int>(std::ceil(cy + radius + 1)));
  for (int py = y0; py <= y1; ++py) {
    for (int px = x0; px <= x1; ++px) {
      const float d = std::hypot(px + 0.5f - cx, py + 0.5f - cy);
      // At radius 5, a pixel centre 4.5 away is fully covered, one 5 away half, and one 5.5 away
      // not at all.
      const float coverage = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      if (coverage <= 0.0f) continue;
      Color blended = c;
      blended.a *= coverage;
      // Keep the stronger of what is there and the new coverage, so overlapping discs stay solid.
      const Color old = pixelColor(px, py);
      if (old.a > blended.a) blended.a = old.a;
      setPixel(px, py, blended);
    }
  }
}

Result<Image> loadPng(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes the buffer w * h * 4 bytes whatever the file holds; it belongs to
  // the codec until freed below.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) return fail("cannot read image " + path + ": " + stbi_failure_reason());
  Image image;
  image.width = w;
  image.height = h;
  image.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return image;
}

Result<void> writePng(const Image& image, const std::string& path) {
  if (image.empty()) return fail("cannot write an empty image to " + path);
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    return fail("cannot write image " + path);
  }
  return {};
}

}  // namespace engine
