/*
 * Holds what every device shares: saving a picture through readPixels(), a text size estimate that
 * needs no font, and the two factories that hide the concrete device types.
 */
#include "engine/render/RenderDevice.h"

#include <algorithm>

#include "engine/render/GlRenderDevice.h"
#include "engine/render/NullRenderDevice.h"

namespace engine {

Result<void> RenderDevice::screenshot(const std::string& path) {
  auto image = readPixels();
  if (!image) return fail("no picture to save: the renderer is headless");
  return writePng(*image, path);
}

glm::vec2 RenderDevice::measureText(const std::string& text, float fontSize, bool bold) {
  // The UI font's average glyph is about 0.55 of its size wide (0.6 bold); lines 1.2 apart.
  std::size_t lines = 1, column = 0, widest = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      column = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      // UTF-8 continuation bytes (10xxxxxx) add no column, so an accented letter stored in two
      // bytes counts once.
      widest = std::max(widest, ++column);
    }
  }
  // Example: "ab\nabcd" at size 20, not bold, gives 4 * 20 * 0.55 = 44 wide and 2 * 20 * 1.2 = 48
  // high. An empty text is still one line high.
  return {static_cast<float>(widest) * fontSize * (bold ? 0.6f : 0.55f),
          static_cast<float>(lines) * fontSize * 1.2f};
}

Result<std::unique_ptr<RenderDevice>> openWindowDevice(const WindowSettings& settings) {
  Result<std::unique_ptr<Window>> window = Window::open(settings);
  if (!window) return fail(window.error());
  // The window is moved into the device here, so it must not be used afterwards.
  Result<std::unique_ptr<GlRenderDevice>> device = GlRenderDevice::create(std::move(window).value());
  if (!device) return fail(device.error());
  return std::unique_ptr<RenderDevice>(std::move(device).value());
}

std::unique_ptr<RenderDevice> headlessDevice(const WindowSettings& settings) {
  return std::make_unique<NullRenderDevice>(glm::ivec2(settings.width, settings.height));
}

}  // namespace engine
