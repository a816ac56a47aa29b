/*
 * Checks for the font files, then turns strings into cached white textures and measures them. Both
 * texture() and measure() get their font through font(), which opens one handle per size and
 * weight and keeps it until the destructor. A hit in texture() stamps the entry with the current
 * frame number. A miss renders, converts and copies the pixels before storing them. endFrame()
 * advances that number and drops entries whose stamp has grown too old, so without it nothing is
 * evicted.
 */
#include "engine/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace engine {

Result<std::unique_ptr<TextRasterizer>> TextRasterizer::open() {
  if (!std::filesystem::exists(regularFontPath) || !std::filesystem::exists(boldFontPath)) {
    return fail(std::string("font not found: ") + regularFontPath);
  }
  // Started last, once the files are known to exist, so a failed open leaves no start for TTF_Quit
  // to balance.
  if (TTF_Init() != 0) return fail(std::string("cannot start the font library: ") + TTF_GetError());
  return std::unique_ptr<TextRasterizer>(new TextRasterizer());
}

TextRasterizer::~TextRasterizer() {
  cache_.clear();
  // Fonts must be closed while the library is still running, hence before TTF_Quit.
  for (auto& [key, f] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(f));
  // TTF_Init and TTF_Quit are counted, so several rasterisers may live side by side.
  TTF_Quit();
}

void* TextRasterizer::font(int pixelSize, bool bold) {
  const auto key = std::make_tuple(bold, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(bold ? boldFontPath : regularFontPath, pixelSize);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // A failed open is stored as null too, so later requests for this size and weight return null
  // without trying the file again.
  fonts_[key] = f;
  return f;
}

TexturePtr TextRasterizer::texture(const std::string& text, int pixelSize, bool bold,
                                   int wrapPixels, int align) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  // Negative widths become 0 before the key is built. They share the unwrapped entry, and the cast
  // to Uint32 below cannot turn them into a huge width.
  wrapPixels = std::max(wrapPixels, 0);
  const auto key = std::make_tuple(text, pixelSize, bold, wrapPixels, align);
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  auto* f = static_cast<TTF_Font*>(font(pixelSize, bold));
  if (!f) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  // The alignment is state on the font handle, which texts of every alignment share, so it is set
  // before each rendering.
  TTF_SetFontWrappedAlign(f, align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                             : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_LEFT);
  // Wrapped rendering with width 0 breaks lines only at '\n'.
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapPixels));
  if (!surface) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(surface);
  if (!rgba) return nullptr;
  Image image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Rows are copied one at a time because the surface's pitch may be larger than width * 4, while
  // the image is packed tightly.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(image.pixel(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  auto tex = Texture::create(std::move(image));
  cache_[key] = {tex, frame_};
  ++rasterized_;
  return tex;
}

glm::ivec2 TextRasterizer::measure(const std::string& text, int pixelSize, bool bold) {
  if (text.empty() || pixelSize <= 0) return {0, 0};
  auto* f = static_cast<TTF_Font*>(font(pixelSize, bold));
  if (!f) return {0, 0};
  glm::ivec2 size(0, 0);
  int lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a further '\n', find returns npos and min turns it into the text's length. For "a\n"
    // the passes see "a" and then an empty line, so two lines are counted.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(f, line.c_str(), &w, &h);
    size.x = std::max(size.x, w);
    ++lines;
    start = end + 1;
  }
  size.y = lines * TTF_FontLineSkip(f);
  return size;
}

void TextRasterizer::endFrame() {
  ++frame_;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // With maxIdleFrames at 300, an entry last used in frame 10 survives until frame_ reaches 311.
    if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(maxIdleFrames)) {
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
