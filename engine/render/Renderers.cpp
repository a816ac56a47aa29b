// collect() of the world renderers: each turns its component state into DrawList items.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/util/Random.h"

namespace engine {

namespace {
// Alpha is multiplied as well, so two half-transparent colours give 0.5 * 0.5 = 0.25.
Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void MeshRenderer::collect(DrawList& list, const RenderContext& context) {
  if (!mesh) return;
  // Uses materialInUse() rather than material(), which would make a copy for every renderer merely
  // by drawing it.
  list.meshes.push_back({mesh, materialInUse(), transform().worldMatrix(), context.sort});
}

void SpriteRenderer::collect(DrawList& list, const RenderContext& context) {
  // A sprite without a texture has no picture and no size, so nothing is submitted.
  if (!sprite || !sprite->texture) return;
  list.sprites.push_back({sprite, transform().worldMatrix(), multiply(color, materialColor()),
                          flipX, flipY, context.sort});
}

void LineRenderer::collect(DrawList& list, const RenderContext& context) {
  // A line needs two points for a single segment.
  if (points.size() < 2) return;
  LineDraw line;
  line.points = points;
  line.model = transform().worldMatrix();
  // The matrix is filled in either way; this flag tells whether the points are already in world
  // space.
  line.worldSpace = useWorldSpace;
  line.loop = loop;
  line.width = width;
  line.color = multiply(color, materialColor());
  // The material is optional; without one the line keeps its default texture.
  if (const auto& m = materialInUse()) line.texture = m->texture;
  line.sort = context.sort;
  list.lines.push_back(std::move(line));
}

void TrailRenderer::collect(DrawList& list, const RenderContext& context) {
  // The trail advances here and not in frame(), so a trail that is hidden or disabled records no
  // points meanwhile. The update comes before the length check, or a new trail could never reach
  // two points.
  path.update(transform().position(), context.time, emitting);
  LineDraw line = path.line(context.time);
  if (line.points.size() < 2) return;
  const Color tint = materialColor();
  // A trail has a colour per point, so the material's tint is applied to each in the line's own
  // copy.
  for (auto& c : line.colors) c = multiply(c, tint);
  line.sort = context.sort;
  list.lines.push_back(std::move(line));
}

void ParticleSystem::play() {
  pendingPlay_ = false;
  emitter_.play(world().random(), transform().position());
}

void ParticleSystem::emit(int count) {
  emitter_.emit(count, world().random(), transform().position());
}

void ParticleSystem::simulate(float dt) {
  if (pendingPlay_) play();
  emitter_.simulate(dt, world().random(), transform().position());
}

void ParticleSystem::collect(DrawList& list, const RenderContext& context) {
  // An emitter with nothing in flight adds no draw at all.
  if (emitter_.particles().empty()) return;
  ParticleDraw draw;
  draw.texture = texture;
  draw.origin = transform().position();
  draw.sort = context.sort;
  emitter_.appendTo(draw);
  const Color tint = materialColor();
  if (tint != Color::white())
    for (auto& p : draw.particles) p.color = multiply(p.color, tint);
  list.particles.push_back(std::move(draw));
}

// Copies the values, so a list built earlier keeps its view when the camera moves later.
CameraView Camera::view() const {
  CameraView v;
  v.position = transform().position();
  v.rotation = transform().rotation();
  v.orthographic = orthographic;
  v.fieldOfView = fieldOfView;
  v.orthographicSize = orthographicSize;
  v.nearClip = nearClipPlane;
  v.farClip = farClipPlane;
  return v;
}

}  // namespace engine
