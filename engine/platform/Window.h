#pragma once
// The desktop window with its OpenGL 3.3 core context. Opening fails cleanly (with a reason)
// where there is no display, so callers can fall back to headless.
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/util/Result.h"

namespace engine {

struct WindowSettings {
  std::string title = "Kestrune";
  int width = 1280;   // screen pixels
  int height = 720;   // screen pixels
  bool resizable = true;
  bool vsync = false;  // the frame limiter paces frames; vsync only adds latency under Xvfb
  bool hidden = false;
  int multisamples = 4;  // antialiasing samples per pixel; 0 turns it off
  // A software rasteriser pays for every sample on the CPU (about half again the frame time at
  // 1280 x 720), so it gets no antialiasing unless this is set.
  bool multisampleInSoftware = false;
};

// The window size to open with: the wanted one, made smaller (keeping its shape) where it does not
// fit the desktop's usable area, so that no part of the game lies off screen. An unknown area
// (zero) keeps the wanted size.
glm::ivec2 fitWindowSize(glm::ivec2 wanted, glm::ivec2 usable);

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Fails when no window can be made (no display, no GL 3.3).
  static Result<std::unique_ptr<Window>> open(const WindowSettings& settings);

  glm::ivec2 size() const;          // screen pixels
  glm::ivec2 drawableSize() const;  // framebuffer pixels (differs on high-density screens)
  void setSize(int width, int height);
  // Fills the screen it is on (at the desktop's resolution) or goes back to its window size.
  void setFullscreen(bool fullscreen);
  bool fullscreen() const;
  void setVsync(bool vsync);
  void setTitle(const std::string& title);
  void swapBuffers();
  // Text of the GL renderer in use, e.g. the software rasteriser's name under Xvfb.
  std::string rendererName() const;
  // Whether the GL renderer runs on the CPU.
  bool softwareRenderer() const;

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
