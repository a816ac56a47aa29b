/*
 * Draws a DrawList through OpenGL with two programs: an instanced one for meshes and a plain
 * triangle batch for everything else. render sets the frame's state, draws the opaque meshes, then
 * walks the sorted transparent items, gathering vertices in batch_ until a texture change, a mesh
 * or the end forces flushBatch; drawUi then reuses that batch in canvas units. upload and bind
 * create GL objects on first use and cache them by id, and collectGarbage drops those whose source
 * has expired. A frame is render, then readPixels if wanted, then present.
 */
#include "engine/render/GlRenderDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/DrawOrder.h"
#include "engine/util/Log.h"

namespace engine {

namespace {

// Both programs: `#version 330 core` with explicit precision and attribute locations, nothing
// that GLSL ES 3.00 lacks (no geometry stages, no double types, no gl_FragColor).
const char* meshVertexSource = R"(#version 330 core
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance: many copies of one mesh go out in a single draw call.
layout(location = 3) in mat4 aModel;         // locations 3-6
layout(location = 7) in mat3 aNormalMatrix;  // locations 7-9
layout(location = 10) in vec4 aColor;
layout(location = 11) in float aLit;
uniform mat4 uViewProj;
uniform vec3 uCameraPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vLit;
out float vRim;
void main() {
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  vLit = aLit;
  vec4 world = aModel * vec4(aPosition, 1.0);
  // Rim light, per vertex (cheap for the software rasteriser): edges seen at a grazing angle
  // take on light.
  vRim = 0.0;
  if (aLit > 1.5) {
    float facing = clamp(dot(normalize(vNormal), normalize(uCameraPosition - world.xyz)), 0.0, 1.0);
    vRim = pow(1.0 - facing, 3.0) * 0.55;
  }
  gl_Position = uViewProj * world;
}
)";

const char* meshFragmentSource = R"(#version 330 core
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vLit;
in float vRim;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uAmbient;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 color = vColor * texture(uTexture, vUv);
  if (vLit > 0.5) {
    float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    color.rgb *= uAmbient + (1.0 - uAmbient) * diffuse * uLightColor;
    color.rgb = mix(color.rgb, vec3(1.0), vRim);
  }
  fragColor = color;
}
)";

// Positions arrive already in the space uMatrix starts from: world units with the view-projection,
// canvas units with the UI projection.
const char* batchVertexSource = R"(#version 330 core
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* batchFragmentSource = R"(#version 330 core
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

// On success the caller owns the shader and must delete it. On failure it is deleted here, after
// its log has been read, and the log is cut to fit the buffer.
Result<unsigned> compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    return fail(std::string("shader does not compile: ") + log);
  }
  return shader;
}

// Returns a program the caller owns; no failure path leaves a shader or program behind. The
// program is left in use.
Result<unsigned> link(const char* vertex, const char* fragment) {
  const Result<unsigned> vs = compile(GL_VERTEX_SHADER, vertex);
  if (!vs) return vs;
  const Result<unsigned> fs = compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) {
    glDeleteShader(*vs);
    return fs;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, *vs);
  glAttachShader(program, *fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it together with the program.
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    return fail(std::string("shader program does not link: ") + log);
  }
  // glUniform1i acts on the program in use, hence the order. Unit 0 is the one bind makes active,
  // so the sampler never needs setting again.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  return program;
}

// GL takes offsets into the bound buffer in the guise of pointers.
const void* bufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

// A float attribute of `size` components read from the bound buffer, `stride` bytes per record;
// with divisor 1 it advances once per instance instead of once per vertex.
void floatAttribute(GLuint location, GLint size, GLsizei stride, std::size_t offset, GLuint divisor = 0) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, bufferOffset(offset));
  // Zero is GL's default divisor, so per-vertex attributes leave it alone.
  if (divisor != 0) glVertexAttribDivisor(location, divisor);
}

// GL gives -1 for a name that is not an active uniform, and setting location -1 is silently
// ignored.
GLint uniform(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// White everywhere, with alpha falling from the centre to 0 at a radius of 16 pixels along a
// smoothstep curve. Halfway out d is 0.5, so a is 0.5 and the alpha is 0.25 * 2 = 0.5; the corners
// lie beyond the radius and clamp to 0.
Image softDot() {
  Image image(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const float d = std::hypot(x + 0.5f - 16.0f, y + 0.5f - 16.0f) / 16.0f;
      const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      image.setPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
    }
  }
  return image;
}

}  // namespace

// Needs the window's GL context to be current, since it compiles shaders straight away. The window
// is handed on only once both programs link; on failure it is destroyed along with the parameter.
Result<std::unique_ptr<GlRenderDevice>> GlRenderDevice::create(std::unique_ptr<Window> window) {
  const Result<unsigned> meshProgram = link(meshVertexSource, meshFragmentSource);
  if (!meshProgram) return fail(meshProgram.error());
  const Result<unsigned> batchProgram = link(batchVertexSource, batchFragmentSource);
  if (!batchProgram) {
    glDeleteProgram(*meshProgram);
    return fail(batchProgram.error());
  }
  return std::unique_ptr<GlRenderDevice>(new GlRenderDevice(std::move(window), *meshProgram, *batchProgram));
}

GlRenderDevice::GlRenderDevice(std::unique_ptr<Window> window, unsigned meshProgram, unsigned batchProgram)
    : window_(std::move(window)), meshProgram_(meshProgram), batchProgram_(batchProgram) {
  meshUniforms_ = {uniform(meshProgram_, "uViewProj"), uniform(meshProgram_, "uLightDirection"),
                   uniform(meshProgram_, "uLightColor"), uniform(meshProgram_, "uAmbient"),
                   uniform(meshProgram_, "uCameraPosition")};
  // Created before any mesh is uploaded, because upload records this buffer in each mesh's vertex
  // array.
  glGenBuffers(1, &instanceVbo_);
  batchMatrix_ = uniform(batchProgram_, "uMatrix");
  glGenVertexArrays(1, &batchVao_);
  glGenBuffers(1, &batchVbo_);
  // The vertex array remembers the attribute layout and the buffer bound while it is set, so
  // flushBatch need not describe the vertices again.
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
  floatAttribute(0, 3, stride, offsetof(BatchVertex, position));
  floatAttribute(1, 2, stride, offsetof(BatchVertex, uv));
  floatAttribute(2, 4, stride, offsetof(BatchVertex, color));
  glBindVertexArray(0);
  // Stands in for a missing texture: sampling it multiplies the colour by 1.
  whiteTexture_ = Texture::create(Image(1, 1, Color::white()), TextureFilter::nearest);
  dotTexture_ = Texture::create(softDot());
  shapeTexture_ = Texture::create(roundShapes(64));
  // Without the fonts the game is still playable: text is simply not drawn.
  Result<std::unique_ptr<TextRasterizer>> text = TextRasterizer::open();
  if (text) {
    text_ = std::move(text).value();
  } else {
    log::warn("text will not be drawn: " + text.error());
  }
}

// The body runs before the members are destroyed, so window_ still exists while the GL objects are
// deleted.
GlRenderDevice::~GlRenderDevice() {
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteVertexArrays(1, &batchVao_);
  glDeleteBuffers(1, &batchVbo_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteProgram(meshProgram_);
  glDeleteProgram(batchProgram_);
}

glm::ivec2 GlRenderDevice::drawableSize() const { return window_->drawableSize(); }

std::string GlRenderDevice::rendererName() const { return window_->rendererName(); }

// Measures at the same rounded pixel size that layoutText uses for the UI, then converts back to
// canvas units. At scale 1.5 a font size of 24 is measured at 36 pixels, and a width of 90 pixels
// comes back as 60. Without a rasterizer the size is zero.
glm::vec2 GlRenderDevice::measureText(const std::string& text, float fontSize, bool bold) {
  const float scale = canvasScale();
  const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  if (!text_) return {0.0f, 0.0f};
  return glm::vec2(text_->measure(text, pixelSize, bold)) / scale;
}

void GlRenderDevice::resize(int width, int height) { window_->setSize(width, height); }

// Returns the GL copy of a mesh, made on first use. The cache is keyed by id alone, so vertices
// changed under the same id after the first draw are not sent again.
const GlRenderDevice::GpuMesh& GlRenderDevice::upload(const MeshPtr& mesh) {
  auto it = meshes_.find(mesh->id());
  if (it != meshes_.end()) return it->second;
  GpuMesh gpu;
  gpu.source = mesh;
  gpu.indexCount = static_cast<int>(mesh->indices().size());
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ibo);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(MeshVertex)),
               mesh->vertices().data(), GL_STATIC_DRAW);
  // The index buffer binding belongs to the vertex array, so it has to be made while that array is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
               mesh->indices().data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  floatAttribute(0, 3, stride, offsetof(MeshVertex, position));
  floatAttribute(1, 3, stride, offsetof(MeshVertex, normal));
  floatAttribute(2, 2, stride, offsetof(MeshVertex, uv));
  // Per-instance attributes come from the shared instance buffer, one record per copy.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const auto istride = static_cast<GLsizei>(sizeof(MeshInstance));
  auto instanced = [&](GLuint location, GLint size, std::size_t offset) {
    floatAttribute(location, size, istride, offset, 1);
  };
  // A matrix attribute takes one location per column. Column 1 of the model goes to location 4 and
  // starts 16 bytes, one vec4, into the matrix.
  for (GLuint c = 0; c < 4; ++c)
    instanced(3 + c, 4, offsetof(MeshInstance, model) + c * sizeof(glm::vec4));
  // The columns here are packed vec3s, so each starts 12 bytes after the one before.
  for (GLuint c = 0; c < 3; ++c)
    instanced(7 + c, 3, offsetof(MeshInstance, normalMatrix) + c * sizeof(glm::vec3));
  instanced(10, 4, offsetof(MeshInstance, color));
  instanced(11, 1, offsetof(MeshInstance, lit));
  glBindVertexArray(0);
  return meshes_[mesh->id()] = gpu;
}

// Binds the texture to unit 0, creating it on first use and sending its pixels whenever the cached
// version differs from the texture's own. A null request binds the white texture.
unsigned GlRenderDevice::bind(const TexturePtr& requested) {
  const TexturePtr& texture = requested ? requested : whiteTexture_;
  GpuTexture& gpu = textures_[texture->id()];
  if (gpu.id == 0) {
    glGenTextures(1, &gpu.id);
    gpu.source = texture;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, gpu.id);
  if (gpu.version != texture->version()) {
    gpu.version = texture->version();
    const Image& image = texture->image();
    const bool nearest = texture->filter() == TextureFilter::nearest;
    // Mipmaps keep sprites and world text smooth when drawn smaller than their pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    // Filter and wrap mode are set along with the pixels, so they take effect at an upload and not
    // at every bind.
    const GLint wrap = texture->repeats ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texture rows are stored top first and sampled with v = 0 at the top.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    // The minifying filter chosen above for smooth textures reads mipmaps; without a full chain GL
    // treats the texture as incomplete. Every new upload needs them rebuilt.
    if (!nearest) glGenerateMipmap(GL_TEXTURE_2D);
  }
  return gpu.id;
}

// The inverse transpose keeps normals perpendicular to surfaces under uneven scaling: a model
// stretched by 2 along x scales normals by 0.5 there, and the shader normalises the result. The
// model must be invertible. A draw without a material uses a default Material.
GlRenderDevice::MeshInstance GlRenderDevice::instanceOf(const MeshDraw& draw) {
  const Material fallback;
  const Material& material = draw.material ? *draw.material : fallback;
  return {draw.model, glm::inverseTranspose(glm::mat3(draw.model)), material.color.vec4(),
          material.lit ? (material.rim ? 2.0f : 1.0f) : 0.0f};
}

// Draws count copies of one mesh with one texture. The frame's uniforms must already be set on the
// mesh program, which render does before any mesh is drawn.
void GlRenderDevice::drawInstances(const MeshPtr& mesh, const TexturePtr& texture,
                                   const MeshInstance* instances, std::size_t count) {
  if (!mesh || count == 0) return;
  const GpuMesh& gpu = upload(mesh);
  glUseProgram(meshProgram_);
  bind(texture);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const auto bytes = static_cast<GLsizeiptr>(count * sizeof(MeshInstance));
  // Growing at least twofold keeps the size from creeping up draw by draw: with room for 100, a
  // request for 101 makes it 200.
  if (count > instanceCapacity_) instanceCapacity_ = std::max(count, instanceCapacity_ * 2);
  // Fresh storage each draw (orphaning): the previous draw may still be reading the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(MeshInstance)),
               nullptr, GL_STREAM_DRAW);
  // Fills just the part in use; the rest of the new storage stays undefined and is not read.
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances);
  glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(count));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<long>(gpu.indexCount / 3) * static_cast<long>(count);
}

// Draws the first count entries of order, which must be the opaque ones. They are all meshes,
// since drawOrder marks every other kind transparent, so their indices can be looked up in
// list.meshes directly.
void GlRenderDevice::drawOpaque(const DrawList& list, const std::vector<DrawRef>& order,
                                std::size_t count) {
  if (count == 0) return;
  glEnable(GL_CULL_FACE);
  struct Key {
    std::uint64_t mesh, texture;
    std::size_t index;  // into order, keeps the sort stable
  };
  std::vector<Key> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const MeshDraw& d = list.meshes[order[i].index];
    // A draw without a mesh gets no key, so every key below refers to a real mesh.
    if (!d.mesh) continue;
    const TexturePtr& t = d.material ? d.material->texture : nullptr;
    // No texture counts as id 0, which lets untextured copies of a mesh group together.
    keys.push_back({d.mesh->id(), t ? t->id() : 0, i});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.index < b.index;
  });
  // Each pass takes one run of equal mesh and texture. Keys (5,1), (5,1), (5,2) give two draws,
  // with two instances and then one.
  for (std::size_t begin = 0; begin < keys.size();) {
    std::size_t end = begin;
    instances_.clear();
    while (end < keys.size() && keys[end].mesh == keys[begin].mesh &&
           keys[end].texture == keys[begin].texture) {
      instances_.push_back(instanceOf(list.meshes[order[keys[end].index].index]));
      ++end;
    }
    const MeshDraw& first = list.meshes[order[keys[begin].index].index];
    // Any member of the run can supply the mesh and texture, as they are the same for all; colour,
    // lighting and model travel in the instances.
    drawInstances(first.mesh, first.material ? first.material->texture : nullptr, instances_.data(),
                  instances_.size());
    begin = end;
  }
}

// Draws the gathered triangles in one call and empties the batch. With nothing gathered it returns
// before touching GL, so callers may flush freely at every state change.
void GlRenderDevice::flushBatch(const glm::mat4& matrix, const TexturePtr& texture) {
  if (batch_.empty()) return;
  glUseProgram(batchProgram_);
  glUniformMatrix4fv(batchMatrix_, 1, GL_FALSE, glm::value_ptr(matrix));
  bind(texture);
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  const auto bytes = static_cast<GLsizeiptr>(batch_.size() * sizeof(BatchVertex));
  // Storage is replaced only when the batch outgrows it; smaller batches overwrite the start of
  // the existing buffer.
  if (batch_.size() > batchCapacity_) {
    batchCapacity_ = std::max(batch_.size(), batchCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchCapacity_ * sizeof(BatchVertex)),
                 nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batch_.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<long>(batch_.size() / 3);
  // Clearing keeps the vector's memory for the next batch.
  batch_.clear();
}

void GlRenderDevice::render(const DrawList& list) {
  stats_ = {};
  const glm::ivec2 size = drawableSize();
  glViewport(0, 0, size.x, size.y);
  // glClear obeys the scissor box and the depth mask, so both are reset before it; otherwise parts
  // of the last frame's colour or depth could remain.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);  // the last frame's UI left it on; opaque meshes need none
  glDepthMask(GL_TRUE);
  glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const glm::mat4 viewProj = list.camera.viewProjection(aspect());
  // What every mesh of the frame shares.
  glUseProgram(meshProgram_);
  glUniformMatrix4fv(meshUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  // The shader takes a unit vector, so the direction may have any length except zero, which cannot
  // be normalised.
  const glm::vec3 light = glm::normalize(list.lightDirection);
  glUniform3fv(meshUniforms_.lightDirection, 1, glm::value_ptr(light));
  glUniform3f(meshUniforms_.lightColor, list.lightColor.r, list.lightColor.g, list.lightColor.b);
  glUniform1f(meshUniforms_.ambient, list.ambient);
  // An orthographic view has no eye point: one far back along the view stands in for it.
  const glm::vec3 eye = list.camera.orthographic ? list.camera.position - list.camera.forward() * 1000.0f
                                                 : list.camera.position;
  glUniform3fv(meshUniforms_.cameraPosition, 1, glm::value_ptr(eye));
  glEnable(GL_DEPTH_TEST);
  // Passing on equal depth lets an item lying exactly on an opaque surface still show.
  glDepthFunc(GL_LEQUAL);
  // The view matrix mirrors z (engine frame to GL frame), so outward faces wind clockwise.
  glFrontFace(GL_CW);

  stats_.meshes = static_cast<int>(list.meshes.size());
  stats_.sprites = static_cast<int>(list.sprites.size());
  stats_.lines = static_cast<int>(list.lines.size());
  stats_.worldUiItems = static_cast<int>(list.worldUi.size());
  bool blending = false;
  TexturePtr batchTexture;
  const std::vector<DrawRef> order = drawOrder(list);
  // Opaque meshes come first and need no order among themselves (the depth buffer sorts
  // them): copies of one mesh with one texture go out as one instanced draw.
  std::size_t firstTransparent = 0;
  while (firstTransparent < order.size() && !order[firstTransparent].transparent) ++firstTransparent;
  drawOpaque(list, order, firstTransparent);
  for (std::size_t k = firstTransparent; k < order.size(); ++k) {
    const DrawRef& ref = order[k];
    // Runs once, at the first transparent item. Depth writes go off so transparent items do not
    // hide one another, while the depth test still hides them behind opaque meshes. Alpha has its
    // own factors so that it adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    if (ref.transparent && !blending) {
      blending = true;
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    // Consecutive batch items with one texture share a draw call.
    TexturePtr texture;
    // The texture is settled before any vertices are added, because a change of texture must first
    // flush what the batch already holds.
    switch (ref.kind) {
      case DrawKind::mesh: break;
      case DrawKind::sprite: {
        const auto& s = list.sprites[ref.index];
        texture = s.sprite ? s.sprite->texture : nullptr;
        break;
      }
      case DrawKind::line: texture = list.lines[ref.index].texture; break;
      case DrawKind::particles: {
        const auto& p = list.particles[ref.index];
        texture = p.texture ? p.texture : dotTexture_;
        break;
      }
      case DrawKind::worldUi:
        // A text's texture is known only once it is laid out, so its vertices wait in scratch_
        // until the flush below has been decided.
        scratch_.clear();
        appendWorldUi(list.worldUi[ref.index], list.camera, texture);
        break;
    }
    // A mesh is drawn at once and not batched, so everything gathered before it has to go out
    // first to keep the sorted order.
    if (ref.kind == DrawKind::mesh || texture != batchTexture) {
      // Meshes are drawn with culling on and leave it so; batched triangles are drawn whichever
      // way they face.
      glDisable(GL_CULL_FACE);
      flushBatch(viewProj, batchTexture);
      batchTexture = texture;
    }
    switch (ref.kind) {
      case DrawKind::mesh: {
        glEnable(GL_CULL_FACE);
        const MeshDraw& draw = list.meshes[ref.index];
        const MeshInstance instance = instanceOf(draw);
        drawInstances(draw.mesh, draw.material ? draw.material->texture : nullptr, &instance, 1);
        break;
      }
      case DrawKind::sprite: appendSprite(batch_, list.sprites[ref.index]); break;
      case DrawKind::line: appendLine(batch_, list.lines[ref.index], list.camera); break;
      case DrawKind::particles:
        stats_.particles += static_cast<int>(list.particles[ref.index].particles.size());
        appendParticles(batch_, list.particles[ref.index], list.camera);
        break;
      case DrawKind::worldUi: batch_.insert(batch_.end(), scratch_.begin(), scratch_.end()); break;
    }
  }
  // The last batch has no following item to flush it, and must go out before drawUi fills batch_
  // with canvas units.
  glDisable(GL_CULL_FACE);
  flushBatch(viewProj, batchTexture);
  drawUi(list);
  glDepthMask(GL_TRUE);
  collectGarbage();
}

// Finds the texture for a text and the rectangle it covers in canvas units, where scale is pixels
// per canvas unit. Returns false when there is nothing to draw: no rasterizer, or no texture from
// it.
bool GlRenderDevice::layoutText(const UiText& t, float scale, TexturePtr& texture, Rect& rect) {
  // Rasterise at the on-screen pixel size so text stays sharp at any window size.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(t.fontSize * scale)));
  // The wrap width is in pixels like the glyphs, rounded down so that lines stay inside the
  // rectangle; 0 is passed when wrapping is off.
  const int wrap = t.wrap ? static_cast<int>(std::floor(t.rect.width * scale)) : 0;
  const int align = t.horizontal == TextAlign::center ? 1 : t.horizontal == TextAlign::end ? 2 : 0;
  texture = text_ ? text_->texture(t.text, pixelSize, t.bold, wrap, align) : nullptr;
  if (!texture) return false;
  const float w = texture->width() / scale, h = texture->height() / scale;
  // Places a length within an extent. For 80 units in 200, center starts 60 in and end starts 120
  // in. A text larger than its rectangle spills over both sides equally when centred.
  auto place = [](TextAlign a, float start, float extent, float size) {
    switch (a) {
      case TextAlign::start: return start;
      case TextAlign::center: return start + (extent - size) * 0.5f;
      case TextAlign::end: return start + extent - size;
    }
    return start;
  };
  rect = {place(t.horizontal, t.rect.x, t.rect.width, w), place(t.vertical, t.rect.y, t.rect.height, h),
          w, h};
  return true;
}

// Fills scratch_, which the caller must have cleared, with the item's vertices in world units and
// sets the texture they need. A text that cannot be laid out leaves scratch_ empty.
void GlRenderDevice::appendWorldUi(const WorldUiDraw& draw, const CameraView& camera,
                                   TexturePtr& texture) {
  if (const auto* q = std::get_if<UiQuad>(&draw.item)) {
    texture = q->texture;
    appendUiQuad(scratch_, *q);
  } else if (const auto* t = std::get_if<UiText>(&draw.item)) {
    // Rasterise near the size the text appears on screen: screen pixels per world unit at its
    // depth times world units per canvas unit. Rounded to steps of a quarter octave so a text
    // moving in depth is not rasterised again every frame.
    const glm::vec3 at(draw.model[3]);
    // The length of the model's first column is its scale along x, taken as the scale of the whole
    // text.
    const float unitsPerCanvas = glm::length(glm::vec3(draw.model[0]));
    const float screenHeight = static_cast<float>(drawableSize().y);
    float pixelsPerWorld = 0.0f;
    if (camera.orthographic) {
      // The view is twice orthographicSize high: with size 5 on a 1080-pixel screen, one world
      // unit covers 108 pixels.
      pixelsPerWorld = screenHeight / (2.0f * camera.orthographicSize);
    } else {
      // Text beside or behind the camera has a depth of zero or less; the near distance keeps the
      // division below meaningful.
      const float depth = std::max(camera.depthOf(at), camera.nearClip);
      // The divisor is the height of the view at that depth. At 60 degrees and depth 10 it is
      // about 11.5 units, so 1080 pixels give about 94 per unit.
      pixelsPerWorld = screenHeight / (2.0f * depth * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
    }
    // The bounds limit the size of the rasterised texture and keep the logarithm below away from
    // zero.
    const float wanted = std::clamp(pixelsPerWorld * unitsPerCanvas, 0.05f, 4.0f);
    // For 1.3 the logarithm is about 0.38, or 1.51 quarter steps, which rounds to 2 and gives
    // 2^0.5, about 1.41.
    const float pixelsPerCanvas = std::exp2(std::round(std::log2(wanted) * 4.0f) / 4.0f);
    Rect r;
    if (!layoutText(*t, pixelsPerCanvas, texture, r)) return;
    appendRect(scratch_, r, {0, 0}, {1, 1}, t->color);
  }
  // Moving the vertices to world space here lets items with different models share a batch under
  // one view-projection.
  for (auto& v : scratch_) v.position = glm::vec3(draw.model * glm::vec4(v.position, 1.0f));
}

// Draws the UI over the finished world. Items keep their submission order, so a batch grows only
// while neighbouring items agree in clip and texture.
void GlRenderDevice::drawUi(const DrawList& list) {
  stats_.uiItems = static_cast<int>(list.ui.size());
  if (list.ui.empty()) return;
  const glm::vec2 canvas = canvasSize();
  const float scale = canvasScale();
  const glm::mat4 projection = glm::ortho(0.0f, canvas.x, 0.0f, canvas.y, -1.0f, 1.0f);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  TexturePtr batchTexture;
  // Starts unset, matching the scissor test that render has turned off.
  std::optional<Rect> batchClip;
  auto setClip = [&](const std::optional<Rect>& clip) {
    if (clip == batchClip) return;
    // The scissor box applies when triangles are drawn, not when they are gathered, so the batch
    // goes out under the old clip first.
    flushBatch(projection, batchTexture);
    batchClip = clip;
    if (clip) {
      glEnable(GL_SCISSOR_TEST);
      // Both the canvas and GL's scissor box count from the bottom-left corner, so scaling to
      // pixels is enough and y needs no flip.
      glScissor(static_cast<GLint>(std::floor(clip->x * scale)),
                static_cast<GLint>(std::floor(clip->y * scale)),
                static_cast<GLsizei>(std::ceil(clip->width * scale)),
                static_cast<GLsizei>(std::ceil(clip->height * scale)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
  };
  auto setTexture = [&](const TexturePtr& texture) {
    if (texture == batchTexture) return;
    // Flushes with the old texture, which the gathered vertices belong to, before taking the new
    // one.
    flushBatch(projection, batchTexture);
    batchTexture = texture;
  };
  for (const UiItem& item : list.ui) {
    if (const auto* q = std::get_if<UiQuad>(&item)) {
      setClip(q->clip);
      if (q->texture) {
        setTexture(q->texture);
        appendUiQuad(batch_, *q);
        continue;
      }
      // Plain and rounded quads share one texture, so a panel of them goes out in one draw.
      setTexture(shapeTexture_);
      if (q->cornerRadius > 0.0f && q->fill == FillMethod::none) {
        appendRoundedRect(batch_, q->rect, q->cornerRadius, q->color, q->outline);
      } else {
        UiQuad solid = *q;
        // With both corners at one point, the whole quad samples the same spot of the shapes
        // texture and shows its plain colour.
        solid.uvMin = solid.uvMax = kRoundShapesSolid;
        appendUiQuad(batch_, solid);
      }
    } else if (const auto* t = std::get_if<UiText>(&item)) {
      TexturePtr texture;
      Rect r;
      // Skipped before the clip or texture changes, so a text with nothing to draw does not split
      // the batch.
      if (!layoutText(*t, scale, texture, r)) continue;
      // Snap to whole pixels: glyphs drawn between pixels look blurred.
      r.x = std::round(r.x * scale) / scale;
      // With scale 1.5, a y of 10.5 is 15.75 pixels; it rounds to 16, which is about 10.67 canvas
      // units.
      r.y = std::round(r.y * scale) / scale;
      setClip(t->clip);
      setTexture(texture);
      appendRect(batch_, r, {0, 0}, {1, 1}, t->color);
    }
  }
  flushBatch(projection, batchTexture);
  // Leaves the scissor test off and the depth test on, undoing what the UI changed; blending stays
  // on until the next render.
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
}

// Ends the frame for the text rasterizer too, so call it once per frame, after render.
void GlRenderDevice::present() {
  window_->swapBuffers();
  if (text_) text_->endFrame();
}

// Reads the back buffer, so call it after render and before present: once swapped, its contents
// are no longer defined. Returns nothing when the drawable area is empty.
std::optional<Image> GlRenderDevice::readPixels() {
  const glm::ivec2 size = drawableSize();
  if (size.x <= 0 || size.y <= 0) return std::nullopt;
  Image image;
  image.width = size.x;
  image.height = size.y;
  image.rgba.resize(static_cast<size_t>(size.x) * size.y * 4);
  glReadBuffer(GL_BACK);
  // Rows are packed without padding, matching the pitch used in the copy below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(image.rgba.size());
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL returns the bottom row first.
  const std::size_t pitch = static_cast<size_t>(size.x) * 4;
  // Copies rows in reverse: in an image 3 high, row 0 comes from GL's row 2 and row 1 stays in
  // place.
  for (int y = 0; y < size.y; ++y) {
    std::copy_n(rows.data() + (size.y - 1 - y) * pitch, pitch, image.rgba.data() + y * pitch);
  }
  // The framebuffer's alpha is whatever blending left; a screenshot is opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

// Sweeps once every sweepInterval frames; with 60, on frames 60, 120 and so on. The lower bound of
// 1 prevents a remainder by zero. The caches do not keep their sources alive, so an expired source
// means no one else holds that mesh or texture.
void GlRenderDevice::collectGarbage() {
  if (++frames_ % static_cast<std::uint64_t>(std::max(sweepInterval, 1)) != 0) return;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      // erase returns the next entry, so the loop advances by hand only when it keeps one. The GL
      // names are deleted first, as the entry holds the only record of them.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
