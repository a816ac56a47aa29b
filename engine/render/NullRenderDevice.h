#pragma once
// The renderer of headless runs: accepts every frame, counts what it was given, draws nothing.
#include "engine/render/RenderDevice.h"

namespace engine {

class NullRenderDevice final : public RenderDevice {
 public:
  explicit NullRenderDevice(glm::ivec2 size = {1280, 720}) : size_(size) {}

  bool headless() const override { return true; }
  glm::ivec2 drawableSize() const override { return size_; }
  void render(const DrawList& list) override;
  void present() override { ++presented_; }
  std::optional<Image> readPixels() override { return std::nullopt; }
  void resize(int width, int height) override { size_ = {width, height}; }
  std::string rendererName() const override { return "null"; }

  long framesPresented() const { return presented_; }

 private:
  glm::ivec2 size_;
  long presented_ = 0;
};

}  // namespace engine
