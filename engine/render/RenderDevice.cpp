#include "engine/render/RenderDevice.h"

#include <algorithm>
#include <stdexcept>

#include "engine/render/GlRenderDevice.h"
#include "engine/render/NullRenderDevice.h"

namespace engine {

bool RenderDevice::screenshot(const std::string& path, std::string* error) {
  auto image = readPixels();
  if (!image) {
    if (error) *error = "no picture to save: the renderer is headless";
    return false;
  }
  return writePng(*image, path, error);
}

glm::vec2 RenderDevice::measureText(const std::string& text, float fontSize, bool bold) {
  // The UI font's average glyph is about 0.55 of its size wide (0.6 bold); lines 1.2 apart.
  std::size_t lines = 1, column = 0, widest = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      column = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      widest = std::max(widest, ++column);
    }
  }
  return {static_cast<float>(widest) * fontSize * (bold ? 0.6f : 0.55f),
          static_cast<float>(lines) * fontSize * 1.2f};
}

std::unique_ptr<RenderDevice> createRenderDevice(const WindowSettings& settings, bool headless,
                                                 std::string* reason) {
  if (!headless) {
    std::string error;
    if (auto window = Window::open(settings, &error)) {
      try {
        return std::make_unique<GlRenderDevice>(std::move(window));
      } catch (const std::runtime_error& failure) {
        // A driver that rejects our shaders: better a headless game than none.
        error = failure.what();
      }
    }
    if (reason) *reason = "no window (" + error + "), running headless";
  }
  return std::make_unique<NullRenderDevice>(glm::ivec2(settings.width, settings.height));
}

}  // namespace engine
