/*
 * Opens an SDL window with an OpenGL context and wraps the calls made on it later. Window::open
 * works in a fixed order: display check, video start, GL attributes, hidden window, context,
 * version check, and then the choice between showing this window and reopening it without
 * multisampling. Each resource goes into Impl as soon as it exists, so an early return lets the
 * destructor release what was made so far.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/platform/SdlVideo.h"

namespace engine {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SdlVideo video;
};

// The context goes before its window, and both before the video subsystem, which Impl's SdlVideo
// member releases after this body has run.
Window::~Window() {
  if (!impl_) return;
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
}

// The smaller of the two ratios fits both sides: 1280 x 720 in a 640 x 480 area has ratios 0.5 and
// 0.67, giving 640 x 360. A window that already fits is never enlarged.
glm::ivec2 fitWindowSize(glm::ivec2 wanted, glm::ivec2 usable) {
  if (usable.x <= 0 || usable.y <= 0 || wanted.x <= 0 || wanted.y <= 0) return wanted;
  if (wanted.x <= usable.x && wanted.y <= usable.y) return wanted;
  const double scale = std::min(double(usable.x) / wanted.x, double(usable.y) / wanted.y);
  // Truncation could take a very thin shape to 0, hence the minimum of 1.
  return {std::max(1, int(wanted.x * scale)), std::max(1, int(wanted.y * scale))};
}

Result<std::unique_ptr<Window>> Window::open(const WindowSettings& settings) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset, and either display is enough.
  if ((!display || !*display) && (!wayland || !*wayland)) {
    return fail("no display (DISPLAY is not set)");
  }
  std::unique_ptr<Window> result(new Window());
  result->impl_ = std::make_unique<Impl>();
  if (Result<void> video = result->impl_->video.acquire(); !video) {
    return fail("cannot start video: " + video.error());
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // Opened hidden and shown once the renderer is known: a software renderer gets a window without
  // multisampling, and the player should not see a first window close and a second one open.
  flags |= SDL_WINDOW_HIDDEN;
  SDL_Rect usable{0, 0, 0, 0};
  // On failure the zero area makes fitWindowSize keep the wanted size.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
  const glm::ivec2 size = fitWindowSize({settings.width, settings.height}, {usable.w, usable.h});
  // Each call uses the GL attributes in force at that moment, so the retry below can change them
  // first.
  auto create = [&] {
    return SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                            flags);
  };
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, settings.multisamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(settings.multisamples, 0));
  SDL_Window* window = create();
  if (!window && settings.multisamples > 0) {
    // Some displays offer no multisampled visual; a plain one still works.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window = create();
  }
  if (!window) {
    return fail(std::string("cannot open a window: ") + SDL_GetError());
  }
  result->impl_->window = window;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    return fail(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
  }
  result->impl_->context = context;
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
  // Needs the context made current above; epoxy reports 3.3 as 33.
  if (epoxy_gl_version() < 33) {
    return fail("OpenGL 3.3 is not available");
  }
  // The renderer's name can be read only once a context exists, so the first window has to be made
  // to find out. The reset closes it before the second opens, and with multisamples at 0 the
  // nested call cannot come back here.
  if (settings.multisamples > 0 && !settings.multisampleInSoftware && result->softwareRenderer()) {
    WindowSettings plain = settings;
    plain.multisamples = 0;
    result.reset();
    return open(plain);
  }
  if (!settings.hidden) SDL_ShowWindow(window);
  return result;
}

// Looks for known name fragments, case-sensitively; an empty name counts as hardware.
bool Window::softwareRenderer() const {
  const std::string name = rendererName();
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return {w, h};
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return {w, h};
}

void Window::setSize(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }

void Window::setFullscreen(bool fullscreen) {
  SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::fullscreen() const {
  // The desktop flag has several bits and shares one with plain fullscreen, so the whole mask is
  // compared.
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::setVsync(bool vsync) { SDL_GL_SetSwapInterval(vsync ? 1 : 0); }

void Window::setTitle(const std::string& title) {
  SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Window::swapBuffers() { SDL_GL_SwapWindow(impl_->window); }

std::string Window::rendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString returns null on an error, from which a std::string must not be built.
  return name ? name : "";
}

}  // namespace engine
