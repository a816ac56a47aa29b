#pragma once
// The OpenGL 3.3 core device. Shaders stay within what GLSL ES 3.00 also offers, so the same
// sources serve a GLES 3.0 context. Meshes and textures are uploaded on first use and dropped
// once the engine object they came from is gone.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "engine/platform/Window.h"
#include "engine/render/BatchGeometry.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TextRasterizer.h"

namespace engine {

class GlRenderDevice final : public RenderDevice {
 public:
  // Fails when the driver rejects the shaders.
  static Result<std::unique_ptr<GlRenderDevice>> create(std::unique_ptr<Window> window);
  ~GlRenderDevice() override;

  bool headless() const override { return false; }
  glm::ivec2 drawableSize() const override;
  void render(const DrawList& list) override;
  void present() override;
  std::optional<Image> readPixels() override;
  void resize(int width, int height) override;
  glm::ivec2 windowSize() const override { return window_->size(); }
  void setFullscreen(bool fullscreen) override { window_->setFullscreen(fullscreen); }
  bool fullscreen() const override { return window_->fullscreen(); }
  void setVsync(bool vsync) override { window_->setVsync(vsync); }
  std::string rendererName() const override;
  glm::vec2 measureText(const std::string& text, float fontSize, bool bold) override;

  Window& window() { return *window_; }
  // Frames between sweeps that release GPU copies of meshes and textures nobody holds any more;
  // a dead mesh only costs GPU memory meanwhile.
  int sweepInterval = 240;
  // GPU copies currently held (tests check that dead meshes and textures are released).
  std::size_t gpuMeshCount() const { return meshes_.size(); }
  std::size_t gpuTextureCount() const { return textures_.size(); }
  TextRasterizer* text() { return text_.get(); }  // null when the fonts could not be loaded

 private:
  GlRenderDevice(std::unique_ptr<Window> window, unsigned meshProgram, unsigned batchProgram);

  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    std::weak_ptr<const Mesh> source;
  };
  struct GpuTexture {
    unsigned id = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Texture> source;
  };

  const GpuMesh& upload(const MeshPtr& mesh);
  unsigned bind(const TexturePtr& texture);  // binds to unit 0; white when null
  // What one copy of a mesh needs in an instanced draw (the layout of the instance buffer).
  struct MeshInstance {
    glm::mat4 model;
    glm::mat3 normalMatrix;
    glm::vec4 color;
    float lit;
  };
  static MeshInstance instanceOf(const MeshDraw& draw);
  // Frame-wide uniforms are set by render().
  void drawInstances(const MeshPtr& mesh, const TexturePtr& texture, const MeshInstance* instances,
                     std::size_t count);
  void drawOpaque(const DrawList& list, const std::vector<DrawRef>& order, std::size_t count);
  // Draws the batch so far with one texture and empties it.
  void flushBatch(const glm::mat4& matrix, const TexturePtr& texture);
  void drawUi(const DrawList& list);
  // Texture and canvas rectangle of a text rasterised at pixelsPerUnit pixels per canvas unit;
  // false when there is nothing to draw.
  bool layoutText(const UiText& text, float pixelsPerUnit, TexturePtr& texture, Rect& rect);
  // A world-space UI item as triangles in world units.
  void appendWorldUi(const WorldUiDraw& draw, const CameraView& camera, TexturePtr& texture);
  void collectGarbage();

  std::unique_ptr<Window> window_;
  std::unique_ptr<TextRasterizer> text_;
  unsigned meshProgram_ = 0, batchProgram_ = 0;
  // Uniform locations, looked up once.
  struct {
    int viewProj, lightDirection, lightColor, ambient, cameraPosition;
  } meshUniforms_{};
  unsigned instanceVbo_ = 0;
  std::size_t instanceCapacity_ = 0;  // instances the buffer holds
  std::vector<MeshInstance> instances_;
  int batchMatrix_ = -1;
  unsigned batchVao_ = 0, batchVbo_ = 0;
  std::size_t batchCapacity_ = 0;  // vertices the VBO holds
  TexturePtr whiteTexture_, dotTexture_, shapeTexture_;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  std::vector<BatchVertex> batch_;
  std::vector<BatchVertex> scratch_;
  std::uint64_t frames_ = 0;
};

}  // namespace engine
