/*
 * Flattens the five world-item vectors of a DrawList into one list of references and sorts it.
 * Each reference holds a kind and an index rather than the item, so it is valid only while the
 * vectors keep their contents and order.
 */
#include "engine/render/DrawOrder.h"

#include <algorithm>

namespace engine {

namespace {
glm::vec3 translation(const glm::mat4& m) { return glm::vec3(m[3]); }

// Sorting point of a line: the mean of its points, or the model's translation when there are none,
// which also avoids dividing by zero.
glm::vec3 lineCentre(const LineDraw& line) {
  if (line.points.empty()) return translation(line.model);
  glm::vec3 sum(0.0f);
  for (const auto& p : line.points) sum += p;
  glm::vec3 c = sum / static_cast<float>(line.points.size());
  // An affine matrix maps the mean of the points to the mean of the mapped points, so one
  // transform is enough.
  if (!line.worldSpace) c = glm::vec3(line.model * glm::vec4(c, 1.0f));
  return c;
}
}  // namespace

std::vector<DrawRef> drawOrder(const DrawList& list) {
  std::vector<DrawRef> refs;
  refs.reserve(list.meshes.size() + list.sprites.size() + list.lines.size() +
               list.particles.size() + list.worldUi.size());
  const CameraView& cam = list.camera;
  for (std::size_t i = 0; i < list.meshes.size(); ++i) {
    const auto& m = list.meshes[i];
    const bool transparent = m.material && m.material->transparent();
    refs.push_back({DrawKind::mesh, i, transparent, m.sort, cam.depthOf(translation(m.model))});
  }
  for (std::size_t i = 0; i < list.sprites.size(); ++i) {
    const auto& s = list.sprites[i];
    refs.push_back({DrawKind::sprite, i, true, s.sort, cam.depthOf(translation(s.model))});
  }
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    refs.push_back({DrawKind::line, i, true, list.lines[i].sort, cam.depthOf(lineCentre(list.lines[i]))});
  }
  for (std::size_t i = 0; i < list.particles.size(); ++i) {
    const auto& p = list.particles[i];
    refs.push_back({DrawKind::particles, i, true, p.sort, cam.depthOf(p.origin)});
  }
  for (std::size_t i = 0; i < list.worldUi.size(); ++i) {
    const auto& w = list.worldUi[i];
    refs.push_back({DrawKind::worldUi, i, true, w.sort, cam.depthOf(translation(w.model))});
  }
  std::stable_sort(refs.begin(), refs.end(), [](const DrawRef& a, const DrawRef& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.sort.layer != b.sort.layer) return a.sort.layer < b.sort.layer;
    if (a.sort.order != b.sort.order) return a.sort.order < b.sort.order;
    // Opaque meshes skip the depth test here and keep submission order within equal layer and
    // order.
    if (a.transparent && a.depth != b.depth) return a.depth > b.depth;  // far first
    return false;
  });
  return refs;
}

}  // namespace engine
