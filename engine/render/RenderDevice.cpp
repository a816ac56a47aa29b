#include "engine/render/RenderDevice.h"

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

std::unique_ptr<RenderDevice> createRenderDevice(const WindowSettings& settings, bool headless,
                                                 std::string* reason) {
  if (!headless) {
    std::string error;
    if (auto window = Window::open(settings, &error)) {
      return std::make_unique<GlRenderDevice>(std::move(window));
    }
    if (reason) *reason = "no window (" + error + "), running headless";
  }
  return std::make_unique<NullRenderDevice>(glm::ivec2(settings.width, settings.height));
}

}  // namespace engine
