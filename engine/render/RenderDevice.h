#pragma once
// What draws a DrawList: the OpenGL device with a window, or the null device for headless runs.
// The game talks only to this interface, so a headless run takes the same code path minus the
// pixels.
//
// A frame: render(list) draws into the back buffer; screenshot()/readPixels() may then read it
// back; present() shows it.
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/platform/Window.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/util/Result.h"

namespace engine {

struct FrameStats {
  int meshes = 0;     // mesh draws submitted
  int sprites = 0;
  int lines = 0;
  int particles = 0;  // individual particles
  int uiItems = 0;
  int worldUiItems = 0;
  int drawCalls = 0;  // GL draw calls issued (0 for the null device)
  long triangles = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  virtual bool headless() const = 0;
  // Framebuffer size in pixels.
  virtual glm::ivec2 drawableSize() const = 0;
  virtual void render(const DrawList& list) = 0;
  virtual void present() = 0;
  // The frame last rendered (rows top to bottom); nothing when headless.
  virtual std::optional<Image> readPixels() = 0;
  // Asks the window for a new size in screen pixels (tests use it to check resizing).
  virtual void resize(int width, int height) = 0;
  // The window's size in screen pixels, its full-screen mode and its vsync; headless, the
  // drawable size and nothing to switch.
  virtual glm::ivec2 windowSize() const { return drawableSize(); }
  virtual void setFullscreen(bool) {}
  virtual bool fullscreen() const { return false; }
  virtual void setVsync(bool) {}
  // Name of the GL renderer, "null" when headless.
  virtual std::string rendererName() const = 0;
  // Size a text takes, canvas units. Headless, an estimate from an average glyph width.
  virtual glm::vec2 measureText(const std::string& text, float fontSize, bool bold);

  // Reads back the last rendered frame and writes it as PNG. Fails when headless or when the
  // file cannot be written.
  Result<void> screenshot(const std::string& path);

  CanvasScaler canvasScaler;
  glm::vec2 canvasSize() const { return canvasScaler.canvasSize(glm::vec2(drawableSize())); }
  float canvasScale() const { return canvasScaler.scaleFactor(glm::vec2(drawableSize())); }
  // Screen pixels per world unit is not fixed; this is the aspect the camera is drawn with.
  float aspect() const {
    const glm::ivec2 s = drawableSize();
    return s.y > 0 ? static_cast<float>(s.x) / static_cast<float>(s.y) : 1.0f;
  }
  const FrameStats& lastFrameStats() const { return stats_; }

 protected:
  FrameStats stats_;
};

// Opens a window and its GL device; fails with one line saying why when no window can be opened
// (no display, no GL 3.3, shaders the driver rejects). Whoever asked decides whether a headless
// game is better than none and makes headlessDevice(settings) instead.
Result<std::unique_ptr<RenderDevice>> openWindowDevice(const WindowSettings& settings);
// The null device, of the size the window would have had.
std::unique_ptr<RenderDevice> headlessDevice(const WindowSettings& settings);

}  // namespace engine
